#!/usr/bin/env bash
# The viewer's time from launch to the complete picture, on a private Xvfb
# screen large enough for the picture at its default size (no window
# manager): the fast paths and the reference code (ORVANE_REFERENCE=1) in
# turn, after one start of each not counted, and the medians of RUNS starts.
# ORVANE_OTHER_VIEWER=PATH puts that viewer (an older build, say) in the
# place of the reference code; ORVANE_FLOOR=1 puts there the build's
# viewer_startup_floor, a Qt program given the converter's BMP, which shows
# the picture already decoded: the floor under the viewer's time.
# "Complete" means the client area equals the converter's BMP pixel for
# pixel (viewer_startup_probe checks three of its rows about every
# millisecond, and reads the whole window back once they are there).
#   benchmarks/viewer_startup.sh [BUILD_DIR] [RUNS] [PICTURE.jpg...]
# The pictures default to the corpus's 3 MP and 12 MP 4:2:0 files
# (../shared/bench-corpus, or the folder ORVANE_BENCH_CORPUS names).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-benchmark}
runs=${2:-7}
shift 2 || shift $# || true
viewer=$build/shell/orvane
converter=$build/tools/orvane-convert
probe=$build/benchmarks/viewer_startup_probe
other_viewer=${ORVANE_OTHER_VIEWER:-}
floor=
if [ -n "${ORVANE_FLOOR:-}" ]; then
  other_viewer=$build/benchmarks/viewer_startup_floor
  floor=1
fi
for program in "$viewer" "$converter" "$probe" ${other_viewer:+"$other_viewer"}; do
  if [ ! -x "$program" ]; then
    echo "viewer_startup: no $program (build with the viewer)" >&2
    exit 2
  fi
done
if [ $# -eq 0 ]; then
  corpus=${ORVANE_BENCH_CORPUS:-../shared/bench-corpus}
  set -- "$corpus/3mp_420q90.jpg" "$corpus/12mp_420q90.jpg"
fi
for picture in "$@"; do
  [ -f "$picture" ] || { echo "viewer_startup: no $picture" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
# Without a reset when the last client leaves, as a desktop's server stays
# up between programs: a probe connecting during a reset was refused.
Xvfb -displayfd 3 -screen 0 2560x2048x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 number <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM ORVANE_REFERENCE
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# One start: appends "shown painted interval" to the path's file.
start() {
  local index=$1 path=$2
  local program=$viewer environment=() shown=${pictures[index]}
  if [ "$path" = reference ]; then
    if [ -n "$other_viewer" ]; then
      program=$other_viewer
    else
      environment=(ORVANE_REFERENCE=1)
    fi
    if [ -n "$floor" ]; then shown=$work/$index.bmp; fi
  fi
  env "${environment[@]}" "$probe" "$program" "$shown" "$work/$index.bmp" \
    >>"$work/$index.$path"
}

pictures=("$@")
for index in "${!pictures[@]}"; do
  "$converter" "${pictures[index]}" "$work/$index.bmp"
  start "$index" fast
  start "$index" reference
  : >"$work/$index.fast"
  : >"$work/$index.reference"
done
for run in $(seq 1 "$runs"); do
  for index in "${!pictures[@]}"; do
    if [ $((run % 2)) -eq 1 ]; then
      start "$index" fast
      start "$index" reference
    else
      start "$index" reference
      start "$index" fast
    fi
  done
done

echo "$(uname -n), $(nproc) hardware threads, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians of $runs starts, milliseconds from launch; window = first viewable,"
echo "picture = client area equal to the converter's BMP (within the capture interval)"
second=reference
if [ -n "$floor" ]; then
  second=floor
elif [ -n "$other_viewer" ]; then
  second=other
  echo "other = $other_viewer"
fi
printf '%-22s %-10s %8s %8s %10s %8s\n' picture shown window picture "$second" interval
for index in "${!pictures[@]}"; do
  shown=$(identify -format '%wx%h' "$work/$index.bmp")
  printf '%-22s %-10s %8s %8s %10s %8s\n' "$(basename "${pictures[index]}")" "$shown" \
    "$(cut -d' ' -f1 "$work/$index.fast" | median)" \
    "$(cut -d' ' -f2 "$work/$index.fast" | median)" \
    "$(cut -d' ' -f2 "$work/$index.reference" | median)" \
    "$(cut -d' ' -f3 "$work/$index.fast" | median)"
done
