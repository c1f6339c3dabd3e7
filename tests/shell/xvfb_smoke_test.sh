#!/usr/bin/env bash
# The viewer on a real X server: starts it on a picture under a private
# Xvfb, reads the window's title back and compares a screenshot of the
# client area with the converter's BMP of the same file.
#
#   xvfb_smoke_test.sh ORVANE ORVANE_CONVERT PICTURE.jpg EXPECTED_TITLE
set -euo pipefail

viewer=$1
converter=$2
picture=$3
expected_title=$4

source "$(dirname "$0")/session.sh"
start_xvfb 1024x768

keep "$viewer" "$picture" >"$work/viewer.log" 2>&1
viewer_pid=${session_pids[-1]}

window=
for _ in $(seq 1 100); do
  window=$(xwininfo -root -tree | awk -v t="\"$expected_title\":" 'index($0, t) { print $1; exit }')
  [ -n "$window" ] && break
  kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended: $(cat "$work/viewer.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled '$expected_title'; windows: $(xwininfo -root -tree | grep '"' || true)"

title=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$title" = "$expected_title" ] || fail "title '$title', expected '$expected_title'"

"$converter" "$picture" "$work/expected.bmp"
convert "$work/expected.bmp" "$work/expected.ppm"
read -r width height < <(identify -format '%w %h\n' "$work/expected.ppm")
# The first paint may follow the title by a moment: the window is read back
# until its client area, below the menu bar, equals the picture.
different=
deadline=$((SECONDS + 20))
while :; do
  import -window "$window" "$work/window.ppm"
  read -r window_width window_height < <(identify -format '%w %h\n' "$work/window.ppm")
  if [ "$window_width" -eq "$width" ]; then
    convert "$work/window.ppm" -gravity south -crop "${width}x${height}+0+0" +repage "$work/client.ppm"
    different=$(compare -metric AE "$work/client.ppm" "$work/expected.ppm" null: 2>&1 || true)
    [ "$different" = "0" ] && break
  fi
  [ $SECONDS -lt $deadline ] || break
  sleep 0.05
done
[ "$window_width" -eq "$width" ] || fail "window $window_width wide, picture $width"
[ "$different" = "0" ] || fail "$different of $((width * height)) client pixels differ from the picture"
echo "PASS: '$title', ${width}x${height} client pixels equal the picture (window ${window_width}x${window_height})"
