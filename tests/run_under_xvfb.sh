#!/usr/bin/env bash
# Runs one command under a virtual X server of its own, then stops the server and passes on the command's status.
# Xvfb chooses a free display itself (-displayfd), so tests started in parallel never race for a display number,
# as `xvfb-run -a` can when two of them probe the same free number at once.
# BRELIN_XVFB_SCREEN sets the screen (default 1280x1024x24); BRELIN_XVFB_WINDOW_MANAGER names a window manager
# to run on it (none by default).
set -uo pipefail

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${BRELIN_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
# An X server that hangs in its own shutdown must not hold the test: after 5 s it is killed outright.
window_manager=
stop_server() {
  [ -n "$window_manager" ] && kill "$window_manager" 2>/dev/null
  kill "$server" 2>/dev/null
  for _ in $(seq 100); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$display_file"
}
trap stop_server EXIT

for _ in $(seq 400); do
  [ -s "$display_file" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run_under_xvfb: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.025
done
if [ ! -s "$display_file" ]; then
  echo "run_under_xvfb: Xvfb reported no display" >&2
  exit 1
fi

export DISPLAY=":$(head -n 1 "$display_file")"
if [ -n "${BRELIN_XVFB_WINDOW_MANAGER:-}" ]; then
  "$BRELIN_XVFB_WINDOW_MANAGER" >/dev/null 2>&1 &
  window_manager=$!
  # Windows mapped before the manager runs would stay unframed.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.025
  done
fi
"$@"
