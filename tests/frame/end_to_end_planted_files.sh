#!/usr/bin/env bash
# Whatever is planted under a name the start reads, the real brelin shows a window within 10 s: the main
# window when brelin.ini cannot be read or its lock cannot be had, the "No Deck Is Open" question when the
# deck or its review database is not a regular file; a second start on a folder whose brelin.ini is a pipe
# says that brelin runs. The texts they show: tests/frame/startup_test.cpp.
# Usage: end_to_end_planted_files.sh <brelin> <voice> (under an X server: DISPLAY set).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

holder=
stop_all() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  cleanup
}
trap stop_all EXIT
export SDL_AUDIODRIVER=dummy

deck="$folder/decks/deck.brelin-deck"
database="$folder/decks/deck.reviews.sqlite3"
a_deck() { printf 'Capital of Peru\n---\nLima\n' >"$deck"; }

ini_pipe() { mkfifo "$folder/brelin.ini"; }
ini_zero() { ln -s /dev/zero "$folder/brelin.ini"; }
ini_folder() { mkdir "$folder/brelin.ini"; }
deck_pipe() { mkfifo "$deck"; }
deck_zero() { ln -s /dev/zero "$deck"; }
database_pipe() { a_deck; mkfifo "$database"; }
database_zero() { a_deck; ln -s /dev/zero "$database"; }
lock_held() {
  : >"$folder/brelin.ini.lock"
  flock -x "$folder/brelin.ini.lock" sleep 60 &
  holder=$!
  sleep 0.3
}
lock_dangling() { mkdir "$folder/elsewhere"; ln -s "$folder/elsewhere/made" "$folder/brelin.ini.lock"; }

# The id of the visible window titled exactly $1, waiting up to 10 s.
window_within_10s() {
  wait_for_title "^$1\$" 100
}

stop_program() {
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; holder=; fi
  sleep 0.3
}

for row in "ini_pipe:Brelin Review" "ini_zero:Brelin Review" "ini_folder:Brelin Review" \
  "lock_held:Brelin Review" "lock_dangling:Brelin Review" "deck_pipe:No Deck Is Open" \
  "deck_zero:No Deck Is Open" "database_pipe:No Deck Is Open" "database_zero:No Deck Is Open"; do
  plant=${row%%:*}
  title=${row#*:}
  find "$folder" -mindepth 1 -maxdepth 1 ! -name brelin ! -name voice -exec rm -rf {} +
  mkdir -p "$folder/decks"
  "$plant"
  "$folder/brelin" &
  pid=$!
  window_within_10s "$title" >/dev/null || fail "$plant: no window \"$title\" within 10 s"
  if [ "$plant" = ini_pipe ]; then
    "$folder/brelin" &
    second=$!
    window_within_10s "Brelin Is Already Running" >/dev/null || fail "a second start on $plant did not say so"
    kill -9 "$second" 2>/dev/null || true
    wait "$second" 2>/dev/null || true
  fi
  [ ! -e "$folder/elsewhere/made" ] || fail "$plant: the lock was made where a dangling link points"
  stop_program
done
