#!/usr/bin/env bash
# Installs every package that building, testing and running Orvane need on
# Debian 12, skipping those already present. With "web", also what builds the
# web page (Emscripten, Node.js); with "browser", also the browser that its
# tests drive.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-dev clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libxcb1-dev qt6-wayland
  libjpeg-turbo-progs libjpeg62-turbo-dev libpng-dev
  xvfb xauth x11-utils desktop-file-utils imagemagick
  openbox xdotool weston valgrind
)
for group in "$@"; do
  case $group in
  web)
    packages+=(emscripten nodejs)
    # A Node.js from elsewhere brings its own npm, which Debian's would fight.
    command -v npm >/dev/null || packages+=(npm)
    ;;
  browser) packages+=(chromium) ;;
  *)
    echo "install-deps: unknown group $group (web, browser)" >&2
    exit 2
    ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
