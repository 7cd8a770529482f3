// The reads of the review database that the card list and the learning dashboard repeat, kept between
// computations: the stored schedules of the deck's items, their review statistics and the dashboard's fold
// of their answers (each a scan of every stored answer). A kept read is handed out again while the item keys
// and the change marker of the table it reads are the same as when it was read (and, for the statistics,
// the recall rule), so that flagging or suspending a card does not read a million answers again. The
// answers are folded once per opening, by the opening's check, and kept current answer by answer; any
// other change of the answers forgets them.
//
// Ownership: one cache per application state (a new deck starts with an empty one); each kept read is shared,
// read-only, with every list computation that asked for it.
// Threads: the GUI thread, as the review store it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "engine/review_statistics.h"
#include "engine/review_store.h"
#include "engine/study_item.h"
#include "exams/learning_dashboard_answers.h"

namespace brelin {

using SharedReviewStats = std::shared_ptr<const AttemptSummariesByKey>;
using SharedCardSchedules = std::shared_ptr<const CardSchedulesByKey>;
using SharedAnswerFold = std::shared_ptr<const DashboardAnswerFold>;

// Each item's schedule (null for none) in item order, pointing into `by_key`, which it keeps alive.
struct ItemSchedules {
  SharedCardSchedules by_key;
  std::vector<const CardSchedule*> by_item;
};
using SharedItemSchedules = std::shared_ptr<const ItemSchedules>;

class ReviewReadCache {
 public:
  // What load_study_item_review_stats gives for `items` and `rule`: kept or read anew (and kept).
  // Errors: those of load_study_item_review_stats; a failure is never kept.
  [[nodiscard]] Result<SharedReviewStats, std::string> load_review_stats(ReviewStore& store,
                                                                         std::span<const StudyItem> items,
                                                                         CalibrationRecallRule rule);

  // The answers of `items` folded for the learning dashboard at `now` under `rule`, each key's answers in
  // time order: the kept fold moved on to `now`, or every answer read anew (and kept).
  // Errors: the review store's error text; a failure is never kept.
  [[nodiscard]] Result<SharedAnswerFold, std::string> load_answer_fold(ReviewStore& store,
                                                                       std::span<const StudyItem> items,
                                                                       CalibrationRecallRule rule,
                                                                       std::int64_t now);

  // Keeps `fold`, made for `items` and fed every stored answer while review_events stood at `marker` (taken
  // outside a transaction): the deck's opening folds them during its check. The review statistics are
  // then taken from it instead of a read of every answer.
  void keep_answer_fold(std::span<const StudyItem> items, const SqliteTableChangeMarker& marker,
                        std::shared_ptr<DashboardAnswerFold> fold);

  // The answers' change marker to take just before an answer is stored (none inside a transaction).
  std::optional<SqliteTableChangeMarker> marker_before_answer(ReviewStore& store);
  // After `answer` was stored under `key`: the kept statistics and fold take it in when they were current
  // at `before`, so that neither reads every answer again; otherwise they are forgotten.
  void note_answer(ReviewStore& store, std::string_view key, const AnswerMark& answer,
                   const std::optional<SqliteTableChangeMarker>& before);

  // The stored schedules of the keys of `items` (load_card_schedules): kept or read anew (and kept).
  // Errors: the review store's error text; a failure is never kept.
  [[nodiscard]] Result<SharedCardSchedules, std::string> load_schedules(ReviewStore& store,
                                                                        std::span<const StudyItem> items);

  // Keeps `schedules`, read for `items` while card_schedules stood at `marker` (taken outside a transaction),
  // as if load_schedules had read them: the deck's opening reads them during its check.
  void keep_schedules(std::span<const StudyItem> items, const SqliteTableChangeMarker& marker,
                      SharedCardSchedules schedules);

  // load_schedules with each item's schedule looked up once, kept with them.
  [[nodiscard]] Result<SharedItemSchedules, std::string> load_item_schedules(
      ReviewStore& store, std::span<const StudyItem> items);

  // How many reads of the database this cache has run, for checking that an unchanged table is not read
  // again.
  std::uint64_t reads_run() const { return reads_run_; }

 private:
  template <class T>
  struct Kept {
    SqliteTableChangeMarker marker;
    T value;
  };

  // Forgets both reads when `items` differ from the keys they were read for.
  void keep_keys_of(std::span<const StudyItem> items);

  std::vector<std::string> keys_;
  std::optional<Kept<SharedCardSchedules>> schedules_;
  // Each kept with a table that the answers' marker owns: stats_ is derived from fold_ when there is one.
  void forget_answers();
  std::shared_ptr<DashboardAnswerFold> own_fold();
  std::shared_ptr<AttemptSummariesByKey> own_stats();
  Result<AttemptSummariesByKey, std::string> summaries_from_fold(ReviewStore& store,
                                                                 CalibrationRecallRule rule);
  Result<void, std::string> fold_out_of_order_keys_in_time_order(ReviewStore& store);

  std::optional<Kept<std::shared_ptr<AttemptSummariesByKey>>> stats_;
  std::optional<Kept<std::shared_ptr<DashboardAnswerFold>>> fold_;
  SharedItemSchedules item_schedules_;  // of the kept schedules, when asked for
  CalibrationRecallRule stats_rule_ = CalibrationRecallRule::Strict;
  std::uint64_t reads_run_ = 0;
};

}  // namespace brelin
