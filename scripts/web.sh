#!/usr/bin/env bash
# Builds the web page into out/web/ (the page, its worker and the SIMD and
# plain WebAssembly builds of the decoder: a folder to copy to any static
# host) and serves it on 127.0.0.1, printing the address.
#   scripts/web.sh [--port N] [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=true
while [ $# -gt 0 ]; do
  case $1 in
  --port)
    [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
    port=$2
    shift 2
    ;;
  --port=*)
    port=${1#--port=}
    shift
    ;;
  --build-only)
    serve=false
    shift
    ;;
  *)
    echo "usage: scripts/web.sh [--port N] [--build-only]" >&2
    exit 2
    ;;
  esac
done
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: the port must be a number from 1 to 65535, not '$port'" >&2
  exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
step() {
  local what=$1
  shift
  echo "$what"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "web.sh: failed: $what" >&2
    exit 1
  fi
}

step "Installing missing packages" scripts/install-deps.sh web
for preset in wasm-simd wasm; do
  step "Configuring the $preset build in build-$preset/" cmake --preset "$preset"
  step "Building the decoder for the page ($preset)" \
    cmake --build --preset "$preset" --target orvane_web --parallel "$(nproc)"
done

# A fresh folder, so that nothing of an older page stays behind.
rm -rf out/web
mkdir -p out/web
cp web/index.html web/style.css web/page.js web/png_file.js web/titles.js web/decode_worker.js out/web/
# The small picture that the worker decodes to warm up, a fixture of the tests.
cp tests/fixtures/420_227x149.jpg out/web/warm_up.jpg
cp build-wasm-simd/web/orvane-simd.js build-wasm-simd/web/orvane-simd.wasm out/web/
cp build-wasm/web/orvane-plain.js build-wasm/web/orvane-plain.wasm out/web/
echo "The page is in $(pwd)/out/web/"

if $serve; then
  exec node scripts/serve_static.mjs out/web "$port"
fi
