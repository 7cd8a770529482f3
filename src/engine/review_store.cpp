#include "engine/review_store.h"

#include <string>
#include <utility>

namespace brelin {
namespace {

// Page cache sizes as "PRAGMA cache_size" takes them: negative, in KiB.
constexpr std::int64_t kLargePageCacheKib = -131072;
constexpr std::int64_t kSmallPageCacheKib = -2000;

Result<void, ReviewStoreError> run_quick_check(SqliteDb& db) {
  const auto check_failed = [](ReviewStoreError error) -> ReviewStoreError {
    const auto* sqlite = error.get_if<ReviewStoreError::Sqlite>();
    return ReviewStoreError::IntegrityCheckFailed{sqlite != nullptr ? sqlite->message
                                                                    : review_store_error_text(error)};
  };
  auto statement = db.prepare("PRAGMA quick_check");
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

// Whether the file passes the quick check read through a connection of its own; any failure is a no.
bool quick_check_passes(const std::filesystem::path& path, const std::string& vfs) noexcept {
  try {
    auto db = SqliteDb::open_file_read_only(path, vfs);
    return db && run_quick_check(*db);
  } catch (...) {
    return false;
  }
}

// Sets up a freshly opened connection and checks it unless the file passed a check already.
Result<void, ReviewStoreError> check_store(ReviewStore& store, bool checked_already) {
  // Temporary tables and the results a statement holds for itself (a key move over every answer holds one
  // row per answer) stay in memory instead of spilling through a 2 MiB cache into a temporary file. Set
  // before any temporary table exists, since changing it drops them.
  (void)store.db().execute("PRAGMA temp_store = MEMORY");
  if (checked_already) {
    set_page_cache_size(store, PageCacheSize::Large);
    return Ok{};
  }
  // The check reads every page of every index once; a large cache would keep a copy of the whole file,
  // and filling it took four times as long as the check itself.
  set_page_cache_size(store, PageCacheSize::Small);
  if (auto checked = run_review_store_quick_check(store); !checked) return checked;
  set_page_cache_size(store, PageCacheSize::Large);
  return Ok{};
}

}  // namespace

Result<ReviewStore, ReviewStoreError> ReviewStore::open_file(const std::filesystem::path& path,
                                                             const std::string& vfs, bool checked_already) {
  auto db = SqliteDb::open_file(path, vfs);
  if (!db) return fail(std::move(db).error());
  ReviewStore store(std::move(*db));
  if (auto checked = check_store(store, checked_already); !checked) return fail(std::move(checked).error());
  if (auto migrated = migrate_review_store_schema(store); !migrated) return fail(std::move(migrated).error());
  // With the log a commit costs one sync instead of creating, syncing and deleting a journal. Switched only
  // once the file has passed the check and the migration, so that a failed open leaves it as it was; a
  // failing switch leaves the rollback journal, which still works.
  auto logged = store.db().use_write_ahead_log();
  store.write_ahead_log_unavailable_ = !logged || !*logged;
  return store;
}

Result<ReviewStore, ReviewStoreError> open_review_store(const std::filesystem::path& path,
                                                        const std::string& vfs,
                                                        StartedQuickCheck* started_check) {
  // Joined first, so that nothing below writes while the check still reads.
  const bool checked_already = started_check != nullptr && started_check->passed() &&
                               started_check->path() == path && started_check->vfs() == vfs;
  return ReviewStore::open_file(path, vfs, checked_already);
}

Result<ReviewStore, ReviewStoreError> open_copied_review_store(const std::filesystem::path& path) {
  return ReviewStore::open_file(path, {}, true);
}

Result<ReviewStore, ReviewStoreError> open_in_memory_review_store() {
  auto db = SqliteDb::open_in_memory();
  if (!db) return fail(std::move(db).error());
  ReviewStore store(std::move(*db));
  if (auto checked = check_store(store, false); !checked) return fail(std::move(checked).error());
  if (auto migrated = migrate_review_store_schema(store); !migrated) return fail(std::move(migrated).error());
  return store;
}

Result<ReviewStore, ReviewStoreError> open_review_store_for_reading(const std::filesystem::path& path) {
  auto db = SqliteDb::open_file_read_only(path);
  if (!db) return fail(std::move(db).error());
  return ReviewStore(std::move(*db));
}

StartedQuickCheck::StartedQuickCheck(std::filesystem::path path, std::string vfs)
    : path_(std::move(path)),
      vfs_(std::move(vfs)),
      check_(try_fork_work([this] { passed_ = quick_check_passes(path_, vfs_); })) {}

bool StartedQuickCheck::passed() {
  if (check_) check_->join();
  return passed_;
}

void set_page_cache_size(ReviewStore& store, PageCacheSize size) {
  // A negative size counts KiB. Only a file that is no database refuses it, and the quick check reports
  // that in its own words.
  (void)store.db().execute("PRAGMA cache_size = " + std::to_string(size == PageCacheSize::Large
                                                                       ? kLargePageCacheKib
                                                                       : kSmallPageCacheKib));
}

PageCacheSize page_cache_size(ReviewStore& store) {
  auto statement = store.db().prepare("PRAGMA cache_size");
  if (!statement) return PageCacheSize::Small;
  auto row = statement->step();
  if (!row || !*row) return PageCacheSize::Small;
  auto kib = statement->column_int64(0);
  return kib && *kib == kLargePageCacheKib ? PageCacheSize::Large : PageCacheSize::Small;
}

Result<void, ReviewStoreError> run_review_store_quick_check(ReviewStore& store) {
  return run_quick_check(store.db());
}

}  // namespace brelin
