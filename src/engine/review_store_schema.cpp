// The version-14 schema, the judging of the stored version and the sequence every open runs.
#include "engine/review_store_schema.h"

#include <utility>
#include <vector>

#include "engine/review_store.h"
#include "engine/review_store_rows.h"

namespace brelin {
namespace review_schema {

// Name and columns are pasted in as text, since SQL has no parameters for them, so they should
// come from constants. SQLite keeps the column text as written here, and
// review_events_need_rebuild later searches it. Without IF NOT EXISTS the statement fails when the
// table is already there.
std::string create_table(std::string_view name, std::string_view columns, bool if_not_exists) {
  std::string sql = if_not_exists ? "CREATE TABLE IF NOT EXISTS " : "CREATE TABLE ";
  sql.append(name).append(" (").append(columns).append(");");
  return sql;
}

// Can run on every open: it adds the tables and indexes that are missing and leaves existing ones
// as they are. For that reason it cannot bring an old table definition up to date, which takes a
// rebuild.
std::string version_14_schema_batch() {
  std::string batch;
  // The index constants end without a semicolon, while create_table adds its own.
  const auto index = [&](std::string_view statement) { batch.append(statement).append(";"); };
  batch += create_table("brelin_schema_version", kSchemaVersionColumns);
  batch += create_table("review_events", kReviewEventsColumns);
  index(kReviewEventsIndex);
  batch += create_table("card_schedules", kCardSchedulesColumns);
  batch += create_table("card_states", kCardStatesColumns);
  index(kCardStatesIndex);
  batch += create_table("card_first_seen", kCardFirstSeenColumns);
  index(kCardFirstSeenIndex);
  batch += create_table("card_reversals", kCardReversalsColumns);
  batch += create_table("card_reversal_batches", kCardReversalBatchesColumns);
  batch += create_table("review_passes", kReviewPassesColumns);
  index(kReviewPassesIndex);
  batch += create_table("review_pass_items", kReviewPassItemsColumns);
  index(kReviewPassItemsIndex);
  return batch;
}

Result<std::optional<std::string>, ReviewStoreError> stored_table_definition(ReviewStore& store,
                                                                             std::string_view table) {
  auto statement = store.db().prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, table); !bound) return fail(std::move(bound).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return std::optional<std::string>();
  return statement->column_optional_text(0);
}

// On a fresh database the table does not exist, so the answer is false. It has to be asked before
// the migration's transaction begins, because it decides about the foreign-key switch.
Result<bool, ReviewStoreError> review_events_need_rebuild(ReviewStore& store) {
  auto exists = review_table_exists(store, "review_events");
  if (!exists || !*exists) return exists;
  auto definition = stored_table_definition(store, "review_events");
  if (!definition) return fail(std::move(definition).error());
  // A missing definition counts as outdated. The search is for the exact text, so even another
  // spacing in kReviewEventsColumns would make every open ask for a rebuild.
  return !*definition || definition->value().find("prompt_guess BETWEEN 0 AND 4") == std::string::npos;
}

// Remembers the connection only when the switch succeeded, so the destructor turns on only what
// was turned off here.
ForeignKeysOff::ForeignKeysOff(SqliteDb& db, bool wanted) {
  if (!wanted || db.in_transaction()) return;
  if (db.execute("PRAGMA foreign_keys = OFF;")) db_ = &db;
}

// A destructor cannot return an error, so a failure is dropped. Any transaction has to be over by
// now, or SQLite ignores the switch.
ForeignKeysOff::~ForeignKeysOff() {
  if (db_ != nullptr) (void)db_->execute("PRAGMA foreign_keys = ON;");
}

}  // namespace review_schema

