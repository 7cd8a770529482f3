#include "app/opening_check.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>
#include <vector>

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
  if (store.db().in_transaction()) return std::nullopt;
  auto marker = store.db().table_change_marker("review_events");
  if (!marker) return std::nullopt;
  auto schedules_marker = store.db().table_change_marker("card_schedules");
  if (!schedules_marker) return std::nullopt;
  auto reversed = list_reversed_card_keys(store);
  if (!reversed) return std::nullopt;
  const auto now = read_clock_unix_seconds(clock);
  return CheckedAnswers{std::make_shared<DashboardAnswerFold>(study_item_keys(cards, *reversed), rule,
                                                              now ? now->unix_seconds : 0),
                        *marker,
                        {},
                        *schedules_marker};
}

// Whether the file keeps the write-ahead log, where readers never hold off a writer.
bool in_write_ahead_log(SqliteDb& db) {
  auto statement = db.prepare("PRAGMA journal_mode");
  if (!statement) return false;
  auto row = statement->step();
  if (!row || !*row) return false;
  auto mode = statement->column_text(0);
  return mode && *mode == "wal";
}

}  // namespace

Result<void, ReviewStoreError> run_opening_check(ReviewStore& store, std::span<const Datum> cards,
                                                 CalibrationRecallRule rule, const Clock& clock,
                                                 OpeningCheckReads& reads) {
  reads.answers = start_answer_fold(cards, store, rule, clock);
  reads.unseen_keys = collect_deck_card_keys(cards);
  CheckedAnswers* answers = reads.answers ? &*reads.answers : nullptr;
  return check_review_store(store, cards,
                            {.answer_keys = answers ? &answers->fold->keys() : nullptr,
                             .answers = answers ? answers->fold.get() : nullptr,
                             .schedules = answers ? &answers->schedules : nullptr,
                             .without_first_seen = &reads.unseen_keys});
}

CheckAhead::CheckAhead(const std::filesystem::path& review_db, std::span<const Datum> cards,
                       CalibrationRecallRule rule, const Clock& clock) {
  auto reader = open_review_store_for_reading(review_db);
  if (!reader) return;
  reader_.emplace(std::move(*reader));
  try {
    thread_ = std::thread([this, cards, rule, &clock] { read(cards, rule, clock); });
  } catch (const std::system_error&) {
    reader_.reset();
  }
}

CheckAhead::~CheckAhead() { stop(); }

void CheckAhead::read(std::span<const Datum> cards, CalibrationRecallRule rule, const Clock& clock) noexcept {
  try {
    // Under a rollback journal the reading would hold off the opening's first writes.
    if (!in_write_ahead_log(reader_->db())) return;
    auto marker = reader_->db().database_change_marker();
    if (!marker) return;
    schema_version_ = marker->schema_version;
    data_version_ = marker->data_version;
    passed_ = run_opening_check(*reader_, cards, rule, clock, reads_).has_value();
  } catch (...) {
    passed_ = false;  // the opening checks itself
  }
}

void CheckAhead::stop() {
  if (!thread_.joinable()) return;
  sqlite3_interrupt(reader_->db().handle());
  thread_.join();
  passed_ = false;
}

std::optional<OpeningCheckReads> CheckAhead::take(ReviewStore& store) {
  if (!thread_.joinable()) return std::nullopt;
  thread_.join();
  // Closed and freed on the way out, however the taking ends: a refused reading is not kept beside the
  // opening's own.
  std::optional<ReviewStore> reader = std::exchange(reader_, std::nullopt);
  OpeningCheckReads reads = std::exchange(reads_, {});
  const auto now = store.db().database_change_marker();
  if (!passed_ || !schema_version_ || !now || now->table_changed_rows != 0 ||
      now->schema_version != *schema_version_)
    return std::nullopt;
  if (reads.answers) {
    // The markers belong to the connection that will compare them later; read before the commits are
    // looked for below, so that one coming after is seen by them.
    auto marker = store.db().table_change_marker("review_events");
    auto schedules_marker = store.db().table_change_marker("card_schedules");
    if (!marker || !schedules_marker || store.db().in_transaction()) return std::nullopt;
    reads.answers->marker = *marker;
    reads.answers->schedules_marker = *schedules_marker;
  }
  // Any commit since the reading began, by the opening or by another program, made what was read older.
  const auto reader_now = reader->db().database_change_marker();
  if (!reader_now || reader_now->data_version != data_version_) return std::nullopt;
  return reads;
}

}  // namespace brelin
