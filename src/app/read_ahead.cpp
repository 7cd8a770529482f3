#include "app/read_ahead.h"

#include <sqlite3.h>

#include <utility>

#include "engine/review_store_maintenance.h"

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
    schema_version_ = marker->schema_version;
    data_version_ = marker->data_version;
    passed_ = read(*reader_);
  } catch (...) {
    passed_ = false;  // the opening reads itself
  }
}

void ReadAhead::stop() {
  if (!thread_.beside()) return;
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
  if (!passed_ || !schema_version_ || !now || now->table_changed_rows != 0 ||
      now->schema_version != *schema_version_)
    return false;
  if (mark && !mark(store)) return false;
  // Any commit since the reading began, by the opening or by another program, made what was read older.
  const auto reader_now = reader->db().database_change_marker();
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

}  // namespace brelin
