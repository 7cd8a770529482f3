#!/usr/bin/env bash
# Times the real program on the large deck with real X input: from exec to the main window shown, and to the
# first keys taken (Tab from the deck summary into the card list, then Down moves the selection; the window
# is drawn again); then a study pass: Alt+S to its first
# card, and each answer key ("3" reveals the response, "3" again grades Good) to the window drawn again.
# Peak memory at start and after the pass beside the size of the deck file and the review database.
# The deck's answers lie years in the past, so most cards are due and the pass outlasts the answers at
# every size; a pass that ends before them (its summary shows) is reported.
# Targets: keys taken within 1 s at 50,000 cards and 3 s at 200,000; at 200,000 the pass's first card and
# each answer's redraw within 100 ms. Run under an X server, once for each size:
#   BRELIN_BENCH_CARDS=200000 tests/run_under_xvfb.sh bench/frame/startup_time.sh build/brelin \
#     build/bench/frame/write_large_deck build/bench/frame/key_to_redraw [rounds] [answers]
set -euo pipefail
brelin=$1
writer=$2
key_to_redraw=$3
rounds=${4:-3}
answers=${5:-10}

# shellcheck source=../../tests/frame/end_to_end_lib.sh
source "$(dirname "$0")/../../tests/frame/end_to_end_lib.sh"
"$writer" "$folder"
deck_bytes=$(stat -c %s "$folder/decks/deck.brelin-deck")
db_bytes=$(stat -c %s "$folder/decks/deck.reviews.sqlite3")

peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
ratio() { awk -v k="$1" -v d="$deck_bytes" -v b="$db_bytes" 'BEGIN { printf "%.2fx", k * 1024 / (d + b) }'; }
# The milliseconds from a key to the window drawn again ("none" when it was not).
redraw_ms() { { "$key_to_redraw" "$window" "$1" 10000 || true; } | cut -d' ' -f1; }

echo "deck + database: $(awk -v d="$deck_bytes" -v b="$db_bytes" 'BEGIN { printf "%.1f MiB", (d + b) / 1048576 }')"
for round in $(seq "$rounds"); do
  start=$(date +%s.%N)
  SDL_AUDIODRIVER=dummy "$folder/brelin" &
  pid=$!
  until window=$(xdotool search --onlyvisible --name "^Brelin Review" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "startup_time: brelin ended before its window showed" >&2; exit 1; }
    sleep 0.01
  done
  shown=$(date +%s.%N)
  taken=$({ "$key_to_redraw" "$window" "Tab Down" 30000 || true; } | cut -d' ' -f2)
  start_peak=$(peak_kib "$pid")
  first_card=$(redraw_ms alt+s)
  times=()
  for _ in $(seq "$answers"); do
    times+=("$(redraw_ms 3)" "$(redraw_ms 3)")
  done
  pass_peak=$(peak_kib "$pid")
  ended_early=$(xdotool search --onlyvisible --name "^Study Session Summary$" 2>/dev/null | head -n 1 || true)
  kill "$pid"
  wait "$pid" || true
  pid=
  awk -v s="$start" -v e="$shown" -v t="${taken:-0}" -v r="$round" \
    'BEGIN { printf "round %d: window shown after %.0f ms, Tab Down taken after %s\n", r, (e - s) * 1000,
             (t > 0 ? sprintf("%.0f ms", (t - s) * 1000) : "more than 30 s") }'
  echo "  Alt+S to the first card: $first_card ms; answer keys (reveal, grade) in ms: ${times[*]}"
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "  answer keys: median %s ms, slowest %s ms\n", v[int((NR + 1) / 2)], v[NR] }'
  [ -z "$ended_early" ] || echo "  the pass ended before the last answer: its summary is showing"
  echo "  peak RSS: $(ratio "$start_peak") of deck + database at start, $(ratio "$pass_peak") after the pass"
done
