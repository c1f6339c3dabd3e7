#!/usr/bin/env bash
# Converts every benchmark corpus file and every test fixture, and damaged
# copies of the fixtures, in the five modes (full, half, auto, and gray only
# at full and half size) through the fast paths and through the reference code (ORVANE_REFERENCE=1), and fails
# unless both give the same bytes, the same messages and the same status.
#   benchmarks/compare_paths.sh [BUILD_DIR] [FILE...]
# The corpus is ../shared/bench-corpus, or the folder ORVANE_BENCH_CORPUS names.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
convert=$build/tools/orvane-convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -eq 0 ]; then
  shopt -s nullglob
  corpus=${ORVANE_BENCH_CORPUS:-../shared/bench-corpus}
  # Damaged copies of the fixtures: cut in the middle, and one byte in the
  # entropy-coded data made 0xFF.
  for fixture in tests/fixtures/*.jpg; do
    name=$(basename "$fixture" .jpg)
    size=$(stat -c %s "$fixture")
    head -c $((size / 2)) "$fixture" >"$work/$name.cut.jpg"
    cp "$fixture" "$work/$name.changed.jpg"
    printf '\xff' | dd of="$work/$name.changed.jpg" bs=1 seek=$((size * 2 / 3)) conv=notrunc status=none
  done
  set -- "$corpus"/*.jpg tests/fixtures/*.jpg tests/fixtures/fuzz/* "$work"/*.cut.jpg "$work"/*.changed.jpg
  [ -e "$corpus" ] || echo "compare_paths: no corpus at $corpus, fixtures only" >&2
fi

run() {
  local out=$1
  shift
  local status=0
  "$@" "$out.bmp" 2>"$out.err" || status=$?
  echo "$status" >"$out.status"
}

differences=0
compared=0
for file in "$@"; do
  for mode in "--size=full" "--size=half" "--size=auto" "--gray --size=full" "--gray --size=half"; do
    # shellcheck disable=SC2086
    run "$work/fast" "$convert" $mode "$file"
    # shellcheck disable=SC2086
    run "$work/reference" env ORVANE_REFERENCE=1 "$convert" $mode "$file"
    for part in bmp err status; do
      touch "$work/fast.$part" "$work/reference.$part"
      if ! cmp -s "$work/fast.$part" "$work/reference.$part"; then
        echo "differs: $file $mode ($part)"
        differences=$((differences + 1))
      fi
    done
    rm -f "$work"/fast.* "$work"/reference.*
    compared=$((compared + 1))
  done
done
echo "compare_paths: $compared conversions, $differences differences"
[ "$differences" -eq 0 ]
