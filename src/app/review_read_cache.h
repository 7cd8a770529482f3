// The reads of the review database that the card list and the learning dashboard repeat, kept between
// computations: the stored schedules of the deck's items, their review statistics and the dashboard's fold
// of their answers (each a scan of every stored answer). A kept read is handed out again while the item keys
// and the change marker of the table it reads are the same as when it was read (and, for the statistics,
// the recall rule), so that flagging or suspending a card does not read a million answers again. The
// answers are folded and the schedules read once per opening, by the opening's check, and both are kept
// current answer by answer; any other change of their table forgets them.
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
#include <utility>
#include <vector>

#include "app/ready_filters.h"
#include "common/result.h"
#include "engine/review_statistics.h"
#include "engine/review_store.h"
#include "engine/review_store_reversals.h"
#include "engine/study_item.h"
#include "exams/learning_dashboard_answers.h"

namespace brelin {

struct ReadyViewMemo;  // app/ready_view_data.h

// The marker of `table` when it can be trusted: none inside a transaction, whose later rollback a read would
// not see, and when it cannot be read. A read without a trusted marker runs and is not kept.
std::optional<SqliteTableChangeMarker> trusted_change_marker(ReviewStore& store, std::string_view table);

// One table's markers around a write of this connection.
struct TableMarkerStep {
  std::optional<SqliteTableChangeMarker> before;
  std::optional<SqliteTableChangeMarker> after;
  // Whether a read kept at `kept` saw the table just before the write, so that the write alone moves it on
  // to `after`: no other connection committed and nothing emptied a table in between.
  bool follows(const SqliteTableChangeMarker& kept) const {
    return before && after && kept == *before && after->data_version == before->data_version &&
           after->schema_version == before->schema_version &&
           after->unreported_changed_rows == before->unreported_changed_rows;
  }
};

using SharedReviewStats = std::shared_ptr<const AttemptSummariesByKey>;
using SharedAnswerFold = std::shared_ptr<const DashboardAnswerFold>;
// By item position: the card's first-seen time for a standard item, none for a reverse item.
using ItemFirstSeenTimes = std::vector<std::optional<std::int64_t>>;
using SharedFirstSeenTimes = std::shared_ptr<const ItemFirstSeenTimes>;

class ReviewReadCache {
 public:
  // What load_study_item_review_stats gives for `items` and `rule`: kept or read anew (and kept).
  // Errors: those of load_study_item_review_stats; a failure is never kept.
  [[nodiscard]] Result<SharedReviewStats, std::string> load_review_stats(ReviewStore& store,
                                                                         std::span<const StudyItem> items,
                                                                         CalibrationRecallRule rule);

  // load_review_stats with each item's summary looked up once, kept with them.
  [[nodiscard]] Result<SharedItemReviewStats, std::string> load_item_review_stats(
      ReviewStore& store, std::span<const StudyItem> items, CalibrationRecallRule rule);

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

  // After `recorded` was stored: the kept statistics, fold and schedules take its answer, history and
  // schedule in when they were current at its markers before its writes, so that none reads its table again;
  // otherwise they are forgotten. Its markers were read under its write lock, which it committed, so they
  // are trusted. `position` is the key's place among the items when the caller knows it; without it (or
  // when the kept keys are of other items) the key is looked for among them.
  void note_answer(const RecordedReview& recorded, std::optional<std::size_t> position = std::nullopt);

  // The stored schedules of the keys of `items` (load_card_schedules): kept or read anew (and kept).
  // Errors: the review store's error text; a failure is never kept.
  [[nodiscard]] Result<SharedCardSchedules, std::string> load_schedules(ReviewStore& store,
                                                                        std::span<const StudyItem> items);

  // Keeps `schedules`, read for `items` while card_schedules stood at `marker` (taken outside a transaction),
  // as if load_schedules had read them: the deck's opening reads them during its check.
  void keep_schedules(std::span<const StudyItem> items, const SqliteTableChangeMarker& marker,
                      std::shared_ptr<CardSchedulesByKey> schedules);

  // load_schedules with each item's schedule looked up once, kept with them.
  [[nodiscard]] Result<SharedItemSchedules, std::string> load_item_schedules(
      ReviewStore& store, std::span<const StudyItem> items);

  // The two halves of load_item_schedules, for a caller that makes the look-ups beside other reads: the kept
  // look-ups of `read` (a result of load_schedules) or null; and `made` (look_up_items of `read` for the same
  // items), kept when `read` is the kept read.
  [[nodiscard]] SharedItemSchedules kept_item_schedules(const SharedCardSchedules& read) const;
  SharedItemSchedules keep_item_schedules(const SharedCardSchedules& read,
                                          std::shared_ptr<ItemSchedules> made);

