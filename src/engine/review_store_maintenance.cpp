// Snapshots, the scrub of dormant rows, compaction, and the key listings and renames.
#include "engine/review_store_maintenance.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/moved_key_function.h"
#include "engine/review_store_rows.h"
#include "engine/review_store_schema.h"

namespace brelin {
namespace {

using review_rows::changed_rows;
using review_rows::run_statement;

constexpr std::string_view kLegacyExclusions = "legacy_card_reversal_exclusions";

// The key-bearing tables, in the order the listings and the rename visit them.
constexpr std::array<std::string_view, 6> kKeyTables = {
    "review_events", "card_schedules", "card_states", "card_first_seen", "card_reversals", kLegacyExclusions};

Result<bool, ReviewStoreError> legacy_exclusions_exist(ReviewStore& store) {
  return review_table_exists(store, kLegacyExclusions);
}

// The tables of kKeyTables that this database has, in that order, asked of the schema in one query.
Result<std::vector<std::string_view>, ReviewStoreError> existing_key_tables(ReviewStore& store) {
  std::string sql = "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (";
  for (std::string_view table : kKeyTables) sql.append("'").append(table).append("',");
  sql.back() = ')';
  auto statement = store.db().prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  auto found = review_rows::collect_key_set(*statement);
  if (!found) return fail(std::move(found).error());
  std::vector<std::string_view> tables;
  for (std::string_view table : kKeyTables) {
    if (found->contains(std::string(table))) tables.push_back(table);
  }
  return tables;
}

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

// Runs one statement without parameters and returns the rows it deleted itself.
Result<std::uint64_t, ReviewStoreError> delete_rows(ReviewStore& store, std::string_view sql) {
  auto statement = store.db().prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  if (auto run = statement->run(); !run) return fail(std::move(run).error());
  return changed_rows(store.db());
}

Result<std::uint64_t, ReviewStoreError> count_rows(ReviewStore& store, std::string_view sql) {
  auto statement = store.db().prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return std::uint64_t{0};
  auto count = statement->column_int64(0);
  if (!count) return fail(std::move(count).error());
  return static_cast<std::uint64_t>(*count);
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
  auto passes = delete_rows(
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
    auto rows = delete_rows(store, deletion.sql);
    if (!rows) return fail(std::move(rows).error());
    *deletion.count = *rows;
  }
  counts.review_passes += empty_passes;
  return counts;
}

// ---- Key renames ----

Result<void, ReviewStoreError> fill_rename_candidates(ReviewStore& store,
                                                      std::span<const DatumKeyRename> candidates) {
  if (auto created =
          store.db().execute("CREATE TEMP TABLE IF NOT EXISTS brelin_datum_key_renames "
                             "(position INTEGER PRIMARY KEY, old_key TEXT NOT NULL, new_key TEXT NOT NULL);"
                             "DELETE FROM temp.brelin_datum_key_renames;");
      !created) {
    return created;
  }
  auto insert = store.db().prepare(
      "INSERT INTO temp.brelin_datum_key_renames (position, old_key, new_key) VALUES (?1, ?2, ?3)");
  if (!insert) return fail(std::move(insert).error());
  for (std::size_t position = 0; position < candidates.size(); ++position) {
    const DatumKeyRename& candidate = candidates[position];
    if (auto done = review_rows::rerun_statement(*insert, position, std::string_view(candidate.old_key),
                                                 std::string_view(candidate.new_key));
        !done) {
      return done;
    }
  }
  return Ok{};
}

// SQL that is true when one of `tables` holds the key in column `column` of the candidate row `r`.
std::string held_by_any_table(std::span<const std::string_view> tables, std::string_view column) {
  std::string sql = "(";
  for (std::string_view table : tables) {
    if (sql.size() > 1) sql += " OR ";
    sql.append("EXISTS (SELECT 1 FROM ")
        .append(table)
        .append(" WHERE datum_key = r.")
        .append(column)
        .append(")");
  }
  return sql + ")";
}

// The candidates whose old key is held somewhere and whose new key nowhere, in candidate order.
Result<std::vector<DatumKeyRename>, ReviewStoreError> applicable_renames(
    ReviewStore& store, std::span<const std::string_view> tables) {
  if (tables.empty()) return std::vector<DatumKeyRename>{};
  auto select = store.db().prepare(
      "SELECT old_key, new_key FROM temp.brelin_datum_key_renames AS r WHERE r.old_key <> r.new_key AND " +
      held_by_any_table(tables, "old_key") + " AND NOT " + held_by_any_table(tables, "new_key") +
      " ORDER BY position");
  if (!select) return fail(std::move(select).error());
  return review_rows::collect_rows<DatumKeyRename>(
      *select, [](const SqliteStatement& row) -> Result<DatumKeyRename, ReviewStoreError> {
        auto old_key = row.column_text(0);
        if (!old_key) return fail(std::move(old_key).error());
        auto new_key = row.column_text(1);
        if (!new_key) return fail(std::move(new_key).error());
        return DatumKeyRename{std::move(*old_key), std::move(*new_key)};
      });
}

// Moving most answers to other keys rewrites nearly every entry of the key index of `review_events` in
// random order, which costs many times what building the index anew costs. When the renames cover more than
// an eighth of the keys that have a schedule (every key with answers has one), the index is dropped (true)
// and the caller builds it again inside the same transaction, so the schema ends as it began. The schedules
// are counted instead of the answers that move, which would take a look-up per answer.
Result<bool, ReviewStoreError> drop_event_key_index_for_a_large_move(ReviewStore& store,
                                                                     std::size_t rename_count) {
  auto keys_with_answers = count_rows(store, "SELECT COUNT(*) FROM card_schedules");
  if (!keys_with_answers) return fail(std::move(keys_with_answers).error());
  if (std::uint64_t{rename_count} * 8 <= *keys_with_answers) return false;
  if (auto dropped = store.db().execute("DROP INDEX IF EXISTS review_events_datum_time"); !dropped) {
    return fail(std::move(dropped).error());
  }
  return true;
}

// The statement that moves one table's rows of the applied old keys. A large move reads the whole table
// anyway and looks each row's key up in memory (a look-up in the temporary table's index per row cost
// more than the rewrite of the row); a small one seeks the old keys through the key index.
std::string move_rows_statement(std::string_view table, bool large_move) {
  const std::string name(table);
  if (large_move) {
    return "UPDATE " + name + " SET datum_key = " + kMovedKeyFunction + "(datum_key) WHERE " +
           kMovedKeyFunction + "(datum_key) IS NOT NULL";
  }
  return "UPDATE " + name +
         " SET datum_key = (SELECT new_key FROM temp.brelin_applied_key_renames AS a WHERE a.old_key = " +
         name + ".datum_key) WHERE datum_key IN (SELECT old_key FROM temp.brelin_applied_key_renames)";
}

// The applied renames in a temporary table, for a small move's statements to join.
Result<void, ReviewStoreError> fill_applied_renames(ReviewStore& store,
                                                    std::span<const DatumKeyRename> applied) {
  // Keyed by the old key alone (no rowid), so each row's join is one look-up that yields the new key.
  if (auto created = store.db().execute("CREATE TEMP TABLE IF NOT EXISTS brelin_applied_key_renames "
                                        "(old_key TEXT PRIMARY KEY, new_key TEXT NOT NULL) WITHOUT ROWID;"
                                        "DELETE FROM temp.brelin_applied_key_renames;");
      !created) {
    return created;
  }
  auto insert = store.db().prepare(
      "INSERT OR IGNORE INTO temp.brelin_applied_key_renames (old_key, new_key) VALUES (?1, ?2)");
  if (!insert) return fail(std::move(insert).error());
  for (const DatumKeyRename& rename : applied) {
    if (auto done = review_rows::rerun_statement(*insert, std::string_view(rename.old_key),
                                                 std::string_view(rename.new_key));
        !done) {
      return done;
    }
  }
  return Ok{};
}

// Moves every table's rows of the applied old keys in one statement per table. The first rename of an old key
// wins, as it would when the renames ran one after another. Returns the review events moved.
Result<std::uint64_t, ReviewStoreError> move_renamed_rows(ReviewStore& store,
                                                          std::span<const std::string_view> tables,
                                                          std::span<const DatumKeyRename> applied) {
  auto index_dropped = drop_event_key_index_for_a_large_move(store, applied.size());
  if (!index_dropped) return fail(std::move(index_dropped).error());
  // A large move looks the keys up in memory instead.
  if (!*index_dropped) {
    if (auto filled = fill_applied_renames(store, applied); !filled) return fail(std::move(filled).error());
  }
  std::optional<MovedKeyTable> moved_keys;
  std::optional<MovedKeyFunction> function;
  if (*index_dropped) {
    moved_keys.emplace(applied);
    function.emplace(store.db().handle(), *moved_keys);
    if (!function->registered()) {
      sqlite3* db = store.db().handle();
      return fail(ReviewStoreError::Sqlite{sqlite3_errcode(db), sqlite3_errmsg(db)});
    }
  }
  std::uint64_t moved_events = 0;
  for (std::string_view table : tables) {
    auto moved = delete_rows(store, move_rows_statement(table, *index_dropped));
    if (!moved) return fail(std::move(moved).error());
    if (table == "review_events") moved_events = *moved;
  }
  if (*index_dropped) {
    if (auto rebuilt = store.db().execute(std::string(review_schema::kReviewEventsIndex)); !rebuilt) {
      return fail(std::move(rebuilt).error());
    }
  }
  return moved_events;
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

Result<void, ReviewStoreError> copy_review_database(ReviewStore& store,
                                                    const std::filesystem::path& destination) {
  if (auto name = sqlite_file_name(destination, "snapshot"); !name) return fail(std::move(name).error());
  if (std::error_code error; std::filesystem::file_size(destination, error) > 0 && !error) {
    return fail(ReviewStoreError::Sqlite{SQLITE_CANTOPEN, "the snapshot file exists already"});
  }
  auto copy = SqliteDb::open_file(destination);
  if (!copy) return fail(std::move(copy).error());
  // A private file until the copy is whole, synced by whoever keeps it.
  if (auto quick = copy->execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"); !quick)
    return quick;
  return with_small_page_cache(store, [&]() -> Result<void, ReviewStoreError> {
    sqlite3* target = copy->handle();
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", store.db().handle(), "main");
    if (backup == nullptr) return fail(copy->last_error(sqlite3_errcode(target)));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) return fail(copy->last_error(stepped));
    if (finished != SQLITE_OK) return fail(copy->last_error(finished));
    return Ok{};
  });
}

Result<ScrubCounts, ReviewStoreError> scrub_review_database(ReviewStore& store,
                                                            const DatumKeySet& active_keys,
                                                            const DatumKeySet& active_parent_keys) {
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  if (auto loaded = load_active_keys(store, active_keys, active_parent_keys); !loaded) {
    return fail(std::move(loaded).error());
  }
  auto legacy = legacy_exclusions_exist(store);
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

Result<DatumKeyRenames, ReviewStoreError> rename_referenced_datum_keys(
    ReviewStore& store, std::span<const DatumKeyRename> candidates) {
  if (candidates.empty()) return DatumKeyRenames{};
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  auto tables = existing_key_tables(store);
  if (!tables) return fail(std::move(tables).error());
  if (auto filled = fill_rename_candidates(store, candidates); !filled)
    return fail(std::move(filled).error());
  auto applied = applicable_renames(store, *tables);
  if (!applied) return fail(std::move(applied).error());
  DatumKeyRenames renames;
  if (!applied->empty()) {
    auto moved = move_renamed_rows(store, *tables, *applied);
    if (!moved) return fail(std::move(moved).error());
    renames.moved_events = *moved;
  }
  renames.applied = std::move(*applied);
  if (auto dropped = store.db().execute("DROP TABLE IF EXISTS temp.brelin_datum_key_renames;"
                                        "DROP TABLE IF EXISTS temp.brelin_applied_key_renames;");
      !dropped) {
    return fail(std::move(dropped).error());
  }
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return renames;
}

Result<std::uint64_t, ReviewStoreError> rename_datum_key(ReviewStore& store, std::string_view old_key,
                                                         std::string_view new_key) {
  if (old_key == new_key) return std::uint64_t{0};
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  auto legacy = legacy_exclusions_exist(store);
  if (!legacy) return fail(std::move(legacy).error());
  std::uint64_t moved_events = 0;
  for (std::string_view table : kKeyTables) {
    if (table == kLegacyExclusions && !*legacy) continue;
    if (auto updated = run_statement(
            store.db(), "UPDATE " + std::string(table) + " SET datum_key = ?1 WHERE datum_key = ?2", new_key,
            old_key);
        !updated) {
      return fail(std::move(updated).error());
    }
    if (table == "review_events") moved_events = changed_rows(store.db());
  }
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return moved_events;
}

}  // namespace brelin
