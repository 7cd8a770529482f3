#!/usr/bin/env bash
# Drives the real brelin executable with real X input in a temporary program folder: the window appears, a
# card is added through the card editor, a study pass runs from the keyboard, a second card whose prompt is in
# use is refused inside the editor and saved once its prompt changed, Options changes a setting, the
# learning dashboard saves its report, the window is closed; then the
# deck file holds the card and the review database the answers. Then a start with a broken deck must ask
# "No Deck Is Open". Usage: end_to_end.sh <brelin> <voice> (under an X server: DISPLAY set).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

export SDL_AUDIODRIVER=dummy
"$folder/brelin" &
pid=$!

main=$(wait_for_window "Brelin Review") || fail "the main window did not appear"
[ -f "$folder/decks/deck.brelin-deck" ] || fail "the default deck was not created"

# Add a card: Ctrl+N opens the card editor; Tab moves from the prompt to the response; Alt+S saves.
keys "$main" ctrl+n
editor=$(wait_for_window "Card Editor") || fail "the card editor did not open"
xdotool windowfocus --sync "$editor" 2>/dev/null || true
sleep 0.3
text "Capital of Peru"
keys "$editor" Tab
text "Lima"
keys "$editor" alt+s
for _ in $(seq 50); do grep -q "Lima" "$folder/decks/deck.brelin-deck" && break; sleep 0.1; done
grep -q "Capital of Peru" "$folder/decks/deck.brelin-deck" || fail "the deck file does not hold the new card"

# Study: Alt+S starts the pass, 3 is the confidence guess, 3 again the grade Good; the pass ends with its
# summary, which Enter closes.
keys "$main" alt+s
sleep 0.5
keys "$main" 3
keys "$main" 3
summary=$(wait_for_window "Study Session Summary") || fail "the session summary did not appear"
keys "$summary" Return
sleep 0.5

# The keys the card list and the review keys share, with real X input (menu accelerators and the focused
# control both see them): Delete asks to remove the selected card (Escape says No); Ctrl+F during a pass flags
# its card; Ctrl+E once the response shows opens the editor once; 0 ends the pass; Ctrl+D between passes
# defers the selected card.
keys "$main" Delete
question=$(wait_for_window "Remove Card") || fail "Delete did not ask to remove the card"
keys "$question" Escape
keys "$main" alt+t
keys "$main" ctrl+f
keys "$main" space
keys "$main" ctrl+e
editor=$(wait_for_window "Card Editor") || fail "Ctrl+E did not open the card editor"
keys "$editor" Escape
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Card Editor$' 2>/dev/null || true)" ] || fail "a second editor opened"
keys "$main" 0
summary=$(wait_for_window "Study Session Summary") || fail "0 did not end the pass"
keys "$summary" Return
keys "$main" ctrl+d
grep -q "Capital of Peru" "$folder/decks/deck.brelin-deck" || fail "the card was removed"

# A second card with the first one's prompt: Save is refused inside the editor, the typed card stays, and a
# changed prompt then saves it.
keys "$main" ctrl+n
editor=$(wait_for_window "Card Editor") || fail "the card editor did not open again"
xdotool windowfocus --sync "$editor" 2>/dev/null || true
sleep 0.3
text "Capital of Peru"
keys "$editor" Tab
text "Typed answer"
keys "$editor" alt+s
sleep 0.5
editor=$(wait_for_window "Card Editor") || fail "a prompt in use closed the editor"
grep -q "Typed answer" "$folder/decks/deck.brelin-deck" && fail "a card with a prompt in use was saved"
# The refusal put the focus back on the prompt.
keys "$editor" ctrl+a
text "Capital of Chile"
keys "$editor" alt+s
for _ in $(seq 50); do grep -q "Typed answer" "$folder/decks/deck.brelin-deck" && break; sleep 0.1; done
grep -q "^Capital of Chile$" "$folder/decks/deck.brelin-deck" || fail "the typed card did not survive the refusal"
grep -q "^Typed answer$" "$folder/decks/deck.brelin-deck" || fail "the typed response was lost"

# Options from the Tools menu: the minimum cards per session (the control after the language) becomes 7, and
# OK (the default button, Enter) stores it in brelin.ini.
keys "$main" alt+o o
options=$(wait_for_window "Options") || fail "Options did not open from the Tools menu"
keys "$options" Tab ctrl+a
text "7"
keys "$options" Return
for _ in $(seq 50); do grep -q "^minimum_cards_per_session=7$" "$folder/brelin.ini" 2>/dev/null && break; sleep 0.1; done
grep -q "^minimum_cards_per_session=7$" "$folder/brelin.ini" || fail "brelin.ini does not hold the new minimum"

# The learning dashboard (Ctrl+L): Save Report (Alt+R) writes a report into reports/, Escape closes it.
keys "$main" ctrl+l
dashboard=$(wait_for_window "Learning Dashboard") || fail "the learning dashboard did not open"
keys "$dashboard" alt+r
for _ in $(seq 50); do ls "$folder/reports/"*learning-dashboard*.txt >/dev/null 2>&1 && break; sleep 0.1; done
grep -q "^Learning dashboard report" "$folder/reports/"*learning-dashboard*.txt || fail "no dashboard report was saved"
keys "$dashboard" Escape

# Quit from the ready screen.
keys "$main" alt+q
wait_for_exit || fail "the program did not end after Quit"

python3 - "$folder/decks/deck.reviews.sqlite3" <<'PY' || fail "the review database does not hold the answer, the flag and the deferral"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
answers = db.execute("SELECT COUNT(*) FROM review_events").fetchone()[0]
states = {row[0] for row in db.execute("SELECT state_type FROM card_states WHERE ended_at_unix_seconds IS NULL OR ended_at_unix_seconds > strftime('%s','now')")}
print("answers:", answers, "card states:", sorted(states), file=sys.stderr)
sys.exit(0 if answers >= 1 and {"flag", "deferred"} <= states else 1)
PY
[ -f "$folder/brelin.ini" ] || fail "closing did not save the card-list view"

# A broken deck: its review database path is a folder. The start asks, and No ends the program.
rm -f "$folder/decks/deck.reviews.sqlite3"
mkdir "$folder/decks/deck.reviews.sqlite3"
"$folder/brelin" &
pid=$!
question=$(wait_for_window "No Deck Is Open") || fail "the No Deck Is Open question did not appear"
keys "$question" Escape
wait_for_exit || fail "the program did not end after declining to open a deck"
echo "end_to_end: passed"
