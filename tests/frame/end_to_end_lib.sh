# Shared by the end-to-end scripts: a temporary program folder holding copies of brelin and voice, and the
# helpers that find windows and send real X input. Source it after setting brelin and, when the script needs
# it, voice.
folder=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$folder"
}
trap cleanup EXIT
cp "$brelin" "$folder/brelin"
if [ -n "${voice:-}" ]; then cp "$voice" "$folder/voice"; fi

fail() {
  echo "end_to_end: $*" >&2
  exit 1
}

# The id of the first visible window whose title matches the extended pattern $1, waiting up to 20 s (or
# $2 tenths of a second).
wait_for_title() {
  local id
  for _ in $(seq "${2:-200}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The id of the first visible window whose title is exactly $1, waiting up to 20 s.
wait_for_window() {
  wait_for_title "^$1\$"
}

wait_for_exit() {
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; pid=; return 0; }
    sleep 0.1
  done
  return 1
}

# Runs "$@" until it succeeds, up to 10 s: a check of what a key just did, which the program may still be
# writing under load.
eventually() {
  for _ in $(seq 100); do "$@" 2>/dev/null && return 0; sleep 0.1; done
  "$@"
}

# Keys go to the window that has the X input focus; without a window manager the test gives it.
keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.2
  xdotool key --clearmodifiers --delay 80 "$@"
  sleep 0.4
}

text() {
  xdotool type --delay 40 "$1"
  sleep 0.2
}


# Adds a card through the card editor of the main window $1 (Ctrl+N; Tab from the prompt to the response;
# Alt+S saves) and waits until the deck file holds the response.
add_card() {
  keys "$1" ctrl+n
  local editor
  editor=$(wait_for_window "Card Editor") || fail "the card editor did not open"
  xdotool windowfocus --sync "$editor" 2>/dev/null || true
  sleep 0.3
  text "$2"
  keys "$editor" Tab
  text "$3"
  keys "$editor" alt+s
  for _ in $(seq 50); do grep -q "$3" "$folder/decks/deck.brelin-deck" && return 0; sleep 0.1; done
  fail "the deck file does not hold the new card"
}
