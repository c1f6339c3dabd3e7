#!/usr/bin/env bash
# Installs what is missing, checks that the folders include downward only,
# then builds and runs the whole test suite three times: in a normal build,
# under AddressSanitizer and UndefinedBehaviorSanitizer, and (without the
# viewer) in a build of the plain reference code only.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-layers.sh

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$jobs"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_BENCHMARKS=OFF
run_suite build-plain -DCMAKE_BUILD_TYPE=Release -DORVANE_SIMD=OFF -DORVANE_BENCHMARKS=OFF -DORVANE_VIEWER=OFF
