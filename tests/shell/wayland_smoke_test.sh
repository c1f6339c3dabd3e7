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

titled=
for _ in $(seq 1 100); do
  if grep -qF "xdg_toplevel@" "$work/viewer.log" &&
    grep -F '.set_title("' "$work/viewer.log" | tail -1 | grep -qF "(\"$expected_title\")"; then
    titled=yes
    # The first frame: a buffer attached to the surface after the title.
    sed -n "/set_title(\"$expected_title\")/,\$p" "$work/viewer.log" | grep -q 'wl_surface@.*\.attach(wl_buffer' &&
      break
  fi
  kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended: $(grep -v '^\[' "$work/viewer.log" | tail -5)"
  sleep 0.1
done
[ -n "$titled" ] || fail "no xdg_toplevel titled '$expected_title'; titles: $(grep -o 'set_title(.*)' "$work/viewer.log" || true)"
sed -n "/set_title(\"$expected_title\")/,\$p" "$work/viewer.log" | grep -q 'wl_surface@.*\.attach(wl_buffer' ||
  fail "the window titled '$expected_title' drew nothing"

# The window's size as the client last told the compositor.
window_geometry() {
  grep -o 'xdg_surface@[0-9]*\.set_window_geometry(.*)' "$work/viewer.log" | tail -1
}
first=$(window_geometry)
titles=$(grep -cF "set_title(\"$expected_title\")" "$work/viewer.log")
cp "$picture" "$work/rewritten" && cat "$work/rewritten" >"$picture"
for _ in $(seq 1 100); do
  [ "$(grep -cF "set_title(\"$expected_title\")" "$work/viewer.log")" -gt "$titles" ] && break
  sleep 0.1
done
[ "$(grep -cF "set_title(\"$expected_title\")" "$work/viewer.log")" -gt "$titles" ] ||
  fail "the rewritten picture was not shown again"
sleep 0.5
later=$(window_geometry)
[ "$first" = "$later" ] || fail "window $first at start, $later when shown again"
echo "PASS: a native Wayland window titled '$expected_title' with its first frame, $first at start and when shown again"
