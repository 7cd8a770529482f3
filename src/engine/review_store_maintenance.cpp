// Snapshots, the scrub of dormant rows, compaction, and the key listings.
#include "engine/review_store_maintenance.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/review_store_key_tables.h"
#include "engine/review_store_rows.h"
#include "engine/review_store_schema.h"

namespace brelin {
namespace {

using key_tables::count_rows;
using key_tables::existing_key_tables;
using key_tables::kLegacyExclusions;
using review_rows::run_statement;

// The card id a key names ("card:{id}" or its reverse key), none for any other key. A reverse key's id counts
// too: its history stays when the card is gone, and a new card taking the id would inherit it.
std::optional<std::uint64_t> card_id_named_by(std::string_view key) {
  return parse_card_id_key(strip_reverse_suffix(key).value_or(key));
}

std::vector<std::uint64_t> sorted_without_repeats(std::vector<std::uint64_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// ---- The scrub ----

constexpr std::string_view kActiveKeys = "temp.brelin_active_datum_keys";
constexpr std::string_view kActiveParentKeys = "temp.brelin_active_parent_datum_keys";

Result<void, ReviewStoreError> fill_key_table(ReviewStore& store, std::string_view table,
                                              const DatumKeySet& keys) {
  auto insert =
      store.db().prepare("INSERT OR IGNORE INTO " + std::string(table) + " (datum_key) VALUES (?1)");
  if (!insert) return fail(std::move(insert).error());
  // In key order, each insert lands at the end of the table's index instead of at a random page of it.
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  for (std::string_view key : sorted) {
    if (auto done = review_rows::rerun_statement(*insert, key); !done) return done;
  }
  return Ok{};
}

Result<void, ReviewStoreError> load_active_keys(ReviewStore& store, const DatumKeySet& active_keys,
                                                const DatumKeySet& active_parent_keys) {
  if (auto created = store.db().execute(
          "CREATE TEMP TABLE IF NOT EXISTS brelin_active_datum_keys (datum_key TEXT PRIMARY KEY);"
          "CREATE TEMP TABLE IF NOT EXISTS brelin_active_parent_datum_keys (datum_key TEXT PRIMARY KEY);"
          "DELETE FROM temp.brelin_active_datum_keys;"
          "DELETE FROM temp.brelin_active_parent_datum_keys;");
      !created) {
    return created;
  }
  if (auto filled = fill_key_table(store, kActiveKeys, active_keys); !filled) return filled;
  return fill_key_table(store, kActiveParentKeys, active_parent_keys);
}

// Passes holding at least one answer whose key is inactive.
constexpr std::string_view kPassesWithInactiveAnswers =
    "SELECT review_pass_items.pass_id FROM review_pass_items "
    "JOIN review_events ON review_events.id = review_pass_items.review_event_id "
    "WHERE review_events.datum_key NOT IN (SELECT datum_key FROM temp.brelin_active_datum_keys)";

constexpr std::string_view kCountPassItems = "SELECT COUNT(*) FROM review_pass_items";

// Deletes the passes holding an inactive answer; their items go by the cascade. The items are counted around
// the deletion instead of beforehand, so the expensive join runs once: only the cascade removes items between
// the two counts, and counting the whole table reads its smallest index.
Result<void, ReviewStoreError> delete_passes_with_inactive_answers(ReviewStore& store, ScrubCounts& counts) {
  auto items_before = count_rows(store, kCountPassItems);
  if (!items_before) return fail(std::move(items_before).error());
  auto passes = key_tables::run_counting_changes(
      store, "DELETE FROM review_passes WHERE id IN (" + std::string(kPassesWithInactiveAnswers) + ")");
  if (!passes) return fail(std::move(passes).error());
  auto items_after = count_rows(store, kCountPassItems);
  if (!items_after) return fail(std::move(items_after).error());
  counts.review_passes = *passes;
  counts.review_pass_items = *items_before - *items_after;
  return Ok{};
}

// Every deletion of the scrub in order, inside its transaction; each count is what its own statement deleted,
// and the items of the deleted passes are what the cascade took with them.
Result<ScrubCounts, ReviewStoreError> delete_dormant_rows(ReviewStore& store, bool legacy_exclusions) {
  ScrubCounts counts;
  if (auto passes = delete_passes_with_inactive_answers(store, counts); !passes)
    return fail(std::move(passes).error());
  struct Deletion {
    std::uint64_t* count;
    std::string sql;
  };
  const std::string inactive_key =
      " WHERE datum_key NOT IN (SELECT datum_key FROM temp.brelin_active_datum_keys)";
  const std::string inactive_parent =
      " WHERE datum_key NOT IN (SELECT datum_key FROM temp.brelin_active_parent_datum_keys)";
  std::vector<Deletion> deletions = {
      {&counts.review_events, "DELETE FROM review_events" + inactive_key},
      {&counts.card_schedules, "DELETE FROM card_schedules" + inactive_key},
      {&counts.card_states,
       "DELETE FROM card_states WHERE (ended_at_unix_seconds IS NOT NULL AND (state_type <> 'deferred' OR "
       "ended_at_unix_seconds <= CAST(strftime('%s', 'now') AS INTEGER))) "
       "OR datum_key NOT IN (SELECT datum_key FROM temp.brelin_active_datum_keys)"},
      {&counts.card_first_seen, "DELETE FROM card_first_seen" + inactive_key},
      {&counts.card_reversals, "DELETE FROM card_reversals" + inactive_parent},
  };
  if (legacy_exclusions) {
    deletions.push_back({&counts.legacy_card_reversal_exclusions,
                         "DELETE FROM " + std::string(kLegacyExclusions) + inactive_parent});
  }
  deletions.push_back({&counts.card_reversal_batches,
                       "DELETE FROM card_reversal_batches WHERE id NOT IN "
                       "(SELECT bulk_batch_id FROM card_reversals WHERE bulk_batch_id IS NOT NULL)"});
  std::uint64_t empty_passes = 0;
  deletions.push_back(
      {&empty_passes,
       "DELETE FROM review_passes WHERE NOT EXISTS "
       "(SELECT 1 FROM review_pass_items WHERE review_pass_items.pass_id = review_passes.id)"});

  for (const Deletion& deletion : deletions) {
    auto rows = key_tables::run_counting_changes(store, deletion.sql);
    if (!rows) return fail(std::move(rows).error());
    *deletion.count = *rows;
  }
  counts.review_passes += empty_passes;
  return counts;
}

}  // namespace

std::uint64_t total_scrubbed_rows(const ScrubCounts& counts) {
  return counts.review_passes + counts.review_pass_items + counts.review_events + counts.card_schedules +
         counts.card_states + counts.card_first_seen + counts.card_reversals +
         counts.legacy_card_reversal_exclusions + counts.card_reversal_batches;
}

namespace {

// Runs `copy` with the store's page cache small: a whole-database copy passes every page through it, and a
// large cache would hold the whole copy in memory until the end (twice the database at the peak of a
// session start's backup).
template <class Copy>
Result<void, ReviewStoreError> with_small_page_cache(ReviewStore& store, Copy copy) {
  const PageCacheSize own_size = page_cache_size(store);
  set_page_cache_size(store, PageCacheSize::Small);
  auto copied = copy();
  set_page_cache_size(store, own_size);
  return copied;
}

}  // namespace

Result<void, ReviewStoreError> snapshot_review_database(ReviewStore& store,
                                                        const std::filesystem::path& destination) {
  auto name = sqlite_file_name(destination, "snapshot");
  if (!name) return fail(std::move(name).error());
  return with_small_page_cache(
      store, [&] { return run_statement(store.db(), "VACUUM main INTO ?1", std::string_view(*name)); });
}

namespace {

// The private file a page copy is written into: refused when it holds anything already.
Result<SqliteDb, ReviewStoreError> open_copy_target(const std::filesystem::path& destination) {
  if (auto name = sqlite_file_name(destination, "snapshot"); !name) return fail(std::move(name).error());
  if (std::error_code error; std::filesystem::file_size(destination, error) > 0 && !error) {
    return fail(ReviewStoreError::Sqlite{SQLITE_CANTOPEN, "the snapshot file exists already"});
  }
  auto copy = SqliteDb::open_file(destination);
  if (!copy) return fail(std::move(copy).error());
  // A private file until the copy is whole, synced by whoever keeps it.
  if (auto quick = copy->execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"); !quick)
    return fail(std::move(quick).error());
  return copy;
}

// Copies the store's pages into `copy`, `pages_per_step` at a time (-1: all at once), running `after_step`
// between the steps.
Result<void, ReviewStoreError> copy_pages(ReviewStore& store, SqliteDb& copy, int pages_per_step,
                                          const std::function<void()>& after_step) {
  return with_small_page_cache(store, [&]() -> Result<void, ReviewStoreError> {
    sqlite3* target = copy.handle();
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", store.db().handle(), "main");
    if (backup == nullptr) return fail(copy.last_error(sqlite3_errcode(target)));
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_backup_step(backup, pages_per_step)) == SQLITE_OK) {
      if (after_step) after_step();
    }
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) return fail(copy.last_error(stepped));
    if (finished != SQLITE_OK) return fail(copy.last_error(finished));
    return Ok{};
  });
}

// One read of the store while it lives: a step of a page copy outside a read of its own would see what other
// connections committed since the last step and start the copy over.
class HeldRead {
 public:
  static Result<HeldRead, ReviewStoreError> begin(ReviewStore& store) {
    if (auto begun = store.db().execute("BEGIN; SELECT 1 FROM sqlite_schema LIMIT 1"); !begun) {
      (void)store.db().execute("ROLLBACK");
      return fail(std::move(begun).error());
    }
    return HeldRead(store);
  }
  HeldRead(HeldRead&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;
  HeldRead& operator=(HeldRead&&) = delete;
  // Ending a read changes nothing, so it cannot lose anything when it fails.
  ~HeldRead() {
    if (store_ != nullptr) (void)store_->db().execute("ROLLBACK");
  }

 private:
  explicit HeldRead(ReviewStore& store) : store_(&store) {}
  ReviewStore* store_;
};

}  // namespace

Result<void, ReviewStoreError> copy_review_database(ReviewStore& store,
                                                    const std::filesystem::path& destination) {
  auto copy = open_copy_target(destination);
  if (!copy) return fail(std::move(copy).error());
  return copy_pages(store, *copy, -1, {});
}

Result<void, ReviewStoreError> copy_review_database_in_steps(ReviewStore& store,
                                                             const std::filesystem::path& destination,
                                                             int pages_per_step,
                                                             const std::function<void()>& after_step) {
  auto copy = open_copy_target(destination);
  if (!copy) return fail(std::move(copy).error());
  {
    auto read = HeldRead::begin(store);
    if (!read) return fail(std::move(read).error());
    if (auto copied = copy_pages(store, *copy, pages_per_step, after_step); !copied) return copied;
  }
  // The pages carry the store's write-ahead-log mark; the copy is a plain file like a compacted snapshot.
  return copy->execute("PRAGMA journal_mode = DELETE");
}

Result<ScrubCounts, ReviewStoreError> scrub_review_database(ReviewStore& store,
                                                            const DatumKeySet& active_keys,
                                                            const DatumKeySet& active_parent_keys) {
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  if (auto loaded = load_active_keys(store, active_keys, active_parent_keys); !loaded) {
    return fail(std::move(loaded).error());
  }
  auto legacy = key_tables::legacy_exclusions_exist(store);
  if (!legacy) return fail(std::move(legacy).error());
  auto counts = delete_dormant_rows(store, *legacy);
  if (!counts) return fail(std::move(counts).error());
  if (auto dropped = store.db().execute("DROP TABLE IF EXISTS temp.brelin_active_datum_keys;"
                                        "DROP TABLE IF EXISTS temp.brelin_active_parent_datum_keys;");
      !dropped) {
    return fail(std::move(dropped).error());
  }
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  if (auto compacted = reclaim_review_database_space(store); !compacted)
    return fail(std::move(compacted).error());
  return *counts;
}

Result<void, ReviewStoreError> reclaim_review_database_space(ReviewStore& store) {
  if (auto vacuumed = store.db().execute("VACUUM"); !vacuumed) return vacuumed;
  // In write-ahead-log mode the compacted pages sit in the log until a checkpoint; folding them in at once
  // shrinks the file now and empties the log. A reader elsewhere may hold the checkpoint back, which only
  // delays the shrinking.
  (void)store.db().execute("PRAGMA wal_checkpoint(TRUNCATE)");
  return Ok{};
}

Result<void, ReviewStoreError> checkpoint_review_log(ReviewStore& store) {
  if (store.db().in_transaction()) return Ok{};
  return store.db().execute("PRAGMA wal_checkpoint(PASSIVE)");
}

Result<std::vector<std::uint64_t>, ReviewStoreError> collect_referenced_card_ids(ReviewStore& store) {
  auto tables = existing_key_tables(store);
  if (!tables) return fail(std::move(tables).error());
  std::vector<std::uint64_t> ids;
  for (std::string_view table : *tables) {
    // DISTINCT walks the key index of the answers instead of reading every answer's key.
    auto statement = store.db().prepare("SELECT DISTINCT datum_key FROM " + std::string(table));
    if (!statement) return fail(std::move(statement).error());
    while (true) {
      auto row = statement->step();
      if (!row) return fail(std::move(row).error());
      if (!*row) break;
      auto key = statement->column_text(0);
      if (!key) return fail(std::move(key).error());
      if (auto id = card_id_named_by(*key)) ids.push_back(*id);
    }
  }
  return sorted_without_repeats(std::move(ids));
}

std::vector<std::uint64_t> card_ids_named_by(const DatumKeySet& keys) {
  std::vector<std::uint64_t> ids;
  for (const std::string& key : keys) {
    if (auto id = card_id_named_by(key)) ids.push_back(*id);
  }
  return sorted_without_repeats(std::move(ids));
}

Result<DatumKeySet, ReviewStoreError> list_referenced_keys(ReviewStore& store) {
  auto tables = existing_key_tables(store);
  if (!tables) return fail(std::move(tables).error());
  DatumKeySet keys;
  for (std::string_view table : *tables) {
    auto statement = store.db().prepare("SELECT DISTINCT datum_key FROM " + std::string(table));
    if (!statement) return fail(std::move(statement).error());
    auto found = review_rows::collect_key_set(*statement);
    if (!found) return fail(std::move(found).error());
    keys.merge(*found);
  }
  return keys;
}

Result<DatumKeySet, ReviewStoreError> list_referenced_keys_with_prefix(ReviewStore& store,
                                                                       std::string_view prefix) {
  auto tables = existing_key_tables(store);
  if (!tables) return fail(std::move(tables).error());
  // The keys with the prefix are those from the prefix itself up to, not including, the first text past all
  // of them: the prefix with its last byte raised (bytes of 0xFF dropped first). Texts compare byte for byte.
  std::string past_prefix(prefix);
  while (!past_prefix.empty() && static_cast<unsigned char>(past_prefix.back()) == 0xFF)
    past_prefix.pop_back();
  if (!past_prefix.empty()) past_prefix.back() = static_cast<char>(past_prefix.back() + 1);
  const std::string upper_bound = past_prefix.empty() ? "" : " AND datum_key < ?2";
  DatumKeySet keys;
  for (std::string_view table : *tables) {
    auto statement = store.db().prepare("SELECT DISTINCT datum_key FROM " + std::string(table) +
                                        " WHERE datum_key >= ?1" + upper_bound);
    if (!statement) return fail(std::move(statement).error());
    if (auto bound = statement->bind(1, prefix); !bound) return fail(std::move(bound).error());
    if (!past_prefix.empty()) {
      if (auto bound = statement->bind(2, std::string_view(past_prefix)); !bound) {
        return fail(std::move(bound).error());
      }
    }
    auto found = review_rows::collect_key_set(*statement);
    if (!found) return fail(std::move(found).error());
    keys.merge(*found);
  }
  return keys;
}

Result<bool, ReviewStoreError> is_datum_key_referenced(ReviewStore& store, std::string_view datum_key) {
  auto tables = existing_key_tables(store);
  if (!tables) return fail(std::move(tables).error());
  if (tables->empty()) return false;
  // One statement over all tables: opening a deck asks this for every card, so a statement per table would
  // cost more than the lookups themselves. The compound stops at the first row any table gives.
  std::string sql;
  for (std::string_view table : *tables) {
    if (!sql.empty()) sql += " UNION ALL ";
    sql.append("SELECT 1 FROM ").append(table).append(" WHERE datum_key = ?1");
  }
  sql += " LIMIT 1";
  auto statement = store.db().prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, datum_key); !bound) return fail(std::move(bound).error());
  return statement->step();
}

}  // namespace brelin
