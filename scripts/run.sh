#!/usr/bin/env bash
# Installs what is missing, builds Orvane, converts the bundled sample
# picture to out/sample.bmp and, when a display is available, opens the
# viewer on it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset normal >/dev/null
cmake --build --preset normal --parallel "$(nproc)"

mkdir -p out
build/tools/orvane-convert data/sample.jpg out/sample.bmp
echo "Converted data/sample.jpg to $(pwd)/out/sample.bmp"

if [ -x build/shell/orvane ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/shell/orvane data/sample.jpg
fi
echo "No display: the viewer is not started (run build/shell/orvane data/sample.jpg on a desktop)."
