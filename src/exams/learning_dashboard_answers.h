// The learning dashboard's figures from the answers of its items' keys, folded one answer at a time as a
// scan of the stored answers hands them over, so that a million answers are never held at once: the
// answer counts of each set of items, the answer days, and of each key what its answers show in time order.
//
// Ownership: copies the item keys. Threads: one at a time; pure computation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/text_key_index.h"
#include "engine/attempt_tally.h"
#include "engine/review_store.h"
#include "exams/learning_dashboard_model.h"

namespace brelin {

enum class DashboardItemSet { All, Standard, Reverse };

// What the answers of one key show. The learning answer is the first that is not Again.
struct KeyAnswerFacts {
  std::uint64_t answers = 0;
  // Of the answers in the order given:
  AttemptTally tally;
  std::int64_t first_answer_at = 0;
  std::uint64_t learning_answer = 0;  // its place counted from 1; 0: none yet
  std::int64_t learned_at = 0;
  bool again_after_learning = false;
  // Of any answer: guess 3 or 4 with a failed answer, guess 1 or 2 with a recalled one, and the newest
  // time of each, which says at any later time whether one falls within 7 days.
  bool high_confidence_failure = false;
  bool low_confidence_success = false;
  std::int64_t newest_high_confidence_failure_at = 0;
  std::int64_t newest_low_confidence_success_at = 0;
  // Whether an answer came earlier in time than one given before it.
  bool out_of_time_order = false;
  std::int64_t latest_answer_at = 0;
};

class DashboardAnswerFold final : public StoredAnswerSink {
 public:
  // For the dashboard of `items` at `now` (Unix seconds) under `rule`; a key listed twice counts twice in
  // the answer counts of the sets it is in.
  DashboardAnswerFold(std::span<const DashboardItem> items, CalibrationRecallRule rule, std::int64_t now);

  CalibrationRecallRule rule() const { return rule_; }
  std::int64_t now() const { return now_; }
  // Serves the dashboard at `now` from here on, exactly as a fold made at `now` of the same answers would;
  // false, changing nothing, for a time before now(), where answers counted as older than 30 days might
  // not be.
  bool move_to(std::int64_t now);
  // The item keys, numbered as add() takes them.
  const TextKeyIndex& keys() const { return keys_; }
  void add(std::uint32_t number, const AnswerMark& answer) override;
  void start_again() override;

  // The numbers of the keys whose answers did not come in time order.
  std::vector<std::uint32_t> keys_out_of_time_order() const;
  // Recomputes what depends on the order of key `number`'s answers from all of them, oldest first.
  void refold_in_time_order(std::uint32_t number, std::span<const AnswerMark> history);

  // The facts of `key`, or nullptr when it is no item's key.
  const KeyAnswerFacts* facts_of(std::string_view key) const;
  // The facts of the key numbered `number` in keys(); `number` is below keys().size().
  const KeyAnswerFacts& facts_at(std::uint32_t number) const { return facts_[number]; }
  // Adds the answer counts and the calibration figures of the items of `set` to `stats`.
  void add_answer_counts(DashboardItemSet set, DashboardGroupStats& stats) const;
  // The answers of all item keys (each key once) and the distinct UTC days they fall on.
  std::uint64_t stored_answers() const;
  std::uint64_t answer_days() const;

 private:
  // Answers are counted by guess, grade and age (up to 7 days, 7 to 14, 14 to 30, older).
  static constexpr std::size_t kAges = 4;
  static constexpr std::size_t kClasses = 5 * 4 * kAges;
  using ClassCounts = std::array<std::uint64_t, kClasses>;
  struct SetWeights {
    std::uint32_t all = 0;
    std::uint32_t standard = 0;
    std::uint32_t reverse = 0;
  };

  // An answer younger than 30 days when added, kept to be counted by its age at the dashboard's time.
  struct RecentAnswer {
    std::int64_t at = 0;
    std::uint32_t number = 0;
    std::uint8_t guess = 0;
    std::uint8_t grade = 0;  // 0 to 3
  };
  static constexpr std::size_t kOlderAge = kAges - 1;

  std::size_t age_of(std::int64_t answered_at) const;
  void add_marks(KeyAnswerFacts& facts, const AnswerMark& answer) const;
  void count_answer(std::uint32_t number, std::uint8_t guess, std::size_t grade, std::size_t age,
                    std::array<ClassCounts, 3>& counts) const;
  static void add_in_order(KeyAnswerFacts& facts, const AnswerMark& answer, std::uint64_t place);

  CalibrationRecallRule rule_;
  std::int64_t now_;
  TextKeyIndex keys_;
  std::vector<SetWeights> weights_;
  std::vector<KeyAnswerFacts> facts_;
  std::array<ClassCounts, 3> counts_{};  // by DashboardItemSet, of the answers not in recent_
  std::vector<RecentAnswer> recent_;
  std::array<RecallRange, 3> target_sums_{};  // of the rated answers' target ranges, by DashboardItemSet
  std::vector<std::int64_t> days_;            // one entry per run of answers on the same day
};

// The fold of `histories` (each oldest first; entries of keys that are not item keys are ignored).
DashboardAnswerFold fold_answer_histories(std::span<const DashboardItem> items,
                                          const AnswerHistoriesByKey& histories, CalibrationRecallRule rule,
                                          std::int64_t now);

}  // namespace brelin
