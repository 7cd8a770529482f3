// The learning dashboard text of the varied deck in learning_dashboard_data_test.cpp, as written before the
// dashboard read answers as small marks instead of whole events.
#pragma once

#include <string_view>

namespace brelin::test {

// The whole dashboard text for a 240-card deck is held here as one value, which the varied-deck
// test compares with the joined sections. The comparison is exact, so a changed figure, space or
// line break fails it; the raw string therefore starts right at the first heading and ends without
// a line break. The figures follow from the deck's rules: every seventh card adds a reverse item,
// so 240 + 34 = 274 cards. Card n gets n % 9 answers, so 26 full rounds of 36 plus 1+2+3+4+5+6
// make 957, and the 26 multiples of 9 stay unstudied.
inline constexpr std::string_view kVariedDeckDashboardText = R"TEXT(## Summary

Cards: 274 total, all active.
Available now: 169; of these, already scheduled and due now: 136.
Estimated recall: average 73.6%, median 86.1%.
At-risk cards: 28.6% (69 of 241).
Workload now: 169.
Most of the 7-day workload is due within 24 hours.
Card first-seen tracking has just started for this review database.
Standard and reversed cards have similar estimated recall.
Recent recall is broadly stable (last 7 days are close to the previous 7 days).

## Standard and reversed cards

Standard average recall: 73.9% (214 cards with estimates).
Reversed average recall: 71.4% (27 cards with estimates).
Standard at-risk cards: 25.0% (60 of 240)
Reversed at-risk cards: 26.5% (9 of 34)
Standard recent Again rate: 27.1% (79 of 291)
Reversed recent Again rate: 21.7% (5 of 23)
Reverse-card Again rate is broadly stable.

## Cards

Cards: 274 total, all active.
State: new: 33; learning: 60; review: 152; relearning: 29.
Available now: 169; of these, already scheduled and due now: 136.

## Distribution

Average estimated recall: 73.6% (241 cards with estimates).
Median estimated recall: 86.1%.
Weakest estimated cards average (lowest 10%): 21.9%.
Likely known, 90% or higher: 42.3% (102 of 241).
Mostly stable, 70% to 89%: 29.0% (70 of 241).
Fragile, 50% to 69%: 0.4% (1 of 241).
Very low, below 50%: 28.2% (68 of 241).

## Recall and calibration

Overall recall (Hard, Good, and Easy): 74.7% (715 of 957).
Again answers: 25.3% (242 of 957).
Hard answers: 24.7% (236 of 957).
Good answers: 24.9% (238 of 957).
Easy answers: 25.2% (241 of 957).
Last 7 days: 73.2% (230 of 314).
Previous 7 days: 72.3% (125 of 173).
Last 30 days: 74.5% (622 of 835).
Recent recall is broadly stable (last 7 days are close to the previous 7 days).
Scheduled lapses on active cards: 111.
Active cards with lapses: 93.
Active cards with multiple lapses: 18.

Recall rule: Lenient: Hard, Good, and Easy count as recalled
Confidence-rated answers: 765.
Target recall range: 42.0% to 58.0%.
Observed recall rate: 75.0%.
Calibration: under-confident by 17.1 percentage points.
By confidence:
1. Don't know: target 0.0% to 5.0%; observed 75.4%; answers: 191; under-confident by 70.4 percentage points
2. Probably don't know: target 5.0% to 32.0%; observed 74.5%; answers: 192; under-confident by 42.5 percentage points
3. Probably know: target 68.0% to 95.0%; observed 74.9%; answers: 191; within target
4. Certainly know: target 95.0% to 100.0%; observed 75.4%; answers: 191; over-confident by 19.6 percentage points
Revealed without confidence: 192.

## Workload forecast

Available now: 169
Due within 24 hours: 173
Due within 3 days: 180
Due within 7 days: 205
Due within 30 days: 265

## Diagnostics

At-risk cards by estimated recall: 25.2% (69 of 274).
Active cards with multiple scheduled lapses: 18.
High-confidence failures
Answers: 95 (31 recent).
Cards affected: 77 (26 recent).
Cards with significant recent overconfidence: 38.
Low-confidence successes
Answers: 287 (84 recent).
Cards affected: 179 (61 recent).
Cards with significant recent underconfidence: 73.
Recent learned cards are showing follow-up lapses: 38.8% (66 of 170) retained without lapse.

## Study activity

Stored answers: 957.
Deck cards first seen by this review database: 240.
All tracked deck cards were first seen in the current 7-day window, so intake trends will become more useful after more time passes.
Unstudied active deck cards: 26.
Days with answers: 60; average answers per active day: 15.9.
Older answers without session timing: 957.)TEXT";

}  // namespace brelin::test
