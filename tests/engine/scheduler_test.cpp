/*
 * Pins down the card scheduler's arithmetic and the decoding of stored schedules. A schedule
 * starts at initial_card_schedule; answer passes it with a grade and a time through
 * next_card_schedule, and the result is the input for the next answer. replay folds a whole
 * history this way, while schedule_in skips the history and builds a state directly. The tests
 * share no mutable state and are given their times as plain Unix seconds, so the results do not
 * depend on the clock. The last tests turn to storage: the words, grade numbers and rows from
 * which a CardSchedule is decoded.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace brelin {
namespace {

using enum RecallFeedback;

// A day is a fixed 86400 seconds, with no calendar or daylight saving in it. The 64-bit type
// matters: the longest interval, 36500 days, is 3,153,600,000 seconds, too much for a signed
// 32-bit product.
constexpr std::int64_t kDay = 86400;

// Uses a default SchedulerConfig, so the expected numbers below, such as the 60 and 600 second
// steps and the 36500 day maximum, rest on those defaults. Changing a default means working the
// tables out again.
CardSchedule answer(const CardSchedule& previous, RecallFeedback feedback, std::int64_t now) {
  return next_card_schedule(SchedulerConfig{}, previous, feedback, now);
}

struct Answer {
  RecallFeedback feedback;
  std::int64_t at;
};

// Each result feeds the next answer, so the order of the history matters: elapsed time is measured
// from the answer before.
CardSchedule replay(const std::string& key, const std::vector<Answer>& history) {
  CardSchedule schedule = initial_card_schedule(key);
  for (const Answer& a : history) schedule = answer(schedule, a.feedback, a.at);
  return schedule;
}

// A schedule in a given state, reviewed at `reviewed_at`, with ordinary memory.
CardSchedule schedule_in(MemoryState state, std::optional<std::uint32_t> step, std::int64_t reviewed_at) {
  CardSchedule s = initial_card_schedule("card:7");
  s.memory_state = state;
  s.learning_step_index = step;
  // A same-day Good leaves stability 20 as it is, which gives a plain 20 day interval before fuzz.
  // The graduation and fuzz tests count on that.
  s.stability_days = 20.0;
  s.difficulty = 5.0;
  // Nonzero counts let a test tell an increment, to 5 repetitions or 3 lapses, from a count that
  // was reset.
  s.repetitions = 4;
  s.lapses = 2;
  s.last_reviewed_at_unix_seconds = reviewed_at;
  s.last_recall_feedback = Good;
  return s;
}

TEST(InitialCardSchedule, IsNewWithNothingRecorded) {
  const CardSchedule s = initial_card_schedule("card:1");
  EXPECT_EQ(s.datum_key, "card:1");
  EXPECT_EQ(s.memory_state, MemoryState::New);
  EXPECT_EQ(s.due_at_unix_seconds, 0);
  EXPECT_EQ(s.stability_days, 0.0);
  EXPECT_EQ(s.difficulty, 0.0);
  EXPECT_EQ(s.repetitions, 0u);
  EXPECT_EQ(s.interval_seconds, 0);
  // Empty, not 0: zero would be a valid Unix time and would read as a review that took place.
  EXPECT_FALSE(s.last_reviewed_at_unix_seconds);
  EXPECT_FALSE(s.last_recall_feedback);
  EXPECT_EQ(s.scheduler_algorithm, SchedulerAlgorithm::Fsrs6);
  EXPECT_FALSE(s.learning_step_index);
}

// The worked history of key "card:1". Expected memory values are exact doubles from an independent evaluation
// of the same formulas in the same order with the C library's exp and pow.
TEST(NextCardSchedule, WorkedHistoryOfCardOneIsExact) {
  struct Step {
    Answer answer;
    MemoryState state;
    std::int64_t due;
    double stability;
    double difficulty;
    std::uint32_t elapsed_days;
    std::uint32_t scheduled_days;
    std::optional<std::uint32_t> step;
    std::uint32_t lapses;
  };
  // The gaps are 600 seconds, 3 days (1700259800 - 1700000600 = 259200 seconds) and 10 days. The
  // second answer falls on the same day, so stability stays at 2.3065 and rounds to 2 days. The
  // third raises it to about 13.84, which rounds to 14 and is moved to 13 by the fuzz. The lapse
  // cuts it to about 1.67 and puts the card on a 600 second step.
  const Step steps[] = {
      {{Good, 1700000000},
       MemoryState::Learning,
       1700000600,
       0x1.273b645a1cac1p+1,
       0x1.0f1e07e95319ap+1,
       0,
       0,
       1,
       0},
      {{Good, 1700000600},
       MemoryState::Review,
       1700000600 + 2 * kDay,
       0x1.273b645a1cac1p+1,
       0x1.0e3c44a0c621ap+1,
       0,
       2,
       std::nullopt,
       0},
      {{Good, 1700259800},
       MemoryState::Review,
       1700259800 + 13 * kDay,
       0x1.babf33ced8286p+3,
       0x1.0d5abb23d0db1p+1,
       3,
       13,
       std::nullopt,
       0},
      {{Again, 1701123800},
       MemoryState::Relearning,
       1701123800 + 600,
       0x1.aab9509d00195p+0,
       0x1.d8f55d01f04afp+2,
       10,
       0,
       0,
       1},
  };
  CardSchedule schedule = initial_card_schedule("card:1");
  std::uint32_t repetitions = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.answer.at);
    schedule = answer(schedule, step.answer.feedback, step.answer.at);
    ++repetitions;
    EXPECT_EQ(schedule.memory_state, step.state);
    EXPECT_EQ(schedule.due_at_unix_seconds, step.due);
    EXPECT_EQ(schedule.interval_seconds, step.due - step.answer.at);
    // Compared without a tolerance: reordering the terms of a formula can change the last bit, and
    // that bit is carried into the next answer's input.
    EXPECT_EQ(schedule.stability_days, step.stability);
    EXPECT_EQ(schedule.difficulty, step.difficulty);
    EXPECT_EQ(schedule.elapsed_days, step.elapsed_days);
    EXPECT_EQ(schedule.scheduled_days, step.scheduled_days);
    EXPECT_EQ(schedule.learning_step_index, step.step);
    EXPECT_EQ(schedule.lapses, step.lapses);
    EXPECT_EQ(schedule.repetitions, repetitions);
    EXPECT_EQ(schedule.last_reviewed_at_unix_seconds, step.answer.at);
    EXPECT_EQ(schedule.last_recall_feedback, step.answer.feedback);
    EXPECT_EQ(schedule.datum_key, "card:1");
  }
  // These tie the hexadecimal literals of the table to readable decimals; they check the table
  // itself and not the scheduler.
  EXPECT_NEAR(steps[0].difficulty, 2.11810, 1e-5);
  EXPECT_NEAR(steps[2].stability, 13.8358, 1e-4);
  EXPECT_NEAR(steps[3].stability, 1.66689, 1e-5);
}

// Takes apart the third answer of the worked history: a rounded interval of 14 after 3 elapsed
// days. The hash takes the repetition count from before the answer, hence 2 and not 3.
TEST(IntervalFuzz, PiecesOfTheWorkedExample) {
  const FuzzRange range = fuzz_range(14, 3, 36500);
  EXPECT_EQ(range.lower, 12);
  EXPECT_EQ(range.upper, 16);
  const std::uint64_t hash = fuzz_hash("card:1", 1700259800, 2, Good, 14);
  EXPECT_EQ(hash, 0xa713312de71067dbULL);
  EXPECT_EQ(fuzz_draw(hash), 0x8b42b6054229be84ULL);
  // Both bounds are inclusive, so 12 to 16 holds 16 - 12 + 1 = 5 days. The draw modulo 5 is 1,
  // which gives the 13 days of the worked history.
  EXPECT_EQ(12 + fuzz_draw(hash) % 5, 13u);
}

TEST(IntervalFuzz, RangeFollowsIntervalElapsedDaysAndMaximum) {
  struct Case {
    std::uint32_t interval, elapsed, maximum;
    std::int64_t lower, upper;
  };
  // The delta is 1, plus 0.15 for each day between 2.5 and 7, 0.1 for each day from 7 to 20 and
  // 0.05 for each day beyond. For 21 days that is 1 + 0.675 + 1.3 + 0.05 = 3.025, so 17.975 and
  // 24.025 round to 18 and 24.
  const Case cases[] = {
      {3, 0, 36500, 2, 4},                     // delta 1.075
      {7, 0, 36500, 5, 9},                     // delta 1.675
      {8, 0, 36500, 6, 10},                    // delta 1.775
      {21, 0, 36500, 18, 24},                  // delta 3.025
      {100, 0, 36500, 93, 107},                // delta 6.975
      {14, 30, 36500, 31, 31},                 // never before the day after a late answer
      {36500, 0, 36500, 34673, 36500},         // capped at the maximum
      {10, 4294967295u, 36500, 36500, 36500},  // elapsed + 1 saturates instead of wrapping to 0
  };
  for (const Case& c : cases) {
    const FuzzRange range = fuzz_range(c.interval, c.elapsed, c.maximum);
    EXPECT_EQ(range.lower, c.lower) << c.interval << " " << c.elapsed;
    EXPECT_EQ(range.upper, c.upper) << c.interval << " " << c.elapsed;
  }
}

TEST(NextCardSchedule, FirstAnswerOfANewCard) {
  struct Case {
    RecallFeedback feedback;
    MemoryState state;
    std::int64_t interval;
    std::optional<std::uint32_t> step;
    double stability;
  };
  // Hard on the first step waits 330 seconds, halfway between the 60 and 600 second steps, and
  // stays on step 0. Easy skips the steps, and its stability of 8.2956 rounds to 8 days.
  const Case cases[] = {
      {Again, MemoryState::Learning, 60, 0, 0.212},
      {Hard, MemoryState::Learning, 330, 0, 1.2931},
      {Good, MemoryState::Learning, 600, 1, 2.3065},
      {Easy, MemoryState::Review, 8 * kDay, std::nullopt, 8.2956},
  };
  for (const Case& c : cases) {
    const CardSchedule s = answer(initial_card_schedule("card:1"), c.feedback, 1000);
    SCOPED_TRACE(static_cast<int>(c.feedback));
    EXPECT_EQ(s.memory_state, c.state);
    EXPECT_EQ(s.interval_seconds, c.interval);
    EXPECT_EQ(s.due_at_unix_seconds, 1000 + c.interval);
    EXPECT_EQ(s.learning_step_index, c.step);
    EXPECT_EQ(s.stability_days, c.stability);
    EXPECT_EQ(s.scheduled_days, c.state == MemoryState::Review ? 8u : 0u);
    EXPECT_EQ(s.lapses, 0u);
  }
}

// Every row of the transition table, answered on the same day as the previous answer. With stability 20 and a
// same-day answer, graduation gives 20 days for Good and Easy; Hard and Again shrink it below that.
TEST(NextCardSchedule, TransitionTable) {
  struct Case {
    MemoryState from;
    std::optional<std::uint32_t> step;
    RecallFeedback feedback;
    MemoryState to;
    std::int64_t interval;  // -1: a graduation, checked against scheduled_days
    std::optional<std::uint32_t> next_step;
    std::uint32_t lapses;
  };
  using enum MemoryState;
  // Lapses start at 2 and rise to 3 only for Again in Review; failing once more while relearning
  // is not a new lapse. Learning has two steps and relearning one, so an index past the end, such
  // as Learning 2 or Relearning 1, graduates even on Hard but goes back to step 0 on Again. A
  // Learning card without an index is treated as being on step 0. Hard on the single relearning
  // step waits 900 seconds, one and a half times its 600.
  const Case cases[] = {
      {Learning, 0, Again, Learning, 60, 0, 2},
      {Learning, 0, Hard, Learning, 330, 0, 2},
      {Learning, 0, Good, Learning, 600, 1, 2},
      {Learning, 0, Easy, Review, -1, std::nullopt, 2},
      {Learning, 1, Again, Learning, 60, 0, 2},
      {Learning, 1, Hard, Learning, 600, 1, 2},
      {Learning, 1, Good, Review, -1, std::nullopt, 2},
      {Learning, 1, Easy, Review, -1, std::nullopt, 2},
      {Learning, 2, Again, Learning, 60, 0, 2},
      {Learning, 2, Hard, Review, -1, std::nullopt, 2},
      {Learning, 5, Good, Review, -1, std::nullopt, 2},
      {Learning, std::nullopt, Good, Learning, 600, 1, 2},
      {Review, std::nullopt, Again, Relearning, 600, 0, 3},
      {Review, std::nullopt, Hard, Review, -1, std::nullopt, 2},
      {Review, std::nullopt, Good, Review, -1, std::nullopt, 2},
      {Review, std::nullopt, Easy, Review, -1, std::nullopt, 2},
      {Relearning, 0, Again, Relearning, 600, 0, 2},
      {Relearning, 0, Hard, Relearning, 900, 0, 2},
      {Relearning, 0, Good, Review, -1, std::nullopt, 2},
      {Relearning, 0, Easy, Review, -1, std::nullopt, 2},
      {Relearning, 1, Again, Relearning, 600, 0, 2},
      {Relearning, 1, Hard, Review, -1, std::nullopt, 2},
      {Relearning, 1, Good, Review, -1, std::nullopt, 2},
  };
  constexpr std::int64_t kNow = 1'800'000'000;
  for (const Case& c : cases) {
    // An empty step shows as 99 in the failure message, an index no row uses.
    SCOPED_TRACE(std::string(memory_state_word(c.from)) + " step " + std::to_string(c.step.value_or(99)) +
                 " grade " + std::to_string(static_cast<int>(c.feedback)));
    const CardSchedule s = answer(schedule_in(c.from, c.step, kNow - 100), c.feedback, kNow);
    EXPECT_EQ(s.memory_state, c.to);
    EXPECT_EQ(s.learning_step_index, c.next_step);
    EXPECT_EQ(s.lapses, c.lapses);
    EXPECT_EQ(s.repetitions, 5u);
    EXPECT_EQ(s.due_at_unix_seconds, kNow + s.interval_seconds);
    if (c.interval >= 0) {
      EXPECT_EQ(s.interval_seconds, c.interval);
      EXPECT_EQ(s.scheduled_days, 0u);
    } else {
      // The table gives no exact days here because the Review rows are fuzzed. What must hold is
      // at least one day, and an interval that is a whole number of days matching scheduled_days.
      EXPECT_GE(s.scheduled_days, 1u);
      EXPECT_EQ(s.interval_seconds, s.scheduled_days * kDay);
    }
  }
}

TEST(NextCardSchedule, GraduationIsNotFuzzedButReviewAnswersAre) {
  // Relearning graduation with stability 20 on the same day: exactly 20 days, whatever the key.
  for (const char* key : {"card:1", "card:2", "card:3", "card:4", "card:5"}) {
    CardSchedule relearning = schedule_in(MemoryState::Relearning, 0, 1000);
    relearning.datum_key = key;
    EXPECT_EQ(answer(relearning, Good, 1000).scheduled_days, 20u) << key;
  }
  // The same Review answer for several keys lands on more than one day within the fuzz range.
  std::vector<std::uint32_t> days;
  for (const char* key : {"card:1", "card:2", "card:3", "card:4", "card:5", "card:6"}) {
    CardSchedule review = schedule_in(MemoryState::Review, std::nullopt, 1000);
    review.datum_key = key;
    const std::uint32_t d = answer(review, Good, 1000).scheduled_days;
    // For 20 days the delta is 1 + 0.675 + 1.3 = 2.975, so 17.025 and 22.975 round to the bounds
    // 17 and 23.
    EXPECT_GE(d, 17u);
    EXPECT_LE(d, 23u);
    days.push_back(d);
  }
  // The count of the first value equals the size only if all six keys got the same day, so one
  // differing key is enough.
  EXPECT_NE(std::count(days.begin(), days.end(), days.front()), static_cast<long>(days.size()));
}

TEST(NextCardSchedule, AnswerBeforeThePreviousOneCountsAsSameDay) {
  const CardSchedule previous = schedule_in(MemoryState::Review, std::nullopt, 10 * kDay);
  // Day 3 lies before the previous review on day 10. The gap is held at 0 instead of going
  // negative or wrapping in the unsigned elapsed_days. Intervals are left out of the comparison
  // because the answer time enters the fuzz hash and may move them.
  const CardSchedule earlier = answer(previous, Hard, 3 * kDay);
  const CardSchedule same_time = answer(previous, Hard, 10 * kDay);
  EXPECT_EQ(earlier.elapsed_days, 0u);
  EXPECT_EQ(earlier.stability_days, same_time.stability_days);
  EXPECT_EQ(earlier.difficulty, same_time.difficulty);
  // The recorded time follows the answer even when that moves it backwards.
  EXPECT_EQ(earlier.last_reviewed_at_unix_seconds, 3 * kDay);
}

TEST(NextCardSchedule, ReviewWithoutStabilityIsAFirstMemoryOnTheReviewRow) {
  CardSchedule previous = schedule_in(MemoryState::Review, std::nullopt, 0);
  // Zero stability means there is no memory to update, so the first-answer values apply, 2.3065
  // for Good and 0.212 for Again, whatever the 4 repetitions and 5 elapsed days say. The state
  // still follows the Review row: Again counts a lapse and leads to Relearning, not Learning.
  previous.stability_days = 0.0;
  previous.difficulty = 0.0;
  const CardSchedule good = answer(previous, Good, 5 * kDay);
  EXPECT_EQ(good.stability_days, 2.3065);
  EXPECT_NEAR(good.difficulty, 2.11810, 1e-5);
  EXPECT_EQ(good.memory_state, MemoryState::Review);
  EXPECT_EQ(good.scheduled_days, 2u);  // I = 2 is below the fuzz threshold

  const CardSchedule again = answer(previous, Again, 5 * kDay);
  EXPECT_EQ(again.memory_state, MemoryState::Relearning);
  EXPECT_EQ(again.stability_days, 0.212);
  EXPECT_EQ(again.lapses, 3u);
}

TEST(NextCardSchedule, LimitsHoldOverLongAndExtremeHistories) {
  // A card answered Easy at ever longer gaps runs into the maximum interval.
  CardSchedule s = initial_card_schedule("card:9");
  std::int64_t now = 0;
  // Answering exactly when due makes each gap as long as the interval before it, and 40 rounds are
  // enough to reach the cap.
  for (int i = 0; i < 40; ++i) {
    s = answer(s, Easy, now);
    now += s.interval_seconds;
  }
  EXPECT_EQ(s.scheduled_days, 36500u);
  EXPECT_EQ(s.stability_days, 36500.0);
  EXPECT_GE(s.difficulty, 1.0);

  // Out-of-range stored memory is pulled back into range before use.
  CardSchedule wild = schedule_in(MemoryState::Review, std::nullopt, 0);
  wild.stability_days = 1e9;
  wild.difficulty = 50.0;
  const CardSchedule after = answer(wild, Easy, 400 * kDay);
  EXPECT_LE(after.stability_days, 36500.0);
  EXPECT_LE(after.difficulty, 10.0);
  EXPECT_LE(after.interval_seconds, 36500 * kDay);

  // A long mixed history keeps every value within its bounds and the step index with the learning states.
  const RecallFeedback grades[] = {Again, Hard, Good, Easy, Good, Again, Again, Good, Hard, Easy, Good};
  s = initial_card_schedule("card:10");
  now = 1'600'000'000;
  // Grades repeat every 11 answers and lateness cycles through 0, 1 and 2 days, so a pairing comes
  // back only after 33 rounds. The checks are ASSERTs because every later schedule is built on the
  // one that failed.
  for (int i = 0; i < 500; ++i) {
    s = answer(s, grades[i % 11], now);
    ASSERT_GE(s.stability_days, 0.001);
    ASSERT_LE(s.stability_days, 36500.0);
    ASSERT_GE(s.difficulty, 1.0);
    ASSERT_LE(s.difficulty, 10.0);
    ASSERT_LE(s.scheduled_days, 36500u);
    const bool stepping =
        s.memory_state == MemoryState::Learning || s.memory_state == MemoryState::Relearning;
    // Holds in both directions: a stepping card must have an index, and a card that graduates must
    // drop it.
    ASSERT_EQ(s.learning_step_index.has_value(), stepping);
    now += s.interval_seconds + (i % 3) * kDay;
  }
}

TEST(NextCardSchedule, SameHistorySameScheduleAndTheKeyOrTimeMatters) {
  const std::vector<Answer> history = {{Good, 1000},      {Good, 1600},      {Good, 4 * kDay},
                                       {Good, 30 * kDay}, {Hard, 90 * kDay}, {Easy, 200 * kDay}};
  EXPECT_EQ(replay("card:1", history), replay("card:1", history));

  int differing = 0;
  for (int k = 2; k < 12; ++k) {
    const CardSchedule other = replay("card:" + std::to_string(k), history);
    // Adds 1 for a key whose due time differs. Two keys can land on the same day by chance, so one
    // difference among the ten is all the test asks for.
    differing += other.due_at_unix_seconds != replay("card:1", history).due_at_unix_seconds;
  }
  EXPECT_GT(differing, 0);

  std::vector<Answer> shifted = history;
  int differing_times = 0;
  for (int shift = 1; shift < 10; ++shift) {
    // A shift of 1 to 9 seconds leaves the gap at 110 whole days, so only the fuzz hash changes.
    // The comparison uses scheduled_days because the due time would differ by the shift alone.
    shifted.back().at = history.back().at + shift;
    differing_times += replay("card:1", shifted).scheduled_days != replay("card:1", history).scheduled_days;
  }
  EXPECT_GT(differing_times, 0);
}

TEST(NextCardSchedule, PreviousAlgorithmPlaysNoPart) {
  CardSchedule legacy = schedule_in(MemoryState::Review, std::nullopt, 0);
  legacy.scheduler_algorithm = SchedulerAlgorithm::LegacyFsrsLikeV1;
  const CardSchedule next = answer(legacy, Good, 12 * kDay);
  EXPECT_EQ(next.scheduler_algorithm, SchedulerAlgorithm::Fsrs6);
  // Now the inputs differ in nothing but the label, and comparing whole schedules shows that it
  // affects neither memory nor interval.
  legacy.scheduler_algorithm = SchedulerAlgorithm::Fsrs6;
  EXPECT_EQ(answer(legacy, Good, 12 * kDay), next);
}

TEST(StoredWords, RoundTripAndExactMatching) {
  for (MemoryState state :
       {MemoryState::New, MemoryState::Learning, MemoryState::Review, MemoryState::Relearning}) {
    EXPECT_EQ(parse_memory_state(memory_state_word(state)), state);
  }
  EXPECT_EQ(memory_state_word(MemoryState::Relearning), "relearning");
  EXPECT_EQ(scheduler_algorithm_word(SchedulerAlgorithm::LegacyFsrsLikeV1), "legacy_fsrs_like_v1");
  EXPECT_EQ(scheduler_algorithm_word(SchedulerAlgorithm::Fsrs6), "fsrs6");
  // Matching is exact: a capital, a trailing space or empty text is refused, not folded or trimmed
  // into a state.
  for (const char* word : {"Review", "review ", "", "mature"}) EXPECT_FALSE(parse_memory_state(word)) << word;
  EXPECT_FALSE(parse_scheduler_algorithm("FSRS6"));
  EXPECT_EQ(recall_feedback_from_value(4), Easy);
  // Grades run from 1 to 4, so 0 is refused here, while for a prompt guess 0 is a value of its
  // own. The two ranges must not be swapped.
  EXPECT_FALSE(recall_feedback_from_value(0));
  EXPECT_FALSE(recall_feedback_from_value(5));
  EXPECT_EQ(prompt_guess_from_value(0), PromptGuess::NotAnswered);
  EXPECT_EQ(prompt_guess_from_value(4), PromptGuess::CertainlyKnow);
  EXPECT_FALSE(prompt_guess_from_value(5));
}

// A row that decodes as it stands, so a refusal in a test comes from the fields that test has
// changed.
CardScheduleRow valid_row() {
  CardScheduleRow row;
  row.datum_key = "card:3:reverse";
  row.memory_state = "relearning";
  row.due_at_unix_seconds = 1700000600;
  row.stability_days = 1.5;
  row.difficulty = 6.25;
  row.elapsed_days = 10;
  row.scheduled_days = 0;
  row.interval_seconds = 600;
  row.repetitions = 7;
  row.lapses = 2;
  row.last_reviewed_at_unix_seconds = 1700000000;
  row.last_recall_feedback = 1;
  row.scheduler_algorithm = "legacy_fsrs_like_v1";
  row.learning_step_index = 0;
  return row;
}

TEST(DecodeCardScheduleRow, DecodesEveryColumn) {
  const auto decoded = decode_card_schedule_row(valid_row());
  ASSERT_TRUE(decoded) << review_store_error_text(decoded.error());
  // scheduled_days is not set below, so its default has to equal the row's 0 for the comparison to
  // hold.
  CardSchedule expected;
  expected.datum_key = "card:3:reverse";
  expected.memory_state = MemoryState::Relearning;
  expected.due_at_unix_seconds = 1700000600;
  expected.stability_days = 1.5;
  expected.difficulty = 6.25;
  expected.elapsed_days = 10;
  expected.interval_seconds = 600;
  expected.repetitions = 7;
  expected.lapses = 2;
  expected.last_reviewed_at_unix_seconds = 1700000000;
  expected.last_recall_feedback = Again;
  expected.scheduler_algorithm = SchedulerAlgorithm::LegacyFsrsLikeV1;
  expected.learning_step_index = 0;
  EXPECT_EQ(*decoded, expected);

  // A row may lack its grade, review time and step. It still decodes, and the missing grade and
  // step stay empty instead of becoming 0.
  CardScheduleRow no_grade = valid_row();
  no_grade.memory_state = "new";
  no_grade.last_recall_feedback.reset();
  no_grade.last_reviewed_at_unix_seconds.reset();
  no_grade.learning_step_index.reset();
  const auto fresh = decode_card_schedule_row(no_grade);
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->last_recall_feedback);
  EXPECT_FALSE(fresh->learning_step_index);
}

TEST(DecodeCardScheduleRow, RefusesBadWordsAndGradesInOrder) {
  struct Case {
    const char* name;
    const char* state;
    std::optional<std::uint8_t> grade;
    const char* algorithm;
    const char* text;
  };
  // Columns are checked in the order state, grade, algorithm, and the first bad one is reported:
  // the second row is wrong in all three and names the state. The last row has no grade, which is
  // allowed, so the check gets as far as the algorithm.
  const Case cases[] = {
      {"capital state", "Review", 3, "fsrs6", "invalid stored memory state: Review"},
      {"state before grade", "mature", 0, "sm2", "invalid stored memory state: mature"},
      {"grade 0", "review", 0, "fsrs6",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 0"},
      {"grade before algorithm", "review", 9, "sm2",
       "invalid stored recall feedback: rating value must be between 1 and 4, got 9"},
      {"algorithm", "review", std::nullopt, "Fsrs6", "invalid stored scheduler algorithm: Fsrs6"},
  };
  for (const Case& c : cases) {
    CardScheduleRow row = valid_row();
    row.memory_state = c.state;
    row.last_recall_feedback = c.grade;
    row.scheduler_algorithm = c.algorithm;
    const auto decoded = decode_card_schedule_row(row);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(review_store_error_text(decoded.error()), c.text) << c.name;
  }
}

}  // namespace
}  // namespace brelin