namespace {

enum class SchemaState { New, Current, Older, Unsupported };

Result<std::vector<std::int64_t>, ReviewStoreError> read_stored_versions(ReviewStore& store) {
  auto statement = store.db().prepare("SELECT version FROM brelin_schema_version ORDER BY version");
  if (!statement) return fail(std::move(statement).error());
  return review_rows::collect_rows<std::int64_t>(
      *statement, [](const SqliteStatement& row) { return row.column_int64(0); });
}

// The version table should hold a single row. If the current version is 14, no row means New, 14
// Current, 13 Older, and both 15 and the pair 12 and 14 are Unsupported.
SchemaState judge_schema(const std::vector<std::int64_t>& versions) {
  if (versions.empty()) return SchemaState::New;
  if (versions.size() > 1 || versions.front() > kReviewSchemaVersion) return SchemaState::Unsupported;
  return versions.front() == kReviewSchemaVersion ? SchemaState::Current : SchemaState::Older;
}

// The repairs every open runs, whatever version the database came with.
Result<void, ReviewStoreError> run_schema_tail(ReviewStore& store) {
  if (auto rebuilt = rebuild_schema_version_table(store); !rebuilt) return rebuilt;
  // The tables are created before the next step, so card_states exists when the suspensions are
  // moved.
  if (auto created = store.db().execute(review_schema::version_14_schema_batch()); !created) return created;
  if (auto moved = migrate_card_suspensions_to_states(store); !moved) return moved;
  return rebuild_review_events_table_if_needed(store);
}

// Expects the caller's transaction to be open, so that a failure at any step leaves nothing
// committed.
Result<void, ReviewStoreError> bring_schema_to_current(ReviewStore& store) {
  SqliteDb& db = store.db();
  // Created before it is read, because the SELECT would fail on a fresh database; there the new,
  // empty table is what marks the schema as new.
  if (auto created = db.execute(
          review_schema::create_table("brelin_schema_version", review_schema::kSchemaVersionColumns));
      !created) {
    return created;
  }
  auto versions = read_stored_versions(store);
  if (!versions) return fail(std::move(versions).error());
  switch (judge_schema(*versions)) {
    case SchemaState::Unsupported:
      return fail(ReviewStoreError::UnsupportedSchemaVersions{std::move(*versions), kReviewSchemaVersion});
    case SchemaState::New:
      // Only the version is written here; the tables themselves come from run_schema_tail.
      if (auto written = write_review_schema_version(store, kReviewSchemaVersion); !written) return written;
      break;
    case SchemaState::Older:
      if (auto rebuilt = rebuild_schema_version_table(store); !rebuilt) return rebuilt;
      // An Older verdict implies exactly one stored version, so the front is the version to start
      // from.
      if (auto migrated = migrate_older_review_schema(store, versions->front()); !migrated) return migrated;
      break;
    case SchemaState::Current:
      break;
  }
  return run_schema_tail(store);
}

}  // namespace

Result<void, ReviewStoreError> migrate_review_store_schema(ReviewStore& store) {
  SqliteDb& db = store.db();
  // SQLite keeps this setting per connection and not in the file, so each open has to make it.
  if (auto on = db.execute("PRAGMA foreign_keys = ON;"); !on) return on;
  // Dropping review_events with foreign keys on would cascade-delete every pass item; the switch only works
  // outside a transaction, so it is decided before the migration's transaction begins.
  auto rebuild = review_schema::review_events_need_rebuild(store);
  if (!rebuild) return fail(std::move(rebuild).error());
  // Declared before the transaction and therefore destroyed after it, so enforcement is switched
  // back on once the transaction is gone. Swapping the two declarations would make that switch a
  // no-op.
  review_schema::ForeignKeysOff foreign_keys_off(db, *rebuild);

  auto transaction = WriteTransaction::begin(db);
  if (!transaction) return fail(std::move(transaction).error());
  if (auto migrated = bring_schema_to_current(store); !migrated) return migrated;
  return transaction->commit();
}

// Deletes before inserting so that exactly one row remains, as judge_schema requires. For a new
// database it runs within the transaction of migrate_review_store_schema, so its own begin and
// commit are nested there.
Result<void, ReviewStoreError> write_review_schema_version(ReviewStore& store, std::int64_t version) {
  SqliteDb& db = store.db();
  auto transaction = WriteTransaction::begin(db);
  if (!transaction) return fail(std::move(transaction).error());
  if (auto deleted = db.execute("DELETE FROM brelin_schema_version"); !deleted) return deleted;
  auto insert = db.prepare("INSERT INTO brelin_schema_version (version) VALUES (?1)");
  if (!insert) return fail(std::move(insert).error());
  if (auto bound = insert->bind(1, version); !bound) return bound;
  if (auto inserted = insert->run(); !inserted) return inserted;
  return transaction->commit();
}

Result<bool, ReviewStoreError> review_table_exists(ReviewStore& store, std::string_view table) {
  auto statement = store.db().prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, table); !bound) return fail(std::move(bound).error());
  // The step itself is the answer: true when a row was found, false when there is none. Views and
  // indexes of that name do not count.
  return statement->step();
}

}  // namespace brelin
