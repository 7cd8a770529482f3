#!/usr/bin/env bash
# The notification-area mode with the real brelin executable, a window manager (openbox) and a tray host
# (trayer). Without a host, minimising keeps the window minimised and the trace says why. With one,
# minimising hides the window and docks an icon; a click on the icon brings the window back; the icon menu's
# Quit ends the program with exit code 0; the trace file holds every step in order.
# Usage: end_to_end_tray.sh <brelin> <voice> (under an X server: DISPLAY set).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

helpers=()
stop_helpers() {
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
  cleanup
}
trap stop_helpers EXIT

export SDL_AUDIODRIVER=dummy
export BRELIN_TRAY_TRACE="$folder/trace.log"
printf '[settings]\nminimize_to_tray=true\n' >"$folder/brelin.ini"

openbox >/dev/null 2>&1 &
helpers+=($!)
sleep 0.5

start_brelin() {
  "$folder/brelin" &
  pid=$!
  main=$(wait_for_window "Brelin Review") || fail "the main window did not appear"
}

# Waits up to 20 s for the program to end and puts its exit code into $code (a function, not a command
# substitution: only this shell may wait for its child).
wait_for_exit_code() {
  code=
  for _ in $(seq 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      code=0
      wait "$pid" || code=$?
      pid=
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The trace's messages without their time stamps; every line must be "{seconds}\t{message}".
messages() {
  grep -v -P '^[0-9]+\t[a-z_]+: [a-z_ ;]+$' "$BRELIN_TRAY_TRACE" && fail "a trace line has another shape"
  cut -f 2 "$BRELIN_TRAY_TRACE"
}

window_state() { xprop -id "$main" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }

# The icon docked under the tray host's window: the brelin window inside trayer's panel.
docked_icon() {
  xwininfo -tree -id "$panel" 2>/dev/null | awk '/"brelin"/ {print $1; exit}'
}

wait_until() {
  for _ in $(seq 100); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

click_icon() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$2"
  sleep 0.5
}

# No tray host: the window stays minimised in the task bar.
start_brelin
xdotool windowminimize --sync "$main"
sleep 1
[ "$(window_state)" = "Iconic" ] || fail "without a tray host the window did not stay minimised"
messages | grep -qx "minimize_to_resident_tray: no notification area" || fail "the trace does not say there is no notification area"
xdotool windowactivate --sync "$main" 2>/dev/null || true
keys "$main" alt+q
wait_for_exit_code || fail "Quit without a tray did not end the program"
[ "$code" = 0 ] || fail "Quit without a tray ended with exit code $code"
rm "$BRELIN_TRAY_TRACE"

# A tray host: the window goes to the tray and comes back.
trayer --edge top --align right --widthtype pixel --width 120 --height 40 --SetDockType true >/dev/null 2>&1 &
helpers+=($!)
panel=$(wait_for_window "panel") || fail "the tray host did not start"
start_brelin
xdotool windowminimize --sync "$main"
wait_until '[ -n "$(docked_icon)" ] && [ -z "$(xdotool search --onlyvisible --name "^Brelin Review\$")" ]' ||
  fail "minimising did not hide the window and dock an icon"
click_icon "$(docked_icon)" 1
wait_until '[ -n "$(xdotool search --onlyvisible --name "^Brelin Review\$")" ]' || fail "a click on the icon did not bring the window back"
sleep 1
[ "$(window_state)" = "Normal" ] || fail "the window came back minimised"

# A write from beside the program puts pages into the write-ahead log, which only the program's own close can
# fold back into the database file.
python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE probe(x)")
db.execute("DROP TABLE probe")
db.commit()
db.close()' "$folder/decks/deck.reviews.sqlite3"
[ -s "$folder/decks/deck.reviews.sqlite3-wal" ] || fail "the probe write left no write-ahead log"

# Again to the tray, then the icon menu's Quit (the second item).
xdotool windowminimize --sync "$main"
wait_until '[ -z "$(xdotool search --onlyvisible --name "^Brelin Review\$")" ]' || fail "the second minimise did not hide the window"
click_icon "$(docked_icon)" 3
xdotool key --delay 150 Down Down Return
wait_for_exit_code || fail "Quit from the icon menu did not end the program"
[ "$code" = 0 ] || fail "Quit from the icon menu ended with exit code $code"
# The process ends without teardown, yet the review database file alone must be whole: no log left beside it.
[ ! -s "$folder/decks/deck.reviews.sqlite3-wal" ] || fail "Quit from the icon menu left the write-ahead log"

expected="minimize_to_resident_tray: requested
minimize_to_resident_tray: created tray and hid frame
restore_from_resident_tray: requested
hide_resident_tray_icon: removing icon
hide_resident_tray_icon: icon removed
restore_from_resident_tray: frame shown
minimize_to_resident_tray: requested
minimize_to_resident_tray: reused tray and hid frame
taskbar_menu: posting quit command
frame_menu: processing posted quit command
quit_from_resident_tray: requested
hide_resident_tray_icon: removing icon
hide_resident_tray_icon: icon removed
frame_close: requested
release_resident_tray_icon_for_shutdown: removing icon
release_resident_tray_icon_for_shutdown: leaving taskbar object to process teardown
frame_close: accepted
frame_close: tray object released; exiting process"
[ "$(messages)" = "$expected" ] || fail "the trace holds other lines:
$(cat "$BRELIN_TRAY_TRACE")"
echo "end_to_end_tray: passed"
