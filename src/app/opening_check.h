// The opening's consistency check of the review database against the deck's cards, with what it hands on of
// the rows it reads: the answers folded for the statistics of the deck's study items, the stored schedules
// of those keys, and the deck's keys without a first-seen time. The opening runs it itself, or takes it from
// a CheckAhead that read it on a thread of its own while the database's quick check ran.
//
// Threads: run_opening_check on the thread of its store; a CheckAhead as a ReadAhead.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "app/read_ahead.h"
#include "app/review_read_cache.h"
#include "common/result.h"
#include "engine/deck_format.h"
#include "engine/review_store.h"
#include "engine/scheduler.h"
#include "engine/study_item.h"
#include "exams/learning_dashboard_answers.h"
#include "platform/clock.h"

namespace brelin {

// The answers the check read, folded for the statistics of the deck's study items, and the answers' change
// marker from before the check; the same for the stored schedules of those keys.
struct CheckedAnswers {
  std::shared_ptr<DashboardAnswerFold> fold;
  SqliteTableChangeMarker marker;
  CardSchedulesByKey schedules;
  SqliteTableChangeMarker schedules_marker;
  // The first-seen time of each of the deck's card keys that has one, with the table's marker from before the
  // check; once the opening recorded the others (take_in_first_seen_records), those too. No marker: not to
  // be kept, as something else changed the table meanwhile.
  FirstSeenTimes first_seen;
  std::optional<SqliteTableChangeMarker> first_seen_marker;
};

struct OpeningCheckReads {
  // None when the fold could not start (the reversed keys or a trusted marker could not be read); the
  // readers then read the answers themselves.
  std::optional<CheckedAnswers> answers;
  DatumKeySet unseen_keys;  // the deck's card keys without a first-seen time
};

// After the opening recorded `seen_at` for the card keys the check found unseen, in a write that `step`
// spans: the times take the records in when they were current just before; otherwise they lose their marker.
void take_in_first_seen_records(CheckedAnswers& answers, const DatumKeySet& recorded, std::int64_t seen_at,
                                const TableMarkerStep& step);

// Checks `store` against `cards` (check_review_store), folding the answers at the clock's time (0 before
// 1970) under `rule`, and fills `reads` as the rows go by. Errors: the check's.
[[nodiscard]] Result<void, ReviewStoreError> run_opening_check(ReviewStore& store,
                                                               std::span<const Datum> cards,
                                                               CalibrationRecallRule rule, const Clock& clock,
                                                               OpeningCheckReads& reads);

// run_opening_check read ahead over a connection of its own (a ReadAhead), started before the opening's own
// connection has waited for the database's quick check.
class CheckAhead {
 public:
  // Starts reading the database file at `review_db` against `cards`, which must stay unchanged and alive
  // until the reading is over (take or the destructor). Without a file or a thread nothing is read.
  CheckAhead(const std::filesystem::path& review_db, std::span<const Datum> cards, CalibrationRecallRule rule,
             const Clock& clock);

  // Waits for the reading. Its reads, when the check passed and they are still what `store` sees
  // (ReadAhead::take), with the change markers read again from `store`; none otherwise, and the opening then
  // checks itself.
  std::optional<OpeningCheckReads> take(ReviewStore& store);

 private:
  OpeningCheckReads reads_;  // before the reading, which fills it from its thread
  ReadAhead reading_;
};

}  // namespace brelin
