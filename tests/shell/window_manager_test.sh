#!/usr/bin/env bash
# The viewer under a real window manager: on a private Xvfb with openbox,
# the window that the fit at start gives a picture is the one that a later
# Redraw (F5) gives it, and its frame lies within the screen: for the
# pictures given and for one too large for the screen, made here.
#
#   window_manager_test.sh ORVANE PICTURE.jpg...
set -euo pipefail

viewer=$1
shift

source "$(dirname "$0")/session.sh"
screen_width=1024
screen_height=768
start_xvfb "${screen_width}x${screen_height}"

keep openbox >"$work/openbox.log" 2>&1
# openbox is up once it has named itself on the root window.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

# The frame's place and size: left top width height.
frame_of() {
  local window=$1
  local x y width height extents
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
  width=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
  height=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
  read -r left right top bottom <<<"$extents"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# Full size at Auto, and beyond the 976 x 720 that the screen allows.
convert -size 1100x900 gradient:white-black -quality 80 "$work/large.jpg"

# Waits until the window is framed and has kept its frame for a moment.
settled() {
  local window=$1 last= now
  for _ in $(seq 1 50); do
    sleep 0.2
    xprop -id "$window" _NET_FRAME_EXTENTS | grep -q ' = ' || continue
    now=$(frame_of "$window")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  fail "the window never settled"
}

for picture in "$@" "$work/large.jpg"; do
  keep "$viewer" "$picture" >"$work/viewer.log" 2>&1
  viewer_pid=${session_pids[-1]}
  window=
  for _ in $(seq 1 100); do
    window=$(xwininfo -root -tree | awk '/"Orvane 1.1 <.*>.*":/ && !found { print $1; found = 1 }')
    [ -n "$window" ] && break
    kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended: $(cat "$work/viewer.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no picture window for $picture"
  settled "$window"
  first=$(frame_of "$window")
  title=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/.* = "\(.*\)"$/\1/p')

  # Each change of the title, from its present one on.
  keep xprop -id "$window" -spy _NET_WM_NAME >"$work/titles.log"
  spy_pid=${session_pids[-1]}
  for _ in $(seq 1 100); do
    [ -s "$work/titles.log" ] && break
    sleep 0.1
  done
  xdotool key --window "$window" F5
  # The title shows the progress, then the picture's title again.
  for _ in $(seq 1 100); do
    [ "$(wc -l <"$work/titles.log")" -gt 1 ] &&
      [ "$(tail -1 "$work/titles.log" | sed -n 's/.* = "\(.*\)"$/\1/p')" = "$title" ] && break
    sleep 0.1
  done
  [ "$(wc -l <"$work/titles.log")" -gt 1 ] || fail "$title: no Redraw after F5"
  kill "$spy_pid"
  settled "$window"
  later=$(frame_of "$window")
  [ "$first" = "$later" ] || fail "$title: window $first at start, $later after Redraw"
  read -r left top width height <<<"$later"
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le $screen_width ] &&
    [ $((top + height)) -le $screen_height ] ||
    fail "$title: frame $later runs off the ${screen_width}x${screen_height} screen"
  echo "PASS: '$title': frame $later at start and after Redraw"
  kill "$viewer_pid"
  wait "$viewer_pid" 2>/dev/null || true
  # The server drops a window a moment after its client has gone: wait, so
  # that the next picture's search does not find this window.
  for _ in $(seq 1 50); do
    xwininfo -id "$window" >/dev/null 2>&1 || break
    sleep 0.1
  done
done
