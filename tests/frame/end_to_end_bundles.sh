#!/usr/bin/env bash
# Drives the real brelin executable with real X input through the bundle, audio and help commands:
# Help > User Guide hands the guide's file URL to the browser (a recorder stands in for xdg-open), in English
# and in Galician; Tools > Generate Audio runs the real voice program on a three-card deck; a studied deck is
# exported with its study history and restored into a fresh program folder, where one more card is studied.
# Usage: end_to_end_bundles.sh <brelin> <voice> (under an X server: DISPLAY set).
set -euo pipefail
brelin=$1
voice=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

export SDL_AUDIODRIVER=dummy
# The browser: a recorder on PATH, and no desktop handler for web pages that GTK could find before it.
mkdir -p "$folder/bin" "$folder/no-desktop"
cat >"$folder/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$folder/browser.log"
EOF
chmod +x "$folder/bin/xdg-open"
# The desktop's icons and file types stay (GTK's file chooser needs them); its applications do not.
for shared in icons mime glib-2.0 themes; do
  [ -e "/usr/share/$shared" ] && ln -s "/usr/share/$shared" "$folder/no-desktop/$shared"
done
export PATH="$folder/bin:$PATH" XDG_DATA_DIRS="$folder/no-desktop" XDG_DATA_HOME="$folder/no-desktop"
mkdir -p "$folder/docs"
cp "$source_dir"/docs/user-guide*.html "$folder/docs/"

mkdir -p "$folder/decks"
printf '%s' "deck_version=2
prompt_voice=gmw/en
prompt_voice_engine=onecore
response_voice=roa/es
response_voice_engine=sapi
:::
Good morning
---
Buenos días
=1=
Thank you
---
Gracias
=2=
The cat
---
El gato
=3=
" >"$folder/decks/deck.brelin-deck"

# Waits up to 20 s for the browser recorder to receive the file $1, as its file: URL or (as wx hands local
# pages to xdg-open) its path.
expect_browser_line() {
  for _ in $(seq 200); do
    [ -f "$folder/browser.log" ] && grep -qxF -e "file://$1" -e "$1" "$folder/browser.log" && return 0
    sleep 0.1
  done
  echo "browser log:" >&2
  cat "$folder/browser.log" >&2 2>/dev/null || true
  return 1
}

# Ends the running program with Quit on the ready screen.
quit_program() {
  keys "$1" alt+q
  wait_for_exit || fail "the program did not end after Quit"
}

start_program() {
  "$1/brelin" &
  pid=$!
}

step() { echo "end_to_end_bundles: $(date +%T) $*" >&2; }

# ---- The user guide in English, generated audio, a studied card, the export with study history ----
step "the English guide, audio, study, export"
start_program "$folder"
main=$(wait_for_window "Brelin Review") || fail "the main window did not appear"

keys "$main" alt+h u
expect_browser_line "$folder/docs/user-guide.html" || fail "Help > User Guide did not open the English guide"

keys "$main" alt+o g
finished=$(wait_for_window "Audio Generation Finished") || fail "audio generation did not finish"
keys "$finished" Return
for file in 1.prompt 1.response 2.prompt 2.response 3.prompt 3.response; do
  [ -s "$folder/decks/deck/$file.opus" ] || fail "the voice program did not write $file.opus"
done

# One card answered (3: the guess, 3: Good), then 0 ends the pass.
keys "$main" alt+s
sleep 0.5
keys "$main" 3
keys "$main" 3
keys "$main" 0
summary=$(wait_for_window "Study Session Summary") || fail "the session summary did not appear"
keys "$summary" Return
sleep 0.5

