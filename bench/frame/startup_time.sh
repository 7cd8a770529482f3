#!/usr/bin/env bash
# Times the real program's start on the large deck: from exec to the main window shown, and the start's peak
# memory beside the size of the deck file and the review database. Run under an X server:
#   BRELIN_BENCH_CARDS=200000 tests/run_under_xvfb.sh bench/frame/startup_time.sh build/brelin \
#     build/bench/frame/write_large_deck [rounds]
set -euo pipefail
brelin=$1
writer=$2
rounds=${3:-3}

# shellcheck source=../../tests/frame/end_to_end_lib.sh
source "$(dirname "$0")/../../tests/frame/end_to_end_lib.sh"
"$writer" "$folder"
deck_bytes=$(stat -c %s "$folder/decks/deck.brelin-deck")
db_bytes=$(stat -c %s "$folder/decks/deck.reviews.sqlite3")

for round in $(seq "$rounds"); do
  start=$(date +%s.%N)
  SDL_AUDIODRIVER=dummy /usr/bin/time -v -o "$folder/time.txt" "$folder/brelin" &
  pid=$!
  until xdotool search --onlyvisible --name "^Brelin Review" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "startup_time: brelin ended before its window showed" >&2; exit 1; }
    sleep 0.01
  done
  shown=$(date +%s.%N)
  sleep 0.5
  kill "$(pgrep -P "$pid" -x brelin)"
  wait "$pid" || true
  pid=
  rss_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$folder/time.txt")
  awk -v s="$start" -v e="$shown" -v r="$round" -v rss="$rss_kib" -v d="$deck_bytes" -v b="$db_bytes" \
    'BEGIN { printf "round %d: window shown after %.0f ms; peak RSS %.1f MiB = %.2fx deck + database (%.1f MiB)\n",
             r, (e - s) * 1000, rss / 1024, rss * 1024 / (d + b), (d + b) / 1048576 }'
done