  // The first-seen times of `items` once `now` is recorded for every card without one
  // (record_first_seen_batch; nothing is recorded without `now`): the kept times with the new records taken
  // in, or read anew (and kept). `numbered` numbers the items' keys, for reading the table by number.
  // Errors: the review store's error text; a failure is never kept.
  [[nodiscard]] Result<SharedFirstSeenTimes, std::string> load_item_first_seen_times(
      ReviewStore& store, std::span<const StudyItem> items, const TextKeyIndex& numbered,
      std::optional<std::int64_t> now);

  // Keeps `times` (the first-seen time of each card key of `items` that has one), read while card_first_seen
  // stood at `marker` (taken outside a transaction), as if load_item_first_seen_times had read them: the
  // deck's opening reads them during its check.
  void keep_first_seen_times(std::span<const StudyItem> items, const SqliteTableChangeMarker& marker,
                             const FirstSeenTimes& times);

  // How many reads of the database this cache has run, for checking that an unchanged table is not read
  // again.
  std::uint64_t reads_run() const { return reads_run_; }

  // The ready view's last reads with the inputs they were read from (app/ready_view_data.h), which decide
  // alone whether they are still current: menus, the card details and the minute's tick draw from them.
  const std::shared_ptr<ReadyViewMemo>& ready_view_memo() const { return ready_view_memo_; }
  void keep_ready_view_memo(std::shared_ptr<ReadyViewMemo> memo) { ready_view_memo_ = std::move(memo); }

 private:
  template <class T>
  struct Kept {
    SqliteTableChangeMarker marker;
    T value;
  };

  // Forgets both reads when `items` differ from the keys they were read for.
  void keep_keys_of(std::span<const StudyItem> items);

  std::vector<std::string> keys_;
  std::optional<Kept<std::shared_ptr<CardSchedulesByKey>>> schedules_;
  // Each kept with a table that the answers' marker owns: stats_ is derived from fold_ when there is one.
  void forget_answers();
  std::shared_ptr<DashboardAnswerFold> own_fold();
  std::shared_ptr<AttemptSummariesByKey> own_stats();
  // The summaries of the kept keys from the kept fold; `by_position` gets each key's summary, or null, in the
  // order of the kept keys, which saves looking every key up again.
  Result<AttemptSummariesByKey, std::string> summaries_from_fold(
      ReviewStore& store, CalibrationRecallRule rule, std::vector<const AttemptSummary*>& by_position);
  Result<void, std::string> fold_out_of_order_keys_in_time_order(ReviewStore& store);

  void forget_stats();

  std::optional<Kept<std::shared_ptr<AttemptSummariesByKey>>> stats_;
  std::shared_ptr<ItemReviewStats> item_stats_;  // of the kept statistics, when asked for
  std::optional<Kept<std::shared_ptr<DashboardAnswerFold>>> fold_;
  using MarkerStep = TableMarkerStep;
  void note_answer_fold(std::string_view key, const AnswerMark& answer, const MarkerStep& step);
  void note_answer_stats(const RecordedReview& recorded, std::optional<std::size_t> position,
                         const MarkerStep& step);
  void note_schedule(const CardSchedule& schedule, std::optional<std::size_t> position,
                     const MarkerStep& step);
  std::optional<std::size_t> kept_position_of(std::string_view key, std::optional<std::size_t> hint) const;
  void set_kept_schedule(const CardSchedule& schedule, std::optional<std::size_t> position);
  std::shared_ptr<CardSchedulesByKey> own_schedules();
  void forget_schedules();

  std::shared_ptr<ItemSchedules> item_schedules_;  // of the kept schedules, when asked for
  CalibrationRecallRule stats_rule_ = CalibrationRecallRule::Strict;
  std::uint64_t reads_run_ = 0;

  std::shared_ptr<ReadyViewMemo> ready_view_memo_;

  // The first-seen times, kept by the change marker of their table.
  Result<SharedFirstSeenTimes, std::string> kept_or_read_first_seen(ReviewStore& store,
                                                                    std::span<const StudyItem> items,
                                                                    const TextKeyIndex& numbered);
  void note_first_seen_recorded(std::span<const std::size_t> positions, std::int64_t seen_at,
                                const MarkerStep& step);
  std::optional<Kept<std::shared_ptr<ItemFirstSeenTimes>>> first_seen_;
};

}  // namespace brelin
