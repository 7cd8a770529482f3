#!/usr/bin/env bash
# Drives the real brelin executable with real X input through a sync round trip against the fake sync server
# on loopback (BRELIN_FAKE_SYNC_SERVER names its program): cancel a login that waits on a server that never
# answers, log in through the login dialogs with the code the fake server accepts, upload the deck, add a card,
# refuse the download with Enter (its default is No), then download the deck back with Yes, and find the
# uploaded deck file (without the new card) in place. The token goes to a throw-away keyring in a private D-Bus
# session.
# Usage: end_to_end_sync.sh <brelin> <voice> (under an X server: DISPLAY set).
set -euo pipefail
if [ -z "${BRELIN_IN_KEYRING:-}" ]; then
  BRELIN_IN_KEYRING=1 exec "$(dirname "$0")/../settings/run_with_keyring.sh" "$0" "$@"
fi
brelin=$1
voice=$2
[ -x "${BRELIN_FAKE_SYNC_SERVER:-}" ] || { echo "end_to_end_sync: BRELIN_FAKE_SYNC_SERVER is not set" >&2; exit 1; }

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

export SDL_AUDIODRIVER=dummy
# The browser the login opens: a recorder on PATH, and no desktop handler GTK could pick before it.
mkdir -p "$folder/bin" "$folder/no-desktop"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/browser.log"\n' "$folder" >"$folder/bin/xdg-open"
chmod +x "$folder/bin/xdg-open"
for shared in icons mime glib-2.0 themes; do
  [ -e "/usr/share/$shared" ] && ln -s "/usr/share/$shared" "$folder/no-desktop/$shared"
done
export PATH="$folder/bin:$PATH" XDG_DATA_DIRS="$folder/no-desktop" XDG_DATA_HOME="$folder/no-desktop"

# Each server runs until its standard input closes: a FIFO held open by this script. $1 names the server,
# the rest are its arguments; its URL goes to $folder/$1.url.
start_server() {
  local name=$1 fd
  shift
  mkfifo "$folder/$name.in"
  "$BRELIN_FAKE_SYNC_SERVER" "$@" <"$folder/$name.in" >"$folder/$name.url" &
  exec {fd}>"$folder/$name.in"
  for _ in $(seq 100); do [ -s "$folder/$name.url" ] && break; sleep 0.05; done
}
start_server server
server_url=$(head -n 1 "$folder/server.url")
[ -n "$server_url" ] || fail "the fake sync server did not start"
start_server silent --never-answer
silent_url=$(head -n 1 "$folder/silent.url")
[ -n "$silent_url" ] || fail "the never-answering server did not start"

mkdir -p "$folder/decks"
printf 'Alpha\n---\nA\n===\nBravo\n---\nB\n' >"$folder/decks/deck.brelin-deck"
printf '[sync]\nsync_server_url=%s\n' "$silent_url" >"$folder/brelin.ini"

"$folder/brelin" &
pid=$!
main=$(wait_for_window "Brelin Review") || fail "the main window did not appear"

# A login against the server that never answers waits behind its dialog; Cancel (Escape) ends the wait at
# once, long before the time limit, and stores nothing.
keys "$main" alt+d s l
entry=$(wait_for_window "Sync Server Log In") || fail "the login did not ask for the instance"
text "example.org"
keys "$entry" Return
waiting=$(wait_for_window "Contacting Sync Server") || fail "the login did not show its wait"
cp "$folder/brelin.ini" "$folder/before-cancel.ini"
keys "$waiting" Escape
for _ in $(seq 30); do
  xdotool search --onlyvisible --name '^Contacting Sync Server$' >/dev/null 2>&1 || break
  sleep 0.1
done
! xdotool search --onlyvisible --name '^Contacting Sync Server$' >/dev/null 2>&1 || fail "Cancel did not end the wait"
cmp -s "$folder/brelin.ini" "$folder/before-cancel.ini" || fail "the cancelled login changed brelin.ini"
! grep -q "sync_owner_identity" "$folder/brelin.ini" || fail "the cancelled login stored an account"
sed -i "s|^sync_server_url=.*|sync_server_url=$server_url|" "$folder/brelin.ini"

# Deck > Sync > Log In: the instance, then the code the fake server accepts.
keys "$main" alt+d s l
entry=$(wait_for_window "Sync Server Log In") || fail "the login did not ask for the instance"
text "example.org"
keys "$entry" Return
entry=$(wait_for_window "Sync Authorization Code") || fail "the login did not ask for the code"
grep -q "^https://example.org/oauth/authorize" "$folder/browser.log" || fail "the authorization page was not opened"
text "code-1"
keys "$entry" Return
done_box=$(wait_for_window "Sync Login Finished") || fail "the login did not finish"
keys "$done_box" Return

# Deck > Sync > Upload with Study History.
keys "$main" alt+d s u
uploaded=$(wait_for_window "Deck Uploaded") || fail "the upload did not finish"
keys "$uploaded" Return
grep -q "^deck_uuid=" "$folder/decks/deck.brelin-deck" || fail "the uploaded deck has no UUID"
cp "$folder/decks/deck.brelin-deck" "$folder/uploaded.brelin-deck"

# A card added after the upload.
keys "$main" ctrl+n
editor=$(wait_for_window "Card Editor") || fail "the card editor did not open"
xdotool windowfocus --sync "$editor" 2>/dev/null || true
sleep 0.3
text "Charlie"
keys "$editor" Tab
text "C"
keys "$editor" alt+s
for _ in $(seq 50); do grep -q "Charlie" "$folder/decks/deck.brelin-deck" && break; sleep 0.1; done
grep -q "Charlie" "$folder/decks/deck.brelin-deck" || fail "the new card was not saved"

# Deck > Sync > Download Synced Deck asks first; the question's default is No, so Enter changes nothing.
download_question() {
  keys "$main" alt+d s d
  question=$(wait_for_title '^Download Synced Deck\?$') || fail "the download did not ask first"
}
download_question
keys "$question" Return
for _ in $(seq 20); do xdotool search --onlyvisible --name '^Download Synced Deck\?$' >/dev/null 2>&1 || break; sleep 0.1; done
sleep 1
if xdotool search --onlyvisible --name '^Deck Downloaded$' >/dev/null 2>&1; then
  fail "Enter on the download question downloaded the deck"
fi
grep -q "Charlie" "$folder/decks/deck.brelin-deck" || fail "Enter on the download question replaced the deck"

# Yes, pressed through its mnemonic, brings the uploaded deck back over the open one.
download_question
keys "$question" alt+y
downloaded=$(wait_for_window "Deck Downloaded") || fail "the download did not finish"
keys "$downloaded" Return
cmp -s "$folder/decks/deck.brelin-deck" "$folder/uploaded.brelin-deck" ||
  fail "the downloaded deck file is not the uploaded one"

keys "$main" alt+q
wait_for_exit || fail "the program did not end after Quit"
echo "end_to_end_sync: passed"
