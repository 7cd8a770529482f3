#include "engine/review_store.h"

#include <utility>

namespace brelin {
namespace {

// Checks and migrates a freshly opened connection; a failure drops the connection with the store.
Result<ReviewStore, ReviewStoreError> prepare_store(ReviewStore store) {
  // Lists, sessions and reports scan the schedules and answers of the whole deck again and again, and a key
  // migration rewrites every answer in one transaction. A page cache that holds a large deck's database
  // (128 MiB at most, filled only as pages are read) spares the scans the file reads and the migration its
  // spills of dirty pages; set before the check, it keeps the pages the check reads. Only a file that is no
  // database refuses it, and the check reports that in its own words.
  (void)store.db().execute("PRAGMA cache_size = -131072");
  // Temporary tables and the results a statement holds for itself (a key move over every answer holds one
  // row per answer) stay in memory instead of spilling through a 2 MiB cache into a temporary file. Set
  // before any temporary table exists, since changing it drops them.
  (void)store.db().execute("PRAGMA temp_store = MEMORY");
  if (auto checked = run_review_store_quick_check(store); !checked) return fail(std::move(checked).error());
  if (auto migrated = migrate_review_store_schema(store); !migrated) return fail(std::move(migrated).error());
  return store;
}

}  // namespace

Result<ReviewStore, ReviewStoreError> open_review_store(const std::filesystem::path& path) {
  auto db = SqliteDb::open_file(path);
  if (!db) return fail(std::move(db).error());
  return prepare_store(ReviewStore(std::move(*db)));
}

Result<ReviewStore, ReviewStoreError> open_in_memory_review_store() {
  auto db = SqliteDb::open_in_memory();
  if (!db) return fail(std::move(db).error());
  return prepare_store(ReviewStore(std::move(*db)));
}

Result<void, ReviewStoreError> run_review_store_quick_check(ReviewStore& store) {
  const auto check_failed = [](ReviewStoreError error) -> ReviewStoreError {
    const auto* sqlite = error.get_if<ReviewStoreError::Sqlite>();
    return ReviewStoreError::IntegrityCheckFailed{sqlite != nullptr ? sqlite->message
                                                                    : review_store_error_text(error)};
  };
  auto statement = store.db().prepare("PRAGMA quick_check");
  if (!statement) return fail(check_failed(std::move(statement).error()));
  while (true) {
    auto row = statement->step();
    if (!row) return fail(check_failed(std::move(row).error()));
    if (!*row) return Ok{};
    auto text = statement->column_text(0);
    if (!text) return fail(check_failed(std::move(text).error()));
    if (*text != "ok") return fail(ReviewStoreError::IntegrityCheckFailed{std::move(*text)});
  }
}

}  // namespace brelin
