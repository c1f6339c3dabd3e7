#!/usr/bin/env bash
# Instructions per source pixel under callgrind, a count that a busy machine
# does not disturb: orvane-convert on its fast paths (one thread), on the
# reference code (ORVANE_REFERENCE=1), and djpeg making the same picture,
# each at full and at half size. One line per run:
#   program file size instructions instructions-per-pixel
#   benchmarks/instructions_per_pixel.sh [BUILD_DIR] [FILE.jpg...]
# The files default to the corpus's 3 MP 4:2:0, 4:4:4 and gray files
# (../shared/bench-corpus, or the folder ORVANE_BENCH_CORPUS names).
# ORVANE_CALLGRIND_DIR=FOLDER keeps the profiles there for callgrind_annotate.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-benchmark}
shift || true
convert=$build/tools/orvane-convert
if [ ! -x "$convert" ]; then
  echo "instructions_per_pixel: no converter at $convert" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  corpus=${ORVANE_BENCH_CORPUS:-../shared/bench-corpus}
  set -- "$corpus/3mp_420q90.jpg" "$corpus/3mp_444q90.jpg" "$corpus/3mp_grayq90.jpg"
fi
one_thread=()
if "$convert" --help | grep -q -- '--threads='; then
  one_thread=(--threads=1)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${ORVANE_CALLGRIND_DIR:-}
[ -n "$keep" ] && mkdir -p "$keep"

# Prints the instructions one command executes, its output thrown away;
# ORVANE_REFERENCE is set to the first argument.
instructions() {
  local reference=$1 name=$2
  shift 2
  local profile=$work/$name.out
  [ -n "$keep" ] && profile=$keep/$name.out
  ORVANE_REFERENCE=$reference valgrind --tool=callgrind --callgrind-out-file="$profile" "$@" >/dev/null 2>"$work/log" || {
    cat "$work/log" >&2
    exit 1
  }
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/log"
}

for file in "$@"; do
  name=$(basename "$file" .jpg)
  read -r width height components < <(identify -format '%w %h %[channels]\n' "$file" |
    awk '{ print $1, $2, ($3 == "gray" ? 1 : 3) }')
  colours=256
  [ "$components" -eq 1 ] && colours=128
  for size in full half; do
    scale=()
    [ "$size" = half ] && scale=(-scale 1/2)
    for program in orvane orvane-reference djpeg; do
      case $program in
        orvane) count=$(instructions 0 "$program-$name-$size" \
          "$convert" "${one_thread[@]}" --size=$size "$file" -) ;;
        orvane-reference) count=$(instructions 1 "$program-$name-$size" \
          "$convert" "${one_thread[@]}" --size=$size "$file" -) ;;
        djpeg) count=$(instructions 0 "$program-$name-$size" \
          djpeg -dct int -bmp -colors "$colours" -onepass -dither ordered "${scale[@]}" "$file") ;;
      esac
      awk -v p="$program" -v f="$name" -v s="$size" -v n="$count" -v px=$((width * height)) \
        'BEGIN { printf "%s %s %s %s %.2f\n", p, f, s, n, n / px }'
    done
  done
done
