#!/usr/bin/env bash
# Line and branch coverage of the code the fuzz targets reach, over their
# corpora: builds the three targets with clang's source-based coverage in
# build-coverage/, runs each once over every input of the committed seeds
# and of its corpus (build-fuzz/corpus-TARGET, grown by run-fuzzer.sh, when
# there is one), and prints llvm-cov's table of every source file outside
# fuzz/ and tests/, the total last. Other corpus folders may be named:
#   fuzz/coverage.sh [FOLDER...]
# Each target then runs over the seeds and those folders.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-coverage
targets=(decode_fuzzer multi_decode_fuzzer all_kinds_fuzzer)
profile_flags="-fprofile-instr-generate -fcoverage-mapping"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORVANE_FUZZ=ON -DORVANE_WERROR=ON -DORVANE_VIEWER=OFF -DORVANE_BENCHMARKS=OFF \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$profile_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$profile_flags" >/dev/null
cmake --build "$build" --target "${targets[@]}" --parallel "${JOBS:-6}" >/dev/null

profiles=$build/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
for target in "${targets[@]}"; do
  corpora=("$@")
  if [ $# -eq 0 ] && [ -d "build-fuzz/corpus-$target" ]; then
    corpora=("build-fuzz/corpus-$target")
  fi
  # -runs=0: every input once, as libFuzzer reads a corpus in, and no more.
  LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" ASAN_OPTIONS=allocator_may_return_null=1:quarantine_size_mb=16 \
    "$build/fuzz/$target" -runs=0 -max_len=40000 fuzz/seeds "${corpora[@]}" \
    > "$build/$target.log" 2>&1
done
llvm-profdata merge -sparse -o "$build/fuzz.profdata" "$profiles"/*.profraw
objects=()
for target in "${targets[@]}"; do
  [ ${#objects[@]} -gt 0 ] && objects+=(-object)
  objects+=("$build/fuzz/$target")
done
llvm-cov report -instr-profile="$build/fuzz.profdata" "${objects[@]}" \
  -ignore-filename-regex='(^|/)(fuzz|tests)/|^/usr/'
