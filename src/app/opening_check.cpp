/*
 * Checks the review database against the deck's cards and keeps what the rows yield for later
 * readers. The change markers and the answer fold are set up first, then check_review_store fills
 * the reads as it goes. A CheckAhead does the same on another thread and connection, writing into
 * reads of its own. Its take joins that thread, has the markers read again from the opening's
 * connection and only then hands the reads out.
 */
#include "app/opening_check.h"

#include <utility>
#include <vector>

#include "common/fork_join.h"
#include "engine/review_store_check.h"
#include "engine/review_store_reversals.h"

namespace brelin {
namespace {

// The items build_study_items gives for `cards` with `reversed_keys`, as the dashboard sees them, in order.
std::vector<DashboardItem> study_item_keys(std::span<const Datum> cards, const DatumKeySet& reversed_keys) {
  std::vector<DashboardItem> items;
  items.reserve(cards.size());
  for (const Datum& card : cards) {
    items.push_back({datum_key_for(card), false});
    // A reversed card gives two neighbouring items, the forward one first: three cards with the
    // second reversed give four items. A non-reversible card gives one, even when its key is among
    // the reversed ones.
    if (!card.non_reversible && reversed_keys.contains(items.back().key))
      items.push_back({reverse_datum_key(items.back().key), true});
  }
  return items;
}

DatumKeySet collect_deck_card_keys(std::span<const Datum> cards) {
  DatumKeySet keys;
  keys.reserve(cards.size());
  for (const Datum& card : cards) keys.insert(datum_key_for(card));
  return keys;
}

// A fold over the deck's study items, when the reversed keys and a trusted marker can be read; none
// otherwise.
std::optional<CheckedAnswers> start_answer_fold(std::span<const Datum> cards, ReviewStore& store,
                                                CalibrationRecallRule rule, const Clock& clock) {
  // Rows changed in an open transaction may still be rolled back, so no fold starts under one.
  if (store.db().in_transaction()) return std::nullopt;
  // Both markers are read before any row: a change in between leaves them older than the data and
  // shows when they are compared. Read afterwards, they would hide it.
  auto marker = store.db().table_change_marker("review_events");
  if (!marker) return std::nullopt;
  auto schedules_marker = store.db().table_change_marker("card_schedules");
  if (!schedules_marker) return std::nullopt;
  auto reversed = list_reversed_card_keys(store);
  if (!reversed) return std::nullopt;
  const auto now = read_clock_unix_seconds(clock);
  // The two empty maps are for the check to fill. A missing first-seen marker does not stop the
  // fold, unlike the other two.
  return CheckedAnswers{std::make_shared<DashboardAnswerFold>(study_item_keys(cards, *reversed), rule,
                                                              now ? now->unix_seconds : 0),
                        *marker,
                        {},
                        *schedules_marker,
                        {},
                        trusted_change_marker(store, "card_first_seen")};
}

}  // namespace

Result<void, ReviewStoreError> run_opening_check(ReviewStore& store, std::span<const Datum> cards,
                                                 CalibrationRecallRule rule, const Clock& clock,
                                                 OpeningCheckReads& reads) {
  // The deck's keys need no database: they are listed beside the fold's start, which the check waits for.
  fork_join(2, [&](std::size_t share) {
    // Each share writes a member of its own, so the two need no lock.
    if (share == 0)
      reads.answers = start_answer_fold(cards, store, rule, clock);
    else
      reads.unseen_keys = collect_deck_card_keys(cards);
  });
  CheckedAnswers* answers = reads.answers ? &*reads.answers : nullptr;
  // Without a fold the pointers into it are null. The unseen keys are handed over either way,
  // starting as all of the deck's card keys.
  return check_review_store(store, cards,
                            {.answer_keys = answers ? &answers->fold->keys() : nullptr,
                             .answers = answers ? answers->fold.get() : nullptr,
                             .schedules = answers ? &answers->schedules : nullptr,
                             .without_first_seen = &reads.unseen_keys,
                             .first_seen = answers ? &answers->first_seen : nullptr});
}

void take_in_first_seen_records(CheckedAnswers& answers, const DatumKeySet& recorded, std::int64_t seen_at,
                                const TableMarkerStep& step) {
  if (!answers.first_seen_marker) return;
  if (!step.follows(*answers.first_seen_marker)) return answers.first_seen_marker.reset();
  for (const std::string& key : recorded) answers.first_seen.emplace(key, seen_at);
  answers.first_seen_marker = *step.after;
}

CheckAhead::CheckAhead(const std::filesystem::path& review_db, std::span<const Datum> cards,
                       CalibrationRecallRule rule, const Clock& clock)
    : reading_(review_db, [this, cards, rule, &clock](ReviewStore& reader) {
        return run_opening_check(reader, cards, rule, clock, reads_).has_value();
      }) {}

std::optional<OpeningCheckReads> CheckAhead::take(ReviewStore& store) {
  // Run once the reading is over. The markers belong to the connection that will compare them later.
  const auto read_markers = [this](ReviewStore& own) {
    if (!reads_.answers) return true;
    auto marker = own.db().table_change_marker("review_events");
    auto schedules_marker = own.db().table_change_marker("card_schedules");
    auto first_seen_marker = own.db().table_change_marker("card_first_seen");
    // One missing marker refuses the whole reading, since its rows could not be compared later.
    if (!marker || !schedules_marker || !first_seen_marker || own.db().in_transaction()) return false;
    reads_.answers->marker = *marker;
    reads_.answers->schedules_marker = *schedules_marker;
    reads_.answers->first_seen_marker = *first_seen_marker;
    return true;
  };
  const bool taken = reading_.take(store, read_markers);
  // Must follow the take above, which joins the thread that writes these reads. They are emptied
  // even when the reading is refused.
  OpeningCheckReads reads = std::exchange(reads_, {});
  if (!taken) return std::nullopt;
  return reads;
}

}  // namespace brelin
