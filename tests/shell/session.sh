# Sourced by the viewer's display tests: a scratch folder with a private
# home and runtime folder, `fail`, processes ended when the test ends, and a
# private Xvfb.

work=$(mktemp -d)
session_pids=()
end_session() {
  local pid
  for pid in "${session_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap end_session EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command in the background until the test ends.
keep() {
  "$@" &
  session_pids+=($!)
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# start_xvfb WIDTHxHEIGHT: an X server on a display it picks itself, as
# DISPLAY. It does not reset when its last client leaves, as a desktop's
# server stays up: a client connecting during a reset is refused, and the
# reset forgets the root window's properties.
start_xvfb() {
  local number
  mkfifo "$work/display"
  # Opening the pipe waits for its reader: in the background.
  Xvfb -displayfd 3 -noreset -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  session_pids+=($!)
  read -r -t 20 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
}
