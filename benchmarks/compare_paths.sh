#!/usr/bin/env bash
# Converts every benchmark corpus file and every test fixture, and damaged
# copies of the fixtures, in the five modes (full, half, auto, and gray only
# at full and half size) through the fast paths and through the reference
# code (ORVANE_REFERENCE=1), and fails unless both give the same bytes, the
# same messages and the same status.
# When the converter has --threads=N, the fast paths run with one thread,
# with three, and with the default count, each compared with the reference
# (pictures under 1 MP take one thread whatever the count).
# A conversion ended by a signal fails the run even when both paths crash.
#   benchmarks/compare_paths.sh [BUILD_DIR] [FILE...]
# The corpus is ../shared/bench-corpus, or the folder ORVANE_BENCH_CORPUS names.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
convert=$build/tools/orvane-convert
if [ ! -x "$convert" ]; then
  echo "compare_paths: no converter at $convert (build it, or name the build folder)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -eq 0 ]; then
  corpus=${ORVANE_BENCH_CORPUS:-../shared/bench-corpus}
  shopt -s nullglob
  corpus_files=("$corpus"/*.jpg)
  shopt -u nullglob
  if [ ${#corpus_files[@]} -eq 0 ]; then
    echo "compare_paths: no JPEG files in $corpus (set ORVANE_BENCH_CORPUS)" >&2
    exit 2
  fi
  mapfile -t fixtures < <(find tests/fixtures -type f ! -name '*.sh' | sort)
  # Damaged copies of the fixtures: cut in the middle, and one byte in the
  # entropy-coded data made 0xFF.
  mkdir "$work/damaged"
  for fixture in tests/fixtures/*.jpg; do
    name=$(basename "$fixture" .jpg)
    size=$(stat -c %s "$fixture")
    head -c $((size / 2)) "$fixture" >"$work/damaged/$name.cut.jpg"
    cp "$fixture" "$work/damaged/$name.changed.jpg"
    printf '\xff' | dd of="$work/damaged/$name.changed.jpg" bs=1 seek=$((size * 2 / 3)) \
      conv=notrunc status=none
  done
  set -- "${corpus_files[@]}" "${fixtures[@]}" "$work"/damaged/*.jpg
fi

fast_variants=("")
if "$convert" --help | grep -q -- '--threads='; then
  fast_variants=("--threads=1" "--threads=3" "")
fi

run() {
  local out=$1
  shift
  local status=0
  "$@" "$out.bmp" 2>"$out.err" || status=$?
  echo "$status" >"$out.status"
  [ "$status" -lt 126 ]
}

differences=0
failures=0
compared=0
for file in "$@"; do
  for mode in "--size=full" "--size=half" "--size=auto" "--gray --size=full" "--gray --size=half"; do
    # shellcheck disable=SC2086
    if ! run "$work/reference" env ORVANE_REFERENCE=1 "$convert" $mode "$file"; then
      echo "FAILED: reference, $file $mode: status $(cat "$work/reference.status")"
      failures=$((failures + 1))
    fi
    touch "$work/reference.bmp"
    for variant in "${fast_variants[@]}"; do
      # shellcheck disable=SC2086
      if ! run "$work/fast" "$convert" $variant $mode "$file"; then
        echo "FAILED: fast ${variant:-default}, $file $mode: status $(cat "$work/fast.status")"
        failures=$((failures + 1))
      fi
      touch "$work/fast.bmp"
      for part in bmp err status; do
        if ! cmp -s "$work/fast.$part" "$work/reference.$part"; then
          echo "DIFFERS: $file $mode ${variant:-default} ($part)"
          differences=$((differences + 1))
        fi
      done
      rm -f "$work"/fast.*
      compared=$((compared + 1))
    done
    rm -f "$work"/reference.*
  done
done
echo "compare_paths: $# files, $compared comparisons, $differences differences, $failures crashes"
[ "$differences" -eq 0 ] && [ "$failures" -eq 0 ]
