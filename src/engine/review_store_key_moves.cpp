// Key renames: the judging of the candidates and the move of their rows, where they lie or through a copy
// of the database.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/moved_key_function.h"
#include "engine/review_store_key_copy.h"
#include "engine/review_store_key_tables.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_rows.h"
#include "engine/review_store_schema.h"

namespace brelin {
namespace key_tables {

Result<bool, ReviewStoreError> legacy_exclusions_exist(ReviewStore& store) {
  return review_table_exists(store, kLegacyExclusions);
}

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

Result<std::uint64_t, ReviewStoreError> run_counting_changes(ReviewStore& store, std::string_view sql) {
  auto statement = store.db().prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  if (auto run = statement->run(); !run) return fail(std::move(run).error());
  return review_rows::changed_rows(store.db());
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

}  // namespace key_tables

namespace {

using key_tables::count_rows;
using key_tables::existing_key_tables;
using key_tables::kKeyTables;
using key_tables::kLegacyExclusions;
using key_tables::run_counting_changes;
using review_rows::run_statement;

// Creates and empties a temporary table of renames with `create_and_clear`, then has `bind_and_run` run the
// prepared `insert` for each of `renames` with its position.
template <class BindAndRun>
Result<void, ReviewStoreError> fill_renames_table(ReviewStore& store, const std::string& create_and_clear,
                                                  std::string_view insert,
                                                  std::span<const DatumKeyRename> renames,
                                                  BindAndRun bind_and_run) {
  if (auto created = store.db().execute(create_and_clear); !created) return created;
  auto statement = store.db().prepare(insert);
  if (!statement) return fail(std::move(statement).error());
  for (std::size_t position = 0; position < renames.size(); ++position) {
    if (auto done = bind_and_run(*statement, position, renames[position]); !done) return done;
  }
  return Ok{};
}

Result<void, ReviewStoreError> fill_rename_candidates(ReviewStore& store,
                                                      std::span<const DatumKeyRename> candidates) {
  return fill_renames_table(
      store,
      "CREATE TEMP TABLE IF NOT EXISTS brelin_datum_key_renames "
      "(position INTEGER PRIMARY KEY, old_key TEXT NOT NULL, new_key TEXT NOT NULL);"
      "DELETE FROM temp.brelin_datum_key_renames;",
      "INSERT INTO temp.brelin_datum_key_renames (position, old_key, new_key) VALUES (?1, ?2, ?3)", candidates,
      [](SqliteStatement& insert, std::size_t position, const DatumKeyRename& candidate) {
        return review_rows::rerun_statement(insert, position, std::string_view(candidate.old_key),
                                            std::string_view(candidate.new_key));
      });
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
// random order, which costs many times what building the index anew costs. A move counts as large when the
// renames cover more than an eighth of the keys that have a schedule (every key with answers has one): the
// schedules are counted instead of the answers that move, which would take a look-up per answer.
Result<bool, ReviewStoreError> is_large_move(ReviewStore& store, std::size_t rename_count) {
  auto keys_with_answers = count_rows(store, "SELECT COUNT(*) FROM card_schedules");
  if (!keys_with_answers) return fail(std::move(keys_with_answers).error());
  return std::uint64_t{rename_count} * 8 > *keys_with_answers;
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
  return fill_renames_table(
      store,
      "CREATE TEMP TABLE IF NOT EXISTS brelin_applied_key_renames "
      "(old_key TEXT PRIMARY KEY, new_key TEXT NOT NULL) WITHOUT ROWID;"
      "DELETE FROM temp.brelin_applied_key_renames;",
      "INSERT OR IGNORE INTO temp.brelin_applied_key_renames (old_key, new_key) VALUES (?1, ?2)", applied,
      [](SqliteStatement& insert, std::size_t, const DatumKeyRename& rename) {
        return review_rows::rerun_statement(insert, std::string_view(rename.old_key),
                                            std::string_view(rename.new_key));
      });
}

// Moves every table's rows of the applied old keys in one statement per table, where they lie. The first
// rename of an old key wins, as it would when the renames ran one after another. A large move drops the key
// index of `review_events` and builds it again afterwards, inside the same transaction, so the schema ends
// as it began. Returns the review events moved.
Result<std::uint64_t, ReviewStoreError> move_renamed_rows(ReviewStore& store,
                                                          std::span<const std::string_view> tables,
                                                          std::span<const DatumKeyRename> applied,
                                                          bool large_move) {
  std::optional<MovedKeyTable> moved_keys;
  std::optional<MovedKeyFunction> function;
  if (large_move) {
    if (auto dropped = store.db().execute("DROP INDEX IF EXISTS review_events_datum_time"); !dropped) {
      return fail(std::move(dropped).error());
    }
    // A large move looks the keys up in memory instead.
    moved_keys.emplace(applied);
    function.emplace(store.db().handle(), *moved_keys);
    if (!function->registered()) {
      sqlite3* db = store.db().handle();
      return fail(ReviewStoreError::Sqlite{sqlite3_errcode(db), sqlite3_errmsg(db)});
    }
  } else if (auto filled = fill_applied_renames(store, applied); !filled) {
    return fail(std::move(filled).error());
  }
  std::uint64_t moved_events = 0;
  for (std::string_view table : tables) {
    auto moved = run_counting_changes(store, move_rows_statement(table, large_move));
    if (!moved) return fail(std::move(moved).error());
    if (table == "review_events") moved_events = *moved;
  }
  if (large_move) {
    if (auto rebuilt = store.db().execute(std::string(review_schema::kReviewEventsIndex)); !rebuilt) {
      return fail(std::move(rebuilt).error());
    }
  }
  return moved_events;
}

// The candidates whose old key `held` holds and whose new key it does not, in candidate order.
std::vector<DatumKeyRename> renames_judged_against(const DatumKeySet& held,
                                                   std::span<const DatumKeyRename> candidates) {
  std::vector<DatumKeyRename> applied;
  for (const DatumKeyRename& candidate : candidates) {
    if (candidate.old_key != candidate.new_key && held.contains(candidate.old_key) &&
        !held.contains(candidate.new_key))
      applied.push_back(candidate);
  }
  return applied;
}

// The candidates that apply, asked of the tables unless the caller's listing of the held keys tells.
Result<std::vector<DatumKeyRename>, ReviewStoreError> judge_renames(
    ReviewStore& store, std::span<const std::string_view> tables, std::span<const DatumKeyRename> candidates,
    const DatumKeySet* held_keys) {
  if (held_keys != nullptr) return renames_judged_against(*held_keys, candidates);
  if (auto filled = fill_rename_candidates(store, candidates); !filled)
    return fail(std::move(filled).error());
  return applicable_renames(store, tables);
}

Result<void, ReviewStoreError> drop_rename_tables(ReviewStore& store) {
  return store.db().execute(
      "DROP TABLE IF EXISTS temp.brelin_datum_key_renames;"
      "DROP TABLE IF EXISTS temp.brelin_applied_key_renames;");
}

// The rows of `applied` moved by a copy of the database put in its place, inside the judging's transaction
// up to the swap. Returns none when another connection kept the file open, so that nothing moved.
Result<std::optional<std::uint64_t>, ReviewStoreError> move_by_copy(ReviewStore& store,
                                                                    WriteTransaction& transaction,
                                                                    std::span<const std::string_view> tables,
                                                                    std::span<const DatumKeyRename> applied,
                                                                    FileSystem& fs) {
  auto copy = key_copy::CopyFile::beside(store, fs);
  if (!copy) return fail(std::move(copy).error());
  auto moved = key_copy::write_moved_copy(store, *copy, tables, applied);
  if (!moved) return fail(std::move(moved).error());
  if (auto flushed = key_copy::flush_copy(*copy); !flushed) return fail(std::move(flushed).error());
  if (auto dropped = drop_rename_tables(store); !dropped) return fail(std::move(dropped).error());
  if (auto committed = transaction.commit(); !committed) return fail(std::move(committed).error());
  auto placed = key_copy::put_copy_in_place(store, *copy);
  if (!placed) return fail(std::move(placed).error());
  if (!*placed) return std::optional<std::uint64_t>();
  return std::optional<std::uint64_t>(*moved);
}

// One attempt of rename_referenced_datum_keys; a copy only when `may_copy`.
Result<DatumKeyRenames, ReviewStoreError> rename_keys(ReviewStore& store,
                                                      std::span<const DatumKeyRename> candidates,
                                                      const DatumKeyMoveOptions& options, bool may_copy) {
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  auto tables = existing_key_tables(store);
  if (!tables) return fail(std::move(tables).error());
  auto applied = judge_renames(store, *tables, candidates, options.held_keys);
  if (!applied) return fail(std::move(applied).error());
  DatumKeyRenames renames;
  if (!applied->empty()) {
    auto large = is_large_move(store, applied->size());
    if (!large) return fail(std::move(large).error());
    Result<bool, ReviewStoreError> by_copy = false;
    if (*large && may_copy) by_copy = key_copy::can_move_by_copy(store);
    if (!by_copy) return fail(std::move(by_copy).error());
    if (*by_copy) {
      auto moved = move_by_copy(store, *transaction, *tables, *applied, *options.fs);
      if (!moved) return fail(std::move(moved).error());
      if (!*moved) {
        // The connection that kept the file open may have written since the keys were listed.
        return rename_keys(store, candidates, {.held_keys = nullptr, .fs = options.fs}, false);
      }
      return DatumKeyRenames{std::move(*applied), **moved};
    }
    auto moved = move_renamed_rows(store, *tables, *applied, *large);
    if (!moved) return fail(std::move(moved).error());
    renames.moved_events = *moved;
  }
  renames.applied = std::move(*applied);
  if (auto dropped = drop_rename_tables(store); !dropped) return fail(std::move(dropped).error());
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return renames;
}

}  // namespace

Result<DatumKeyRenames, ReviewStoreError> rename_referenced_datum_keys(
    ReviewStore& store, std::span<const DatumKeyRename> candidates, const DatumKeyMoveOptions& options) {
  if (candidates.empty()) return DatumKeyRenames{};
  return rename_keys(store, candidates, options, true);
}

Result<std::uint64_t, ReviewStoreError> rename_datum_key(ReviewStore& store, std::string_view old_key,
                                                         std::string_view new_key) {
  if (old_key == new_key) return std::uint64_t{0};
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  auto legacy = key_tables::legacy_exclusions_exist(store);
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
    if (table == "review_events") moved_events = review_rows::changed_rows(store.db());
  }
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return moved_events;
}

}  // namespace brelin
