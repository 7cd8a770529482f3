#!/usr/bin/env bash
# While the toolkit starts it changes the environment, so no other thread may read it until then; the start
# changes it again as it ends, when no thread of its own that read it may still run. The real brelin executable starts with each card-list
# order brelin.ini can hold, on a deck whose texts are not ASCII, under the environment_watch library
# (BRELIN_ENVIRONMENT_WATCH), which logs every read and change and holds the main thread before the toolkit's
# first change, as a busy machine would. Usage: end_to_end_start_environment.sh <brelin> <voice> (under an X
# server).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

watch=${BRELIN_ENVIRONMENT_WATCH:?the environment_watch library}
export SDL_AUDIODRIVER=dummy
# Changes that only happen when these are not set mark the toolkit's start (G_FILENAME_ENCODING) and the end
# of the program's own (GDK_GL, taken away again once the window is built).
unset G_FILENAME_ENCODING GDK_GL
mkdir -p "$folder/decks"
printf 'Ñandú\n---\nÁrbol\n===\nárbol\n---\nÉmbolo\n===\nCañón\n---\nZoología\n' >"$folder/decks/deck.brelin-deck"

# The variables read in the log $1 while the main thread may change the environment: by any thread but the
# main one before the toolkit's start, and by the program's own threads after it when they still run as the
# start ends.
reads_beside_start() {
  grep -q '^main [0-9]* set G_FILENAME_ENCODING$' "$1" || fail "the log has no start of the toolkit"
  awk '
    $1 == "main" && $3 == "set" && $4 == "G_FILENAME_ENCODING" { toolkit_started = 1 }
    $1 == "main" && $3 == "unset" && $4 == "GDK_GL" { for (thread in still_running) print still_running[thread]; exit }
    $1 != "main" && $3 == "get" && !toolkit_started { print $4 }
    $1 == "own" && $3 == "get" && toolkit_started { still_running[$2] = still_running[$2] " " $4 }
    $1 == "own" && $3 == "end" { delete still_running[$2] }
  ' "$1" | tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '
}

# ready_card_sort | ready_card_sort_direction | automatic_full_deck_backup_policy
while IFS='|' read -r sort direction backups; do
  printf '[settings]\nautomatic_full_deck_backup_policy = %s\n[state]\nready_card_sort = %s\nready_card_sort_direction = %s\n' \
    "$backups" "$sort" "$direction" >"$folder/brelin.ini"
  rm -rf "$folder/backups"
  log="$folder/environment-$sort-$direction-$backups.log"
  BRELIN_ENVIRONMENT_LOG=$log BRELIN_ENVIRONMENT_HOLD_MS=1500 LD_PRELOAD=$watch "$folder/brelin" &
  pid=$!
  wait_for_window "Brelin Review" >/dev/null || fail "the main window did not appear (sorted by $sort)"
  eventually grep -q '^main [0-9]* unset GDK_GL$' "$log" || fail "the start did not end (sorted by $sort)"
  kill "$pid"
  wait "$pid" || true
  pid=
  read_beside=$(reads_beside_start "$log")
  [ -z "$read_beside" ] || fail "sorted by $sort $direction, backups $backups: threads read $read_beside beside the start"
done <<'CASES'
deck-order|ascending|off
next-scheduled-review|ascending|off
last-reviewed|descending|off
prompt-text|ascending|off
prompt-text|descending|off
response-text|ascending|off
estimated-recall|ascending|off
deck-order|ascending|daily
CASES
