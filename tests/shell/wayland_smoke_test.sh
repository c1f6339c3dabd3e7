#!/usr/bin/env bash
# The viewer as a native Wayland client: starts it on a picture under
# weston's headless backend, with no X server to fall back on, and checks in
# the protocol log that its window gets the picture's title and a first
# frame; then that the picture, rewritten and so shown again, keeps the
# window of the fit at start, decorations and all. The picture, made here,
# is larger than the screen allows, so that the frame counts in the fit.
#
#   wayland_smoke_test.sh ORVANE
set -euo pipefail

viewer=$1

source "$(dirname "$0")/session.sh"
export XDG_SESSION_TYPE=wayland
socket=orvane-test
keep weston --backend=headless-backend.so --socket="$socket" --width=1024 --height=768 \
  --idle-time=0 >"$work/weston.log" 2>&1
weston_pid=${session_pids[-1]}
for _ in $(seq 1 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -5 "$work/weston.log")"
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(tail -5 "$work/weston.log")"
export WAYLAND_DISPLAY=$socket

picture="$work/large.jpg"
convert -size 1100x900 gradient:white-black -quality 80 "$picture"
expected_title="Orvane 1.1 <large.jpg 1100x900  Y >"
WAYLAND_DEBUG=client keep "$viewer" "$picture" >"$work/viewer.log" 2>&1
viewer_pid=${session_pids[-1]}

# Whether a buffer was attached to the surface after the picture's title was
# set for the Nth time: the frame that shows the picture.
framed_after_title() {
  awk -v title="set_title(\"$expected_title\")" -v n="$1" '
    index($0, title) { titles++ }
    titles >= n && /wl_surface@.*\.attach\(wl_buffer/ { framed = 1 }
    END { exit !framed }' "$work/viewer.log"
}

titled=
for _ in $(seq 1 100); do
  if grep -qF "xdg_toplevel@" "$work/viewer.log" &&
    grep -F '.set_title("' "$work/viewer.log" | tail -1 | grep -qF "(\"$expected_title\")"; then
    titled=yes
    framed_after_title 1 && break
  fi
  kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended: $(grep -v '^\[' "$work/viewer.log" | tail -5)"
  sleep 0.1
done
[ -n "$titled" ] || fail "no xdg_toplevel titled '$expected_title'; titles: $(grep -o 'set_title(.*)' "$work/viewer.log" || true)"
framed_after_title 1 || fail "the window titled '$expected_title' drew nothing"

# The window's size as the client last told the compositor.
window_geometry() {
  grep -o 'xdg_surface@[0-9]*\.set_window_geometry(.*)' "$work/viewer.log" | tail -1
}
first=$(window_geometry)
titles=$(grep -cF "set_title(\"$expected_title\")" "$work/viewer.log")
cp "$picture" "$work/rewritten" && cat "$work/rewritten" >"$picture"
# Shown again: the title set once more and a frame drawn after it, which
# carries any new size of the window.
for _ in $(seq 1 100); do
  framed_after_title $((titles + 1)) && break
  sleep 0.1
done
[ "$(grep -cF "set_title(\"$expected_title\")" "$work/viewer.log")" -gt "$titles" ] ||
  fail "the rewritten picture was not shown again"
framed_after_title $((titles + 1)) || fail "the picture shown again drew nothing"
later=$(window_geometry)
[ "$first" = "$later" ] || fail "window $first at start, $later when shown again"
echo "PASS: a native Wayland window titled '$expected_title' with its first frame, $first at start and when shown again"
