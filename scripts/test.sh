#!/usr/bin/env bash
# Installs what is missing, checks that the folders include downward only and
# that the sources are formatted, then builds and runs the whole test suite
# three times: in a normal build, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and (without the viewer) in a build of the
# plain reference code only; runs the tests of the parallel decoders (the
# pipeline, its workers, restart intervals on threads) under
# ThreadSanitizer; then tests the web page and runs each fuzz target for 30
# seconds on the committed seeds. Warnings are errors in all these builds.
#
# With --quick: the checks and the normal build alone, for the edit, build
# and test loop.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *)
    echo "Usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh
scripts/check-layers.sh
scripts/check-format.sh

# The configurations are the presets of CMakePresets.json: build/,
# build-sanitize/, build-plain/ and build-tsan/ (which builds the decoder's
# tests alone).
jobs=$(nproc)
run_suite() {
  cmake --preset "$1"
  cmake --build --preset "$1" --parallel "$jobs"
  ctest --preset "$1" --parallel "$jobs"
}

run_suite normal
[ "$quick" = 1 ] && exit 0
run_suite sanitize
run_suite plain
run_suite tsan

# The web page: the decoding layers' suites under Node on its SIMD build,
# then its decoder against the converter and the page in headless Chromium.
scripts/install-deps.sh web browser
scripts/web.sh --build-only
run_suite wasm-simd
(cd tests/web && npm ci --no-audit --no-fund)
node --test tests/web/

# A short run of each fuzz target on the committed seeds.
fuzz/run-fuzzer.sh --smoke 30
