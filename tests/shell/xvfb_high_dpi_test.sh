#!/usr/bin/env bash
# The viewer on a real X server of 144 dpi, a scale of 1.5, which it takes
# as 2: each picture pixel is 2 x 2 screen pixels of its colour, never
# smoothed, and zoomed in once (Ctrl+Plus) 4 x 4; the screenshot of the
# client area is compared with the converter's BMP of the file, each pixel
# repeated.
#
#   xvfb_high_dpi_test.sh ORVANE ORVANE_CONVERT PICTURE.jpg
set -euo pipefail

viewer=$1
converter=$2
picture=$3

source "$(dirname "$0")/session.sh"
start_xvfb 1024x768
# As a desktop's settings tell it to programs.
for _ in $(seq 1 50); do
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t144\n'
  xprop -root RESOURCE_MANAGER | grep -q 144 && break
  sleep 0.1
done
xprop -root RESOURCE_MANAGER | grep -q 144 || fail "the screen's resolution could not be set"

keep "$viewer" "$picture" >"$work/viewer.log" 2>&1
viewer_pid=${session_pids[-1]}

window=
for _ in $(seq 1 100); do
  window=$(xwininfo -root -tree | awk '/"Orvane 1.1 <.*>.*":/ { print $1; exit }')
  [ -n "$window" ] && break
  kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended: $(cat "$work/viewer.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no picture window; windows: $(xwininfo -root -tree | grep '"' || true)"

"$converter" "$picture" "$work/picture.bmp"
read -r width height < <(identify -format '%w %h\n' "$work/picture.bmp")

# matches SCALE: the window's client area, below the menu bar, shows the
# picture at its bottom left (the window may be wider than a small picture)
# with each pixel repeated SCALE x SCALE times, within 20 seconds.
matches() {
  local scale=$1 different= deadline=$((SECONDS + 20)) window_width
  convert "$work/picture.bmp" -sample "$((scale * 100))%" "$work/expected.ppm"
  while :; do
    import -window "$window" "$work/window.ppm"
    read -r window_width _ < <(identify -format '%w %h\n' "$work/window.ppm")
    if [ "$window_width" -ge "$((width * scale))" ]; then
      convert "$work/window.ppm" -gravity southwest -crop "$((width * scale))x$((height * scale))+0+0" \
        +repage "$work/client.ppm"
      different=$(compare -metric AE "$work/client.ppm" "$work/expected.ppm" null: 2>&1 || true)
      [ "$different" = "0" ] && return 0
    fi
    [ $SECONDS -lt $deadline ] || break
    sleep 0.05
  done
  fail "at $scale screen pixels a picture pixel: window $window_width wide, ${different:-all} pixels differ"
}

matches 2
xdotool key --window "$window" ctrl+plus
matches 4
echo "PASS: ${width}x${height} picture shown at 2 x 2 and, zoomed, 4 x 4 screen pixels a pixel"
