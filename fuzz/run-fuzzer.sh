#!/usr/bin/env bash
# Builds the fuzzer with clang and runs it for the given number of seconds
# (default 600) on seeds made by cjpeg. Crashing inputs land in fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_FUZZ=ON -DORVANE_VIEWER=OFF -DORVANE_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target decode_fuzzer

corpus=$build/corpus
mkdir -p "$corpus" fuzz/findings
if [ -z "$(ls -A "$corpus")" ]; then
  picture=$build/seed.ppm
  # A 24 x 20 picture with a few colour edges.
  { printf 'P6\n24 20\n255\n'
    for y in $(seq 0 19); do for x in $(seq 0 23); do
      printf "\\$(printf %03o $((x * 10)))\\$(printf %03o $((y * 12)))\\$(printf %03o $(((x + y) * 5)))"
    done; done; } > "$picture"
  n=0
  for options in "-sample 2x2" "-sample 2x1" "-sample 1x1" "-grayscale" "-sample 2x2 -restart 1B" "-quality 20"; do
    # The first byte of a fuzz input holds the display choices.
    { printf '\000'; cjpeg $options "$picture"; } > "$corpus/seed$n"
    n=$((n + 1))
  done
fi
ASAN_OPTIONS=allocator_may_return_null=1 "$build/fuzz/decode_fuzzer" -max_total_time="$seconds" \
  -timeout=10 -max_len=8192 -artifact_prefix=fuzz/findings/ -print_final_stats=1 "$corpus"
