#!/usr/bin/env bash
# Drives the real brelin executable with real X input: a start whose last open deck is gone says so and lists
# the recent decks as the Recent Decks command counts them (item 2 opens item 2's deck); Ctrl+N right after a
# card was added (the card list has the focus) opens the editor again; a right click on a row that is not
# selected acts on that row; keys typed right after Alt+T reach the pass; a Quit in the middle of a pass
# stores the pass, and a restart finds it in the review database; the default deck left in the first run is
# then the first of the Recent Decks.
# Usage: end_to_end_followups.sh <brelin> <voice>.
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
# The default deck that was left is a recent deck now, right after the one opened.
sed -n '/^recent_deck=/p' "$folder/brelin.ini" | sed -n 2p | grep -q "/decks/deck.brelin-deck$" ||
  fail "the deck left for another is not in Recent Decks"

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
# A right click on a row that is not selected selects it before its menu opens: Escape closes the menu, and
# Ctrl+F then flags the row under the pointer. The row is found on the window's picture: the one above the
# selected row's highlight (the card just added, Echo, is selected; Charlie is above it).
row=$(import -window "$main" -depth 8 ppm:- | python3 -c '
import re
import sys
data = sys.stdin.buffer.read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
width, height = int(header.group(1)), int(header.group(2))
pixels = data[header.end():]
def selected(y):
    x = width // 2
    r, g, b = pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
    return b > 180 and r < 120 and g < 170
band = [y for y in range(height) if selected(y)]
if not band:
    sys.exit(1)
top, bottom = band[0], band[0]
while bottom + 1 < height and selected(bottom + 1):
    bottom += 1
step = bottom - top + 1
print(width // 2, top - step + step // 2)
') || fail "the selected row could not be found on the window"
eval "$(xdotool getwindowgeometry --shell "$main")"
read -r row_x row_y <<<"$row"
xdotool mousemove $((X + row_x)) $((Y + row_y)) click 3
sleep 0.8
xdotool key Escape
sleep 0.3
keys "$main" ctrl+f
only_charlie_flagged() {
  python3 - "$folder/decks/second.reviews.sqlite3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
flagged = [row[0] for row in db.execute("SELECT datum_key FROM card_states WHERE state_type = 'flag'")]
print("flagged:", flagged, file=sys.stderr)
# Charlie is the deck's third card, card:3 once the opening numbered the cards.
sys.exit(0 if flagged == ["card:3"] else 1)
PY
}
eventually only_charlie_flagged || fail "the right click did not select the row under the pointer"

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
# Recent Decks item 1 is the default deck left in the first run; it opens through the menu.
keys "$main" alt+f r Return
for _ in $(seq 50); do grep -q "^last_open_deck=.*/decks/deck.brelin-deck$" "$folder/brelin.ini" && break; sleep 0.1; done
grep -q "^last_open_deck=.*/decks/deck.brelin-deck$" "$folder/brelin.ini" || fail "Recent item 1 is not the deck left"
keys "$main" alt+q
wait_for_exit || fail "the program did not end after Quit"
echo "end_to_end_followups: passed"
