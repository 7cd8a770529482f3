#!/usr/bin/env bash
# Drives the real brelin executable with real X input: a start whose last open deck is gone says so and lists
# the recent decks as the Recent Decks command counts them (item 2 opens item 2's deck); Ctrl+N right after a
# card was added (the card list has the focus) opens the editor again; keys typed right after Alt+T reach
# the pass; a Quit in the middle of a pass stores the pass, and a restart finds it in the review database. Usage: end_to_end_followups.sh <brelin> <voice>.
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

export SDL_AUDIODRIVER=dummy
mkdir -p "$folder/decks"
printf 'Alpha\n---\nA\n===\nBravo\n---\nB\n===\nCharlie\n---\nC\n' >"$folder/decks/second.brelin-deck"
printf 'Delta\n---\nD\n' >"$folder/decks/third.brelin-deck"
cat >"$folder/brelin.ini" <<INI
[state]
last_open_deck = $folder/gone.brelin-deck
recent_deck = $folder/gone.brelin-deck
recent_deck = $folder/decks/second.brelin-deck
recent_deck = $folder/decks/third.brelin-deck
INI

"$folder/brelin" &
pid=$!
main=$(wait_for_window "Brelin Review") || fail "the main window did not appear"
[ -f "$folder/decks/deck.brelin-deck" ] || fail "the default deck did not open in place of the missing one"

# File > Recent Decks > item 2: the second of the listed decks, which leave out the default deck now open.
keys "$main" alt+f r Down Return
for _ in $(seq 50); do grep -q "^last_open_deck=.*second.brelin-deck$" "$folder/brelin.ini" && break; sleep 0.1; done
grep -q "^last_open_deck=.*second.brelin-deck$" "$folder/brelin.ini" || fail "Recent item 2 did not open the deck it names"

# Add a card (Alt+S saves it); the card list then has the focus, and Ctrl+N must open the editor again.
keys "$main" ctrl+n
editor=$(wait_for_window "Card Editor") || fail "Ctrl+N did not open the card editor"
xdotool windowfocus --sync "$editor" 2>/dev/null || true
sleep 0.3
text "Echo"
keys "$editor" Tab
text "E"
keys "$editor" alt+s
for _ in $(seq 50); do grep -q "^Echo$" "$folder/decks/second.brelin-deck" && break; sleep 0.1; done
grep -q "^Echo$" "$folder/decks/second.brelin-deck" || fail "the card was not added"
sleep 0.5
keys "$main" ctrl+n
editor=$(wait_for_window "Card Editor") || fail "Ctrl+N from the card list did not open the card editor"
keys "$editor" Escape
sleep 0.5

# A pass over every card (Force Start, Alt+T) with its first answer typed right after (no key may be lost
# while the pass starts), then Quit from the File menu in the middle of it.
keys "$main" alt+t 3 3
keys "$main" alt+f q
wait_for_exit || fail "the program did not end after Quit in the middle of a pass"
[ -z "$(xdotool search --onlyvisible --name '^Study Session Summary$' 2>/dev/null || true)" ] || fail "a summary showed on Quit"

# The restart opens the same deck; its review database holds the pass that Quit ended.
"$folder/brelin" &
pid=$!
main=$(wait_for_window "Brelin Review") || fail "the main window did not appear on the restart"
python3 - "$folder/decks/second.reviews.sqlite3" <<'PY' || fail "the review database holds no pass ended early with its answer"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
passes = db.execute("SELECT COUNT(*) FROM review_passes WHERE ended_early = 1").fetchone()[0]
items = db.execute("SELECT COUNT(*) FROM review_pass_items").fetchone()[0]
print("passes ended early:", passes, "pass items:", items, file=sys.stderr)
sys.exit(0 if passes == 1 and items == 1 else 1)
PY
keys "$main" alt+q
wait_for_exit || fail "the program did not end after Quit"
echo "end_to_end_followups: passed"
