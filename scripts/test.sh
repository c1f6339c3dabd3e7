#!/usr/bin/env bash
# Installs what is missing, checks that the folders include downward only,
# then builds and runs the whole test suite three times: in a normal build,
# under AddressSanitizer and UndefinedBehaviorSanitizer, and (without the
# viewer) in a build of the plain reference code only; then tests the web
# page and runs each fuzz target for 30 seconds on the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-layers.sh

# The configurations are the presets of CMakePresets.json: build/,
# build-sanitize/ and build-plain/.
jobs=$(nproc)
run_suite() {
  cmake --preset "$1"
  cmake --build --preset "$1" --parallel "$jobs"
  ctest --preset "$1" --parallel "$jobs"
}

run_suite normal
run_suite sanitize
run_suite plain

# The web page: the decoding layers' suites under Node on its SIMD build,
# then its decoder against the converter and the page in headless Chromium.
scripts/install-deps.sh web browser
scripts/web.sh --build-only
run_suite wasm-simd
(cd tests/web && npm ci --no-audit --no-fund)
node --test tests/web/

# A short run of each fuzz target on the committed seeds.
fuzz/run-fuzzer.sh --smoke 30
