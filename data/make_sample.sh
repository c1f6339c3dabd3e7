#!/usr/bin/env bash
# Makes data/sample.jpg, the picture that scripts/run.sh converts: the scene
# drawn by draw_picture.cpp, encoded as a baseline 4:2:0 JPEG by cjpeg
# (Debian's libjpeg-turbo-progs). The result is committed; run this only to
# change the picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -o "$work/draw_picture" "$here/draw_picture.cpp"
"$work/draw_picture" scene 800 600 > "$work/sample.ppm"
cjpeg -quality 85 -sample 2x2 -dct int -outfile "$here/sample.jpg" "$work/sample.ppm"
