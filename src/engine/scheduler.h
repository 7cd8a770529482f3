// The card scheduler: FSRS-6 memory model behind short learning steps, with reproducible interval fuzz.
//
// A card's schedule is a pure function of its review history: start from `initial_card_schedule(key)` and
// apply `next_card_schedule` to every answer in order. Everything here is pure, allocation aside, and safe to
// call from any thread. Arithmetic is plain IEEE double in a fixed order (the build forbids contraction and
// fast-math), so the same history gives the same schedule bit for bit on every build.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.h"
#include "engine/review_store_error.h"

namespace brelin {

// The grade given after the response is shown, stored as its integer.
enum class RecallFeedback : std::uint8_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// The confidence given before the response is shown, stored as its integer. The scheduler ignores it.
enum class PromptGuess : std::uint8_t {
  NotAnswered = 0,
  DontKnow = 1,
  ProbablyDontKnow = 2,
  ProbablyKnow = 3,
  CertainlyKnow = 4,
};

// Which grades count as recalled when a confidence guess is judged: Lenient counts every grade but Again,
// Strict only Good and Easy. The scheduler ignores it.
enum class CalibrationRecallRule : std::uint8_t { Lenient = 0, Strict = 1 };

enum class MemoryState : std::uint8_t { New = 0, Learning = 1, Review = 2, Relearning = 3 };

// Rows written before schema version 14 carry LegacyFsrsLikeV1; every schedule computed here is Fsrs6.
enum class SchedulerAlgorithm : std::uint8_t { LegacyFsrsLikeV1 = 0, Fsrs6 = 1 };

// Stored integers of grades and guesses: the enum for a valid value, nothing otherwise (feedback 1..4, guess
// 0..4).
std::optional<RecallFeedback> recall_feedback_from_value(std::uint8_t value);
std::optional<PromptGuess> prompt_guess_from_value(std::uint8_t value);
constexpr std::uint8_t recall_feedback_value(RecallFeedback feedback) {
  return static_cast<std::uint8_t>(feedback);
}
constexpr std::uint8_t prompt_guess_value(PromptGuess guess) { return static_cast<std::uint8_t>(guess); }

// Stored words: "new", "learning", "review", "relearning"; "legacy_fsrs_like_v1", "fsrs6". Parsing is exact
// and case-sensitive; any other text gives nothing.
std::string_view memory_state_word(MemoryState state);
std::optional<MemoryState> parse_memory_state(std::string_view word);
std::string_view scheduler_algorithm_word(SchedulerAlgorithm algorithm);
std::optional<SchedulerAlgorithm> parse_scheduler_algorithm(std::string_view word);

// One card's schedule; one row of `card_schedules`, field names being the column names.
struct CardSchedule {
  std::string datum_key;
  MemoryState memory_state = MemoryState::New;
  std::int64_t due_at_unix_seconds = 0;
  double stability_days = 0.0;
  double difficulty = 0.0;
  std::uint32_t elapsed_days = 0;
  std::uint32_t scheduled_days = 0;
  std::int64_t interval_seconds = 0;
  std::uint32_t repetitions = 0;
  std::uint32_t lapses = 0;
  std::optional<std::int64_t> last_reviewed_at_unix_seconds;
  std::optional<RecallFeedback> last_recall_feedback;
  SchedulerAlgorithm scheduler_algorithm = SchedulerAlgorithm::Fsrs6;
  // Present exactly while the state is Learning or Relearning.
  std::optional<std::uint32_t> learning_step_index;

  friend bool operator==(const CardSchedule&, const CardSchedule&) = default;
};

// Stored schedules by `datum_key`, as the study queue and the card list look them up.
using CardSchedulesByKey = std::unordered_map<std::string, CardSchedule>;

// The fixed scheduler settings. Build one with `SchedulerConfig{}` wherever a schedule is computed; they are
// never read from the user's settings.
struct SchedulerConfig {
  double desired_retention = 0.9;
  std::array<std::int64_t, 2> learning_steps_seconds = {60, 600};
  std::int64_t relearning_step_seconds = 600;
  // The published FSRS-6 default parameters w0..w20.
  std::array<double, 21> weights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                    0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                    1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
  std::uint32_t maximum_interval_days = 36500;
  bool enable_fuzz = true;
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// The forgetting curve: the probability of recall `elapsed_days` after the last review of a card whose
// stability is `stability` days, with the decay w20 of `weights`; 0.9 when the two are equal.
double fsrs_retrievability(const std::array<double, 21>& weights, double elapsed_days, double stability);

// The schedule of a card without history: New, due at 0, everything zero or absent, Fsrs6.
CardSchedule initial_card_schedule(std::string datum_key);

// The schedule after answering `feedback` at `now` (Unix seconds), given the previous schedule. Never fails;
// an answer dated before the previous one counts as given the same day. The previous algorithm plays no part.
CardSchedule next_card_schedule(const SchedulerConfig& config, const CardSchedule& previous,
                                RecallFeedback feedback, std::int64_t now);

// A row of `card_schedules` as read from the database: the numeric columns already range-checked by the
// reader, the words and the grade not yet decoded.
struct CardScheduleRow {
  std::string datum_key;
  std::string memory_state;
  std::int64_t due_at_unix_seconds = 0;
  double stability_days = 0.0;
  double difficulty = 0.0;
  std::uint32_t elapsed_days = 0;
  std::uint32_t scheduled_days = 0;
  std::int64_t interval_seconds = 0;
  std::uint32_t repetitions = 0;
  std::uint32_t lapses = 0;
  std::optional<std::int64_t> last_reviewed_at_unix_seconds;
  std::optional<std::uint8_t> last_recall_feedback;
  std::string scheduler_algorithm;
  std::optional<std::uint32_t> learning_step_index;
};

// Decodes the words and the grade of a stored row. Errors, tested in this order: InvalidMemoryState (the
// word), InvalidRecallFeedback (a present grade outside 1..4), InvalidSchedulerAlgorithm (the word).
[[nodiscard]] Result<CardSchedule, ReviewStoreError> decode_card_schedule_row(CardScheduleRow row);

// Reproducible randomness shared by the fuzz and the study queue: SplitMix64 with its usual constants.
inline constexpr std::uint64_t kSplitMix64Gamma = 0x9e3779b97f4a7c15ULL;

constexpr std::uint64_t splitmix64_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The SplitMix64 output for the state `x`.
constexpr std::uint64_t splitmix64_output(std::uint64_t x) { return splitmix64_mix(x + kSplitMix64Gamma); }

// The pieces of the interval fuzz, public so that their fixed values can be checked.
struct FuzzRange {
  std::int64_t lower = 0;
  std::int64_t upper = 0;
};

// The range a review interval of `interval_days` may be moved within, `elapsed_days` after the previous
// answer.
FuzzRange fuzz_range(std::uint32_t interval_days, std::uint32_t elapsed_days,
                     std::uint32_t maximum_interval_days);

// FNV-1a over the answer's identity (key, time, previous repetitions, grade, unfuzzed interval).
std::uint64_t fuzz_hash(std::string_view datum_key, std::int64_t now, std::uint32_t previous_repetitions,
                        RecallFeedback feedback, std::uint32_t interval_days);

// Two SplitMix64 steps from the hash; the fuzzed interval is lower + this modulo the width of the range.
std::uint64_t fuzz_draw(std::uint64_t hash);

}  // namespace brelin
