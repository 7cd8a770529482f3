#!/usr/bin/env bash
# Drives the real brelin executable with real X input through an exam and a quiz. The exam: three cards
# that all answer "dog", asked untimed and graded by hand; one answer exact, one ("Dog") accepted on its
# grading page, one wrong. The quiz: four cards with four different answers, each question answered with
# a digit key. Each summary saves its report, and the reports in reports/ hold the counts.
# Usage: end_to_end_exams.sh <brelin> <voice> (under an X server: DISPLAY set).
set -euo pipefail
brelin=$1
voice=$2

# shellcheck source=end_to_end_lib.sh
source "$(dirname "$0")/end_to_end_lib.sh"

export SDL_AUDIODRIVER=dummy

# A deck of cards "{prompt}" / "{response}" with ids from 1, one pair per argument "prompt=response".
write_deck() {
  local id=0 text
  text=$'deck_version=2\n:::\n'
  for pair in "$@"; do
    id=$((id + 1))
    text+=$'\n'"${pair%%=*}"$'\n---\n'"${pair#*=}"$'\n='"$id"$'=\n'
  done
  mkdir -p "$folder/decks"
  rm -f "$folder/decks/deck.reviews.sqlite3"
  printf '%s' "$text" >"$folder/decks/deck.brelin-deck"
}

start_program() {
  "$folder/brelin" &
  pid=$!
  main=$(wait_for_window "Brelin Review") || fail "the main window did not appear"
}

# The one report file whose name matches $1 in reports/, waiting up to 5 s.
wait_for_report() {
  for _ in $(seq 50); do
    ls "$folder/reports/"*"$1"*.txt >/dev/null 2>&1 && break
    sleep 0.1
  done
  ls "$folder/reports/"*"$1"*.txt 2>/dev/null | head -n 1
}

# Waits up to 5 s for the window titled exactly $1 to be another than $2: the next page under one title.
wait_for_next_window() {
  for _ in $(seq 50); do
    [ "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)" != "$2" ] && return 0
    sleep 0.1
  done
  return 0
}

# In the summary of the $1 ("exam" or "quiz"): saves the report with Alt+R and closes the summary; the saved
# report, left in $report, must hold each further argument as a whole line.
save_summary_report() {
  local kind=$1 summary line
  shift
  summary=$(wait_for_window "${kind^} Summary") || fail "the $kind summary did not appear"
  keys "$summary" alt+r
  report=$(wait_for_report "-$kind-") || true
  [ -n "$report" ] || fail "no $kind report was saved"
  keys "$summary" Escape
  for line in "$@"; do
    grep -qxF "$line" "$report" || fail "the $kind report lacks \"$line\": $(cat "$report")"
  done
}

# ---- The exam: Study > Start Exam; three questions; Enter in the size box starts.
write_deck "uno=dog" "dos=dog" "tres=dog"
start_program
keys "$main" alt+u x
setup=$(wait_for_window "Start Exam") || fail "Start Exam did not open"
keys "$setup" ctrl+a
text "3"
keys "$setup" Return
for answer in dog Dog cat; do
  question=$(wait_for_window "Exam Mode") || fail "the exam question for $answer did not open"
  xdotool windowfocus --sync "$question" 2>/dev/null || true
  sleep 0.3
  text "$answer"
  keys "$question" Return
  wait_for_next_window "Exam Mode" "$question"
done
# Enter is swallowed by the notice's text (a held key must not close it unseen); Alt+N is its Next.
notice=$(wait_for_window "Exam Finished") || fail "the Exam Finished notice did not appear"
keys "$notice" alt+n
# The inexact answers are graded in the order they were given: Dog is accepted (Ctrl+Y), cat is not (Ctrl+N).
grade=$(wait_for_window "Grade Exam Answer") || fail "the first grading page did not open"
keys "$grade" ctrl+y
wait_for_next_window "Grade Exam Answer" "$grade"
grade=$(wait_for_window "Grade Exam Answer") || fail "the second grading page did not open"
keys "$grade" ctrl+n
save_summary_report exam "Questions selected: 3" "Answers submitted: 3" "Correct answers: 2 (66%)" \
  "Exact matches: 1" "Accepted non-exact answers: 1" "Incorrect answers: 1" "Ended early: No"
grep -q "^Exam report$" "$report" || fail "the exam report has no heading"
keys "$main" alt+q
wait_for_exit || fail "the program did not end after Quit"

# ---- The quiz: Study > Start Quiz; four questions, each answered with a digit in the choices list.
write_deck "uno=one" "dos=two" "tres=three" "cuatro=four"
start_program
keys "$main" alt+u z
setup=$(wait_for_window "Start Quiz") || fail "Start Quiz did not open"
keys "$setup" Return
for digit in 1 2 3 4; do
  question=$(wait_for_window "Quiz Mode") || fail "quiz question $digit did not open"
  keys "$question" "$digit" Return
  wait_for_next_window "Quiz Mode" "$question"
done
# One review page per answer; Enter is "&Next", the default button.
for page in 1 2 3 4; do
  review=$(wait_for_window "Review Quiz Answer") || fail "review page $page did not open"
  keys "$review" Return
  wait_for_next_window "Review Quiz Answer" "$review"
done
save_summary_report quiz "Quiz report" "Questions selected: 4" "Answers submitted: 4" "Ended early: No" \
  "This quiz did not change review history or scheduling."
correct=$(sed -n 's/^Correct answers: \([0-9]*\) .*/\1/p' "$report")
incorrect=$(sed -n 's/^Incorrect answers: \([0-9]*\)$/\1/p' "$report")
[ -n "$correct" ] && [ $((correct + incorrect)) -eq 4 ] || fail "the quiz counts do not add up: $(cat "$report")"
keys "$main" alt+q
wait_for_exit || fail "the program did not end after Quit"
echo "end_to_end_exams: passed"
