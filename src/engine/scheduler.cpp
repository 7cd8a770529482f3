/*
 * Turns one answer on a card into its next schedule. The whole days since the last review and the
 * grade go through the memory formulas, which give a new stability and difficulty; the stability
 * then gives an interval in days. The card's state and learning step decide whether that interval
 * is used or a short step of seconds replaces it. Successful answers in Review also have their
 * interval shifted by a draw hashed from the answer itself, so no generator state is kept between
 * calls. The remaining functions translate stored words and integers to enums and back.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numbers.h"

namespace brelin {
namespace {

// Stability is a divisor and the base of negative powers below, so it has to stay above zero.
constexpr double kMinimumStability = 0.001;
constexpr double kMaximumStability = 36500.0;
constexpr double kMinimumDifficulty = 1.0;
constexpr double kMaximumDifficulty = 10.0;
constexpr std::uint64_t kFuzzHashOffset = 0x1b4ae1b642c6e745ULL;
constexpr std::uint64_t kFnv1a64Prime = 1099511628211ULL;

// fmax/fmin agree with max/min on numbers and turn a NaN read from a damaged row into the lower bound.
double limit(double value, double lower, double upper) { return std::fmin(std::fmax(value, lower), upper); }

// Counts full periods of 86400 seconds, not calendar days: a gap of 172799 seconds gives 1. A
// missing review time or a clock that went backwards gives 0, which sends next_memory to the
// same-day formula.
std::uint32_t elapsed_days_since(const CardSchedule& previous, std::int64_t now) {
  if (!previous.last_reviewed_at_unix_seconds) return 0;
  const std::int64_t days = saturating_sub_i64(now, *previous.last_reviewed_at_unix_seconds) / kSecondsPerDay;
  return static_cast<std::uint32_t>(std::max<std::int64_t>(days, 0));
}

struct Memory {
  double stability = 0.0;
  double difficulty = 0.0;
};

using Weights = std::array<double, 21>;

// The grade must be 1 to 4, since it indexes w[0] to w[3] for the stability. With the default
// weights Again gives difficulty 6.4133 and Good about 2.12; Easy comes out near -4.77 and is
// raised to 1.
Memory first_memory(const Weights& w, int grade) {
  return {limit(w[grade - 1], kMinimumStability, kMaximumStability),
          limit(w[4] - std::exp((grade - 1) * w[5]) + 1, kMinimumDifficulty, kMaximumDifficulty)};
}

// The first argument of the min is a ceiling that keeps a lapse from raising stability. With the
// default weights it is s / 1.051, so at least about 5% is lost however low r was.
double stability_after_forgetting(const Weights& w, double s, double d, double r) {
  return std::min(s / std::exp(w[17] * w[18]),
                  std::exp((1 - r) * w[14]) * ((std::pow(s + 1, w[13]) - 1) * (std::pow(d, -w[12]) * w[11])));
}

// Multiplies s by 1 plus a gain. The gain is 0 at r = 1 and grows as recall gets less likely; it
// shrinks with higher difficulty through 11 - d and with higher stability. Hard and Easy scale
// only the gain, so with the default weights Hard still does not lower stability.
double stability_after_recall(const Weights& w, double s, double d, double r, int grade) {
  const double hard = grade == 2 ? w[15] : 1.0;
  const double easy = grade == 4 ? w[16] : 1.0;
  return (hard * ((std::exp((1 - r) * w[10]) - 1) * (std::pow(s, -w[9]) * ((11 - d) * std::exp(w[8])))) *
              easy +
          1) *
         s;
}

double stability_same_day(const Weights& w, double s, int grade) {
  double k = std::pow(s, -w[19]) * std::exp((w[18] + (grade - 3)) * w[17]);
  // Good and Easy may not reduce stability. For s = 10 and the default weights, Good gives k of
  // about 0.90, raised to 1, while Hard keeps its 0.52 and drops s to about 5.2.
  if (grade >= 3) k = std::max(k, 1.0);
  return s * k;
}

// Good leaves the difficulty in place, lower grades raise it and Easy lowers it. The factor (10 -
// d) / 9 shrinks the move as d nears 10. The result is then blended with the starting value for
// Easy by w[7]. With the default weights, d = 5 and Again moves to about 8.35 and ends near 8.34.
double next_difficulty(const Weights& w, double d, int grade) {
  // Left unlimited on purpose of the blend: with the default weights this is about -4.77, not the
  // 1 that first_memory would store.
  const double initial_easy = w[4] - std::exp(w[5] * 3) + 1;
  const double moved = ((10 - d) * ((grade - 3) * w[6])) / -9 + d;
  return limit((1 - w[7]) * moved + initial_easy * w[7], kMinimumDifficulty, kMaximumDifficulty);
}

Memory next_memory(const Weights& w, const CardSchedule& previous, int grade, std::uint32_t elapsed_days) {
  // A card past New but without positive stability has nothing to build on, and is graded as if it
  // were new.
  if (previous.memory_state == MemoryState::New || previous.stability_days <= 0)
    return first_memory(w, grade);
  // Decoding a row does not check these two values, so they are brought into range before any
  // power or division uses them.
  const double d = limit(previous.difficulty, kMinimumDifficulty, kMaximumDifficulty);
  const double s = limit(previous.stability_days, kMinimumStability, kMaximumStability);
  double stability = 0.0;
  if (elapsed_days > 0) {
    const double r = fsrs_retrievability(w, elapsed_days, s);
    stability =
        grade == 1 ? stability_after_forgetting(w, s, d, r) : stability_after_recall(w, s, d, r, grade);
  } else {
    stability = stability_same_day(w, s, grade);
  }
  return {limit(stability, kMinimumStability, kMaximumStability), next_difficulty(w, d, grade)};
}

// Solves the forgetting curve of fsrs_retrievability for the day on which recall falls to the
// desired retention. At a retention of 0.9 the two factors cancel and the interval is the rounded
// stability: 8.2956 gives 8 days. A higher retention shortens it. The maximum is applied last, so
// it wins over the minimum of one day.
std::uint32_t review_interval_days(const SchedulerConfig& config, double stability) {
  const Weights& w = config.weights;
  const double days = std::round((std::pow(config.desired_retention, -1 / w[20]) - 1) *
                                 (stability / (std::pow(0.9, -1 / w[20]) - 1)));
  return static_cast<std::uint32_t>(
      std::min(std::max(days, 1.0), static_cast<double>(config.maximum_interval_days)));
}

// Where an answer leads: the row of the transition table.
struct Transition {
  MemoryState state = MemoryState::Learning;
  std::int64_t interval_seconds = 0;
  // Zero for learning steps, whose wait is held only in interval_seconds.
  std::uint32_t scheduled_days = 0;
  std::optional<std::uint32_t> learning_step_index;
};

Transition learning_step(MemoryState state, std::int64_t seconds, std::uint32_t index) {
  return {state, seconds, 0, index};
}

// The days are widened before multiplying, because 50000 days are already 4320000000 seconds, more
// than 32 bits hold. The empty step index marks the card as out of the learning steps.
Transition review_after(std::uint32_t days) {
  return {MemoryState::Review, static_cast<std::int64_t>(days) * kSecondsPerDay, days, std::nullopt};
}

// Again restarts at step 0. With the default steps of 60 and 600 seconds, Hard at step 0 waits the
// midpoint, 330 seconds, and Good moves on to step 1 for 600. Easy at either step and Good at step
// 1 return nothing, as does a step index above 1 with any grade but Again; the caller reads that
// as graduation.
std::optional<Transition> learning_transition(const SchedulerConfig& config, RecallFeedback feedback,
                                              std::uint32_t step) {
  const std::int64_t first = config.learning_steps_seconds[0];
  const std::int64_t second = config.learning_steps_seconds[1];
  if (feedback == RecallFeedback::Again) return learning_step(MemoryState::Learning, first, 0);
  if (step == 0 && feedback == RecallFeedback::Hard)
    return learning_step(MemoryState::Learning, (first + second) / 2, 0);
  if (step == 0 && feedback == RecallFeedback::Good) return learning_step(MemoryState::Learning, second, 1);
  if (step == 1 && feedback == RecallFeedback::Hard) return learning_step(MemoryState::Learning, second, 1);
  return std::nullopt;  // graduates
}

// There is a single step: Hard at step 0 stretches it by half, 600 to 900 seconds by default, and
// Good or Easy sends the card back to Review.
std::optional<Transition> relearning_transition(const SchedulerConfig& config, RecallFeedback feedback,
                                                std::uint32_t step) {
  const std::int64_t relearn = config.relearning_step_seconds;
  if (feedback == RecallFeedback::Again) return learning_step(MemoryState::Relearning, relearn, 0);
  if (step == 0 && feedback == RecallFeedback::Hard)
    return learning_step(MemoryState::Relearning, relearn + relearn / 2, 0);
  return std::nullopt;  // graduates
}

std::uint32_t fuzzed_interval_days(const SchedulerConfig& config, const CardSchedule& previous,
                                   RecallFeedback feedback, std::int64_t now, std::uint32_t interval_days,
                                   std::uint32_t elapsed_days) {
  // One or two days are too short to move, since fuzz_range does not go below 2.
  if (!config.enable_fuzz || interval_days < 3) return interval_days;
  const FuzzRange range = fuzz_range(interval_days, elapsed_days, config.maximum_interval_days);
  if (range.upper <= range.lower) return static_cast<std::uint32_t>(range.lower);
  const std::uint64_t draw =
      fuzz_draw(fuzz_hash(previous.datum_key, now, previous.repetitions, feedback, interval_days));
  // Both ends are possible results, hence the + 1: a range of 9 to 12 has width 4, and a draw
  // leaving remainder 3 gives 12.
  const auto width = static_cast<std::uint64_t>(range.upper - range.lower + 1);
  return static_cast<std::uint32_t>(range.lower + static_cast<std::int64_t>(draw % width));
}

std::uint64_t fnv1a_step(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * kFnv1a64Prime; }

// Takes the bytes by shifting, lowest first, so the hash does not depend on the machine's byte
// order. The type sets how many bytes go in; widening an argument would change the hash and with
// it the fuzzed intervals.
template <class Unsigned>
std::uint64_t fnv1a_little_endian(std::uint64_t hash, Unsigned value) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
    hash = fnv1a_step(hash, static_cast<std::uint8_t>(value >> (8 * i)));
  return hash;
}

}  // namespace

// The factor 0.9^(-1/w20) - 1 is what pins the curve to 0.9 at elapsed_days == stability; at 0
// days the result is 1. The stability must be positive, which next_memory ensures by limiting it
// first.
double fsrs_retrievability(const std::array<double, 21>& w, double elapsed_days, double stability) {
  return std::pow((std::pow(0.9, -1 / w[20]) - 1) * elapsed_days / stability + 1, -w[20]);
}

std::optional<RecallFeedback> recall_feedback_from_value(std::uint8_t value) {
  if (value < 1 || value > 4) return std::nullopt;
  return static_cast<RecallFeedback>(value);
}

std::optional<PromptGuess> prompt_guess_from_value(std::uint8_t value) {
  if (value > 4) return std::nullopt;
  return static_cast<PromptGuess>(value);
}

std::string_view memory_state_word(MemoryState state) {
  switch (state) {
    case MemoryState::New:
      return "new";
    case MemoryState::Learning:
      return "learning";
    case MemoryState::Review:
      return "review";
    case MemoryState::Relearning:
      return "relearning";
  }
  // Reached only for a value that is none of the enumerators. With no default label above,
  // compilers can warn when a new state lacks a word.
  return "new";
}

std::optional<MemoryState> parse_memory_state(std::string_view word) {
  // Compares against memory_state_word so that each spelling exists once. A new state must be
  // added to this list as well, or its stored word will not parse.
  for (MemoryState state :
       {MemoryState::New, MemoryState::Learning, MemoryState::Review, MemoryState::Relearning}) {
    if (word == memory_state_word(state)) return state;
  }
  return std::nullopt;
}

std::string_view scheduler_algorithm_word(SchedulerAlgorithm algorithm) {
  // Everything but the legacy value maps to "fsrs6", so a third algorithm needs its own case here.
  return algorithm == SchedulerAlgorithm::LegacyFsrsLikeV1 ? "legacy_fsrs_like_v1" : "fsrs6";
}

std::optional<SchedulerAlgorithm> parse_scheduler_algorithm(std::string_view word) {
  for (SchedulerAlgorithm algorithm : {SchedulerAlgorithm::LegacyFsrsLikeV1, SchedulerAlgorithm::Fsrs6}) {
    if (word == scheduler_algorithm_word(algorithm)) return algorithm;
  }
  return std::nullopt;
}

CardSchedule initial_card_schedule(std::string datum_key) {
  CardSchedule schedule;
  schedule.datum_key = std::move(datum_key);
  return schedule;
}

CardSchedule next_card_schedule(const SchedulerConfig& config, const CardSchedule& previous,
                                RecallFeedback feedback, std::int64_t now) {
  const int grade = recall_feedback_value(feedback);
  const std::uint32_t elapsed_days = elapsed_days_since(previous, now);
  const Memory memory = next_memory(config.weights, previous, grade, elapsed_days);
  // Computed before the fuzz and for every answer, though an answer that leads to a learning step
  // does not use it.
  const std::uint32_t interval_days = review_interval_days(config, memory.stability);
  const std::uint32_t step = previous.learning_step_index.value_or(0);

  std::optional<Transition> transition;
  std::uint32_t lapses = previous.lapses;
  switch (previous.memory_state) {
    case MemoryState::New:
    case MemoryState::Learning:
      transition = learning_transition(config, feedback, step);
      break;
    case MemoryState::Relearning:
      transition = relearning_transition(config, feedback, step);
      break;
    case MemoryState::Review:
      if (feedback == RecallFeedback::Again) {
        transition = learning_step(MemoryState::Relearning, config.relearning_step_seconds, 0);
        // Only forgetting a card in Review counts as a lapse; a further Again while relearning
        // does not.
        ++lapses;
      } else {
        transition =
            review_after(fuzzed_interval_days(config, previous, feedback, now, interval_days, elapsed_days));
      }
      break;
  }
  // An empty transition means the card graduates from its learning steps, and it does so with the
  // unfuzzed interval.
  const Transition result = transition.value_or(review_after(interval_days));

  CardSchedule next;
  next.datum_key = previous.datum_key;
  next.memory_state = result.state;
  next.due_at_unix_seconds = saturating_add_i64(now, result.interval_seconds);
  next.stability_days = memory.stability;
  next.difficulty = memory.difficulty;
  next.elapsed_days = elapsed_days;
  next.scheduled_days = result.scheduled_days;
  next.interval_seconds = result.interval_seconds;
  // Counts every answer, Again included. The fuzz hash takes the count from before this increment.
  next.repetitions = previous.repetitions + 1;
  next.lapses = lapses;
  // Stored even when it lies before the previous review, so the next elapsed time is measured from
  // this answer.
  next.last_reviewed_at_unix_seconds = now;
  next.last_recall_feedback = feedback;
  next.scheduler_algorithm = SchedulerAlgorithm::Fsrs6;
  next.learning_step_index = result.learning_step_index;
  return next;
}

Result<CardSchedule, ReviewStoreError> decode_card_schedule_row(CardScheduleRow row) {
  const std::optional<MemoryState> state = parse_memory_state(row.memory_state);
  if (!state) return fail(ReviewStoreError::InvalidMemoryState{std::move(row.memory_state)});
  std::optional<RecallFeedback> feedback;
  // A missing grade is valid and stays missing; only a present one outside the range is an error.
  if (row.last_recall_feedback) {
    feedback = recall_feedback_from_value(*row.last_recall_feedback);
    if (!feedback) return fail(ReviewStoreError::InvalidRecallFeedback{*row.last_recall_feedback});
  }
  const std::optional<SchedulerAlgorithm> algorithm = parse_scheduler_algorithm(row.scheduler_algorithm);
  if (!algorithm)
    return fail(ReviewStoreError::InvalidSchedulerAlgorithm{std::move(row.scheduler_algorithm)});

  CardSchedule schedule;
  schedule.datum_key = std::move(row.datum_key);
  schedule.memory_state = *state;
  schedule.due_at_unix_seconds = row.due_at_unix_seconds;
  schedule.stability_days = row.stability_days;
  schedule.difficulty = row.difficulty;
  schedule.elapsed_days = row.elapsed_days;
  schedule.scheduled_days = row.scheduled_days;
  schedule.interval_seconds = row.interval_seconds;
  schedule.repetitions = row.repetitions;
  schedule.lapses = row.lapses;
  schedule.last_reviewed_at_unix_seconds = row.last_reviewed_at_unix_seconds;
  schedule.last_recall_feedback = feedback;
  schedule.scheduler_algorithm = *algorithm;
  schedule.learning_step_index = row.learning_step_index;
  return schedule;
}

FuzzRange fuzz_range(std::uint32_t interval_days, std::uint32_t elapsed_days,
                     std::uint32_t maximum_interval_days) {
  const double interval = interval_days;
  // The half-width adds up by bands: 15% of the days from 2.5 to 7, 10% of those from 7 to 20 and
  // 5% beyond, on a base of 1. An interval of 30 gives 1 + 0.675 + 1.3 + 0.5 = 3.475, so 27 to 33
  // days before the other bounds apply.
  double delta = 1 + (std::min(interval, 7.0) - 2.5) * 0.15;
  if (interval_days >= 8) delta += (std::min(interval, 20.0) - 7) * 0.1;
  if (interval_days >= 21) delta += (interval - 20) * 0.05;

  const std::int64_t maximum = maximum_interval_days;
  const auto smallest = std::max(static_cast<std::int64_t>(std::round(interval - delta)), std::int64_t{2});
  constexpr std::int64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
  // The new interval should exceed the days just waited. The sum is made in 64 bits so that the
  // largest elapsed value cannot wrap to 0.
  const std::int64_t next_day = std::max<std::int64_t>(std::min(std::int64_t{elapsed_days} + 1, kU32Max), 2);
  const std::int64_t lower = std::min(maximum, std::max(smallest, std::min(maximum, next_day)));
  // Starting from lower keeps the range from turning inside out. For an interval of 10 after 20
  // elapsed days, lower is 21 while the rounded top is 12, so both ends become 21 and no draw is
  // made.
  const std::int64_t upper =
      std::min(maximum, std::max(lower, static_cast<std::int64_t>(std::round(interval + delta))));
  return {lower, upper};
}

std::uint64_t fuzz_hash(std::string_view datum_key, std::int64_t now, std::uint32_t previous_repetitions,
                        RecallFeedback feedback, std::uint32_t interval_days) {
  // Closes each field. Byte 0xFF does not occur in UTF-8, so the end of such a key cannot be
  // confused with its content. The order of fields and separators is part of the result: changing
  // it changes the fuzzed intervals.
  constexpr std::uint8_t kSeparator = 0xFF;
  std::uint64_t hash = kFuzzHashOffset;
  for (char c : datum_key) hash = fnv1a_step(hash, static_cast<std::uint8_t>(c));
  hash = fnv1a_step(hash, kSeparator);
  hash = fnv1a_little_endian(hash, static_cast<std::uint64_t>(now));
  hash = fnv1a_step(hash, kSeparator);
  hash = fnv1a_little_endian(hash, previous_repetitions);
  hash = fnv1a_step(hash, kSeparator);
  hash = fnv1a_step(hash, recall_feedback_value(feedback));
  hash = fnv1a_step(hash, kSeparator);
  hash = fnv1a_little_endian(hash, interval_days);
  return fnv1a_step(hash, kSeparator);
}

std::uint64_t fuzz_draw(std::uint64_t hash) {
  // The first output serves as the state for the second step, unlike a running SplitMix64
  // generator, which would add the gamma to the old state.
  const std::uint64_t first = splitmix64_output(hash);
  return splitmix64_output(first);
}

}  // namespace brelin
