/*
 * Reads a review database on a second thread and connection and decides afterwards whether the
 * result still holds. A ReadAhead notes the file's schema and data versions, runs the given
 * reading, and on take compares them with what both connections see now. KeysAhead wraps it for
 * the referenced keys. ItemsAhead does not: it compares the reversed keys themselves, so it needs
 * no versions.
 */
#include "app/read_ahead.h"

#include <sqlite3.h>

#include <utility>

#include "engine/review_store_maintenance.h"
#include "engine/review_store_reversals.h"

namespace brelin {
namespace {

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

ReadAhead::ReadAhead(const std::filesystem::path& review_db, Reading read) {
  auto reader = open_review_store_for_reading(review_db);
  if (!reader) return;
  reader_.emplace(std::move(*reader));
  if (auto reading = try_fork_work([this, read = std::move(read)] { run(read); }))
    thread_ = std::move(*reading);
  else
    reader_.reset();
}

ReadAhead::~ReadAhead() { stop(); }

void ReadAhead::run(const Reading& read) noexcept {
  try {
    if (!in_write_ahead_log(reader_->db())) return;
    auto marker = reader_->db().database_change_marker();
    if (!marker) return;
    // Noted before the first row is read, so that a commit during the reading counts as a change
    // too.
    schema_version_ = marker->schema_version;
    data_version_ = marker->data_version;
    passed_ = read(*reader_);
  } catch (...) {
    passed_ = false;  // the opening reads itself
  }
}

void ReadAhead::stop() {
  if (!thread_.beside()) return;
  // Makes a statement that is running fail early, so that the join does not wait for a long query
  // to end. The connection must still be open here.
  sqlite3_interrupt(reader_->db().handle());
  thread_.join();
  passed_ = false;
}

bool ReadAhead::take(ReviewStore& store, const StoreMarking& mark) {
  if (!thread_.beside()) return false;
  thread_.join();
  // Closed and freed on the way out, however the taking ends: a refused reading is not kept beside the
  // opening's own.
  std::optional<ReviewStore> reader = std::exchange(reader_, std::nullopt);
  const auto now = store.db().database_change_marker();
  // A connection's data version does not move with its own commits, so the opening's own changes
  // are looked for in its count of changed rows.
  if (!passed_ || !schema_version_ || !now || now->table_changed_rows != 0 ||
      now->schema_version != *schema_version_)
    return false;
  if (mark && !mark(store)) return false;
  // Any commit since the reading began, by the opening or by another program, made what was read older.
  const auto reader_now = reader->db().database_change_marker();
  // Asked of the reader, for which the opening's connection is another one: its commits move this
  // number as well.
  return reader_now && reader_now->data_version == data_version_;
}

KeysAhead::KeysAhead(const std::filesystem::path& review_db)
    : reading_(review_db, [this](ReviewStore& reader) {
        auto keys = list_referenced_keys(reader);
        if (!keys) return false;
        keys_ = std::move(*keys);
        return true;
      }) {}

std::optional<DatumKeySet> KeysAhead::take(ReviewStore& store) {
  if (!reading_.take(store)) return std::nullopt;
  return std::exchange(keys_, {});
}

ItemsAhead::ItemsAhead(const std::filesystem::path& review_db, std::span<const Datum> cards) {
  if (auto making =
          try_fork_work([this, review_db, copied = std::vector<Datum>(cards.begin(), cards.end())]() mutable {
            make(review_db, std::move(copied));
          }))
    making_ = std::move(*making);
}

void ItemsAhead::make(const std::filesystem::path& review_db, std::vector<Datum> cards) noexcept {
  try {
    std::optional<DatumKeySet> reversed;
    {
      auto reader = open_review_store_for_reading(review_db);
      if (!reader || !in_write_ahead_log(reader->db())) return;
      auto keys = list_reversed_card_keys(*reader);
      if (!keys) return;
      reversed = std::move(*keys);
    }
    // The connection is closed by now; the rest works on the cards and keys in memory.
    DeckItems items(std::move(cards), std::move(*reversed));
    (void)items.card_marks();
    if (const auto repeated = items.repeated_texts()) {
      (void)repeated->repeated(ItemSide::Prompt);
      (void)repeated->repeated(ItemSide::Response);
    }
    items_ = std::move(items);
  } catch (...) {
    items_.reset();  // the opening makes its own
  }
}

std::optional<DeckItems> ItemsAhead::take(const DatumKeySet& reversed_keys) {
  wait();
  if (!items_ || items_->reversed_keys() != reversed_keys) return std::nullopt;
  return std::exchange(items_, std::nullopt);
}

}  // namespace brelin
