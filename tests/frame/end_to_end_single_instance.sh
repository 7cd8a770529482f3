#!/usr/bin/env bash
# One program per program folder, with the real brelin executable: a second start on the folder where
# brelin already runs shows "Brelin Is Already Running", opens no deck and ends with exit status 0 once the
# box is closed; the first keeps working (a card added afterwards reaches its deck file). Once the first has
# been killed, a new start opens the deck again. Usage: end_to_end_single_instance.sh <brelin> <voice>
# (under an X server: DISPLAY set).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

second=
stop_second() {
  if [ -n "$second" ] && kill -0 "$second" 2>/dev/null; then kill "$second"; fi
  cleanup
}
trap stop_second EXIT

export SDL_AUDIODRIVER=dummy
"$folder/brelin" &
pid=$!
main=$(wait_for_window "Brelin Review") || fail "the first window did not appear"
deck_before=$(cat "$folder/decks/deck.brelin-deck")

"$folder/brelin" &
second=$!
box=$(wait_for_window "Brelin Is Already Running") || fail "the second start did not say that brelin runs"
keys "$box" Return
code=
for _ in $(seq 100); do
  if ! kill -0 "$second" 2>/dev/null; then
    code=0
    wait "$second" || code=$?
    second=
    break
  fi
  sleep 0.1
done
[ "$code" = 0 ] || fail "the second start did not end with status 0 (status '${code}')"
[ "$(xdotool search --onlyvisible --name '^Brelin Review$' | wc -l)" = 1 ] || fail "a second main window opened"
[ "$(cat "$folder/decks/deck.brelin-deck")" = "$deck_before" ] || fail "the second start changed the deck"

# The first still works: a card added through its card editor reaches the deck file.
add_card "$main" "Capital of Chile" "Santiago"
grep -q "Capital of Chile" "$folder/decks/deck.brelin-deck" || fail "the first window's card did not reach the deck"

# A killed program leaves no lock behind.
kill -9 "$pid"
wait "$pid" || true
pid=
"$folder/brelin" &
pid=$!
wait_for_window "Brelin Review" >/dev/null || fail "a start after the kill did not open the deck"
