#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them side by side for the given
# number of seconds (default 600), each on its own corpus grown from the
# committed seeds (fuzz/seeds). With --smoke the corpora start from the seeds
# alone and are thrown away afterwards: the short run of the test command.
# Inputs that crash, hang or trap a target land in fuzz/findings; keep each
# one in tests/fixtures/fuzz once it is mended. Fails when a target does.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [ "${1:-}" = --smoke ]; then
  smoke=1
  shift
fi
seconds=${1:-600}
build=build-fuzz
targets=(decode_fuzzer multi_decode_fuzzer all_kinds_fuzzer)

# The fuzz preset of CMakePresets.json builds in build-fuzz/.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

mkdir -p fuzz/findings
asan_options=allocator_may_return_null=1:quarantine_size_mb=16
pids=()
for target in "${targets[@]}"; do
  corpus=$build/corpus-$target
  [ "$smoke" = 1 ] && corpus=$build/smoke-corpus-$target && rm -rf "$corpus"
  mkdir -p "$corpus"
  # The largest seed holds a 33 KB table segment. A check frees all it
  # allocates, under 1 MB: a quarantine of 16 MB still finds a block used
  # after it was freed, where cycling through the default 256 MB made every
  # decode's state fresh pages to fault in. Each input reaches tens of
  # thousands of features; while any of them is rare by libFuzzer's default
  # threshold (255 hits), every hit of a feature searched the list of rare
  # ones, which took three quarters of the time.
  ASAN_OPTIONS=$asan_options "$build/fuzz/$target" -max_total_time="$seconds" \
    -timeout=10 -max_len=40000 -entropic_feature_frequency_threshold=1 -artifact_prefix="fuzz/findings/$target-" -print_final_stats=1 \
    "$corpus" fuzz/seeds > "$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "run-fuzzer: ${targets[$i]} failed; see $build/${targets[$i]}.log" >&2
    status=1
  fi
  grep -E '^(stat::|#[0-9]+ +DONE)' "$build/${targets[$i]}.log" | sed "s/^/${targets[$i]}: /"
done
[ "$smoke" = 1 ] && rm -rf "$build"/smoke-corpus-*
exit $status
