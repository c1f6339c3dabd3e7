#!/usr/bin/env bash
# Installs what is missing, builds the viewer and the converter, converts
# the bundled sample picture to out/sample.bmp and, when a display is
# available, opens the viewer on it. One line per step; a step's own output
# is shown only when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp)
trap 'rm -f "$log"' EXIT

step() {
  local what=$1
  shift
  echo "$what"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: failed: $what" >&2
    exit 1
  fi
}

step "Installing missing packages" scripts/install-deps.sh
step "Configuring the build in build/" cmake --preset normal
step "Building orvane and orvane-convert" \
  cmake --build --preset normal --target orvane orvane-convert --parallel "$(nproc)"
mkdir -p out
step "Converting data/sample.jpg to $(pwd)/out/sample.bmp" \
  build/tools/orvane-convert data/sample.jpg out/sample.bmp

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the viewer on data/sample.jpg"
  exec build/shell/orvane data/sample.jpg
fi
echo "No display: the viewer is not started (run build/shell/orvane data/sample.jpg on a desktop)."