keys "$main" alt+f h
chooser=$(wait_for_title "^Export full deck with study history$") || fail "the export chooser did not open"
keys "$chooser" Return
exported=$(wait_for_window "Deck Exported") || fail "the export did not finish"
keys "$exported" Return
bundle=$(ls "$folder"/backups/*.zip 2>/dev/null | head -n 1)
[ -n "$bundle" ] || fail "no bundle was written into backups/"
# Listed first, then searched: grep -q leaves at its first match, and unzip writing the next line would then
# die of SIGPIPE, which pipefail counts as a failure.
entries=$(unzip -l "$bundle")
grep -q "reviews.sqlite3" <<<"$entries" || fail "the bundle holds no study history"
grep -q "1.prompt.opus" <<<"$entries" || fail "the bundle holds no audio"
quit_program "$main"

# ---- The user guide in Galician ----
step "the Galician guide"
BRELIN_LANGUAGE=gl start_program "$folder"
main=$(wait_for_window "Repaso de Brelin") || fail "the Galician window did not appear"
keys "$main" alt+a g
expect_browser_line "$folder/docs/user-guide-gl.html" || fail "Help > User Guide did not open the Galician guide"
keys "$main" alt+s  # Saír
wait_for_exit || fail "the program did not end after Saír"

# ---- The restore into a fresh program folder, and one more card studied there ----
step "the restore into a fresh folder"
fresh="$folder/fresh"
mkdir -p "$fresh"
cp "$folder/brelin" "$folder/voice" "$fresh/"
start_program "$fresh"
main=$(wait_for_window "Brelin Review") || fail "the fresh program's window did not appear"
keys "$main" alt+f d
chooser=$(wait_for_title "^Restore full deck$") || fail "the restore chooser did not open"
# GTK's chooser takes a typed path in its location field (Ctrl+L).
keys "$chooser" ctrl+l
text "$bundle"
keys "$chooser" Return
question=$(wait_for_title "^Restore Full Deck\?$") || fail "the restore did not ask first"
# The question's default is No: Yes is pressed through its mnemonic.
keys "$question" alt+y
restored=$(wait_for_window "Full Deck Restored") || fail "the restore did not finish"
keys "$restored" Return
grep -q "Good morning" "$fresh/decks/deck.brelin-deck" || fail "the restored deck is not in the fresh decks folder"
[ -s "$fresh/decks/deck/1.prompt.opus" ] || fail "the restored deck has no audio"

keys "$main" alt+s
sleep 0.5
keys "$main" 3
keys "$main" 3
keys "$main" 0
summary=$(wait_for_title "Study Session Summary") || fail "no card could be studied in the restored deck"
keys "$summary" Return
sleep 0.5
quit_program "$main"

python3 - "$folder/decks/deck.reviews.sqlite3" "$fresh/decks/deck.reviews.sqlite3" <<'PY' ||
import sqlite3, sys
exported = sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM review_events").fetchone()[0]
restored = sqlite3.connect(sys.argv[2]).execute("SELECT COUNT(*) FROM review_events").fetchone()[0]
print("answers exported:", exported, "after studying the restored deck:", restored, file=sys.stderr)
sys.exit(0 if exported >= 1 and restored == exported + 1 else 1)
PY
  fail "the restored deck does not hold the exported history and the new answer"
# ---- A backup and an export in one minute, each confirmed with Enter: the backup stays as it was ----
step "a backup and an export in one minute"
# Both must fall in one minute: a start late in a minute waits for the next.
while [ "$(date -u +%-S)" -gt 40 ]; do sleep 1; done
start_program "$folder"
main=$(wait_for_window "Brelin Review") || fail "the main window did not appear again"
keys "$main" alt+f b
written=$(wait_for_window "Full Deck Backup Written") || fail "the full deck backup was not written"
keys "$written" Return
backup="$folder/backups/$(tail -n 1 "$folder/backups/deck-bundle-index.txt" | cut -f 1)"
[ -f "$backup" ] || fail "the index does not name the backup just written"
backup_sum=$(stat -c "%i %y" "$backup"; sha256sum <"$backup")
keys "$main" alt+f x
chooser=$(wait_for_title "^Export full deck$") || fail "the export chooser did not open"
keys "$chooser" Return
# The second Enter lands in whatever the first one opened: a replace question would take it as Replace.
sleep 1
xdotool key --clearmodifiers Return
sleep 1
[ "$(stat -c "%i %y" "$backup"; sha256sum <"$backup")" = "$backup_sum" ] || fail "the export replaced the backup written in its minute"
exports=$(find "$folder/backups" -newer "$backup" -name 'deck-*.zip' ! -name 'deck-with-study-history-*')
[ "$(wc -l <<<"$exports")" = 1 ] && [ -n "$exports" ] || fail "the export was not written under a name of its own"
! xdotool search --onlyvisible --name "^Deck Exported$" >/dev/null 2>&1 || fail "the second Enter did not reach the box"

# The backup's own name chosen: after the toolkit's replace question, Enter keeps the backup.
keys "$main" alt+f x
chooser=$(wait_for_title "^Export full deck$") || fail "the export chooser did not open again"
keys "$chooser" ctrl+a
text "$(basename "$backup")"
keys "$chooser" Return
sleep 1
xdotool key --clearmodifiers Return
question=$(wait_for_title "^Replace Backup\?$") || fail "choosing the backup's name did not ask about the backup"
keys "$question" Return
sleep 1
[ "$(stat -c "%i %y" "$backup"; sha256sum <"$backup")" = "$backup_sum" ] || fail "Enter on the backup question replaced the backup"
! xdotool search --onlyvisible --name "^Replace Backup\?$" >/dev/null 2>&1 || fail "the backup question stayed open"
quit_program "$main"
echo "end_to_end_bundles: passed"
