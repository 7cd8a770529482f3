/*
 * Gives tests a way to write and read a review database past the store, and builds databases in
 * the shape of earlier schema versions. The helpers that list tables, indexes and answers run
 * their queries through RawDb, whose column method does the reading. Older databases come from
 * replaying a table of schema changes up to the wanted version. A failed open, statement or query
 * preparation is recorded as a test failure and does not throw, so the calling test runs on.
 */
#include "engine/review_store_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brelin::test {

RawDb::RawDb(const std::filesystem::path& path) {
  // Creates the file when it is missing, so a fixture can start from a bare path.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
  }
}

// SQLite usually hands out a handle even when opening fails, and that handle must be closed too.
// Closing a null one does nothing.
RawDb::~RawDb() { sqlite3_close_v2(db_); }

// The text may hold several statements. They run in order up to the first that fails, and those
// before it keep their effect unless a transaction is open.
void RawDb::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << "fixture SQL failed: " << (message ? message : "?") << "\n" << sql;
  }
  // SQLite allocates the message, so it is freed with SQLite's own function, which accepts null
  // when there was no error.
  sqlite3_free(message);
}

std::vector<std::string> RawDb::column(const std::string& sql) {
  std::vector<std::string> values;
  sqlite3_stmt* statement = nullptr;
  // Only the first statement of the text is compiled, so a query here must be a single statement.
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "fixture query failed: " << sqlite3_errmsg(db_) << "\n" << sql;
    return values;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    // The text belongs to the statement and is valid only until the next step, hence the copy. A
    // NULL and the stored text 'NULL' look alike in the result.
    values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
  }
  sqlite3_finalize(statement);
  return values;
}

std::int64_t RawDb::count(const std::string& sql) {
  const auto values = column(sql);
  // With no row or a failed query the result is -1, which no COUNT can give, so it stays distinct
  // from an empty table's 0. A first value that does not start with a number makes stoll throw.
  return values.empty() ? -1 : std::stoll(values.front());
}

std::string RawDb::definition(const std::string& name) {
  // The name is pasted between quotes as it stands, so it must not contain a quote itself.
  const auto values = column("SELECT sql FROM sqlite_master WHERE name = '" + name + "'");
  return values.empty() ? std::string() : values.front();
}

std::int64_t answers_in_file_alone(const std::filesystem::path& db, const std::filesystem::path& scratch_dir) {
  const auto alone = scratch_dir / "alone.sqlite3";
  // Only the main file is copied. Answers that are still in the write-ahead log beside it are
  // therefore not counted. Overwriting lets a test call this repeatedly with one scratch folder.
  std::filesystem::copy_file(db, alone, std::filesystem::copy_options::overwrite_existing);
  return RawDb(alone).count("SELECT count(*) FROM review_events");
}

std::vector<std::string> table_names(RawDb& db) {
  // The name filter drops SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT
  // brings along.
  return db.column(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

std::vector<std::string> index_names(RawDb& db) {
  // Indexes that SQLite makes for PRIMARY KEY and UNIQUE constraints have no stored SQL, which is
  // how they are told from declared ones.
  return db.column("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
}

const std::vector<std::string>& version_14_tables() {
  // Kept in the order that table_names sorts by, so the two lists can be compared directly; a new
  // table has to go in at its sorted place.
  static const std::vector<std::string> tables = {
      "brelin_schema_version", "card_first_seen", "card_reversal_batches", "card_reversals", "card_schedules",
      "card_states",           "review_events",   "review_pass_items",     "review_passes"};
  return tables;
}

const std::vector<std::string>& version_14_indexes() {
  // Sorted in the same way, to match index_names.
  static const std::vector<std::string> indexes = {"card_first_seen_time", "card_states_active_type",
                                                   "review_events_datum_time", "review_pass_items_event",
                                                   "review_passes_started_at"};
  return indexes;
}

std::string text_of(const ReviewStoreError& error) { return review_store_error_text(error); }

namespace {

// What each earlier version changed, written as those versions wrote their tables: a database of version v
// holds every change introduced at v or before.
struct ShapeChange {
  // The entries must stay in ascending order, since they are run as listed and later ones alter
  // tables that earlier ones create.
  int introduced_in;
  const char* sql;
};

// Version 11 has no entry, so a database built for it differs from version 10 only in its stored
// number. Version 8 turns each suspension into a 'suspended' state before dropping the old table.
// Version 9 copies the states into a new table and renames it, because SQLite cannot add a CHECK
// to an existing column.
constexpr ShapeChange kShapeHistory[] = {
    {1,
     "CREATE TABLE brelin_schema_version (version INTEGER PRIMARY KEY CHECK (version > 0));"
     "CREATE TABLE review_events (id INTEGER PRIMARY KEY AUTOINCREMENT, datum_key TEXT NOT NULL, "
     "reviewed_at_unix_seconds INTEGER NOT NULL, prompt_guess INTEGER NOT NULL DEFAULT 0, "
     "recall_feedback INTEGER NOT NULL);"
     "CREATE INDEX review_events_datum_time ON review_events (datum_key, reviewed_at_unix_seconds, id);"
     "CREATE TABLE card_schedules (datum_key TEXT PRIMARY KEY, memory_state TEXT NOT NULL, "
     "due_at_unix_seconds INTEGER NOT NULL, stability_days REAL NOT NULL, difficulty REAL NOT NULL, "
     "elapsed_days INTEGER NOT NULL, scheduled_days INTEGER NOT NULL, repetitions INTEGER NOT NULL, "
     "lapses INTEGER NOT NULL, last_reviewed_at_unix_seconds INTEGER, last_recall_feedback INTEGER);"},
    {2, "CREATE TABLE card_suspensions (datum_key TEXT PRIMARY KEY);"},
    {3,
     "CREATE TABLE review_passes (id INTEGER PRIMARY KEY AUTOINCREMENT, started_at_unix_seconds INTEGER NOT "
     "NULL, "
     "finished_at_unix_seconds INTEGER NOT NULL, was_scheduled INTEGER NOT NULL, ended_early INTEGER NOT "
     "NULL, "
     "initial_questions INTEGER NOT NULL, total_questions INTEGER NOT NULL, "
     "unique_cards_reviewed INTEGER NOT NULL);"
     "CREATE TABLE review_pass_items (pass_id INTEGER NOT NULL REFERENCES review_passes(id) ON DELETE "
     "CASCADE, "
     "review_event_id INTEGER NOT NULL REFERENCES review_events(id) ON DELETE CASCADE, "
     "position INTEGER NOT NULL, was_repeat INTEGER NOT NULL, PRIMARY KEY (pass_id, position), "
     "UNIQUE (pass_id, review_event_id));"},
    {4, "ALTER TABLE card_schedules ADD COLUMN interval_seconds INTEGER NOT NULL DEFAULT 0;"},
    {5, "CREATE TABLE card_reversals (datum_key TEXT PRIMARY KEY);"},
    {6,
     "CREATE TABLE card_reversal_batches (id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "created_at_unix_seconds INTEGER NOT NULL);"
     "ALTER TABLE card_reversals ADD COLUMN created_by TEXT NOT NULL DEFAULT 'manual';"
     "ALTER TABLE card_reversals ADD COLUMN bulk_batch_id INTEGER;"
     "ALTER TABLE card_reversals ADD COLUMN created_at_unix_seconds INTEGER;"},
    {7, "CREATE TABLE card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"},
    {8,
     "CREATE TABLE card_states (datum_key TEXT NOT NULL, state_type TEXT NOT NULL, "
     "ended_at_unix_seconds INTEGER, PRIMARY KEY (datum_key, state_type));"
     "INSERT INTO card_states SELECT datum_key, 'suspended', NULL FROM card_suspensions;"
     "DROP TABLE card_suspensions;"},
    {9,
     "CREATE TABLE card_states_v9 (datum_key TEXT NOT NULL, "
     "state_type TEXT NOT NULL CHECK (state_type IN ('deferred', 'flag', 'suspended')), "
     "ended_at_unix_seconds INTEGER CHECK (ended_at_unix_seconds IS NULL OR ended_at_unix_seconds >= 0), "
     "PRIMARY KEY (datum_key, state_type));"
     "INSERT INTO card_states_v9 SELECT * FROM card_states; DROP TABLE card_states;"
     "ALTER TABLE card_states_v9 RENAME TO card_states;"
     "CREATE INDEX card_states_active_type ON card_states (state_type, ended_at_unix_seconds, datum_key);"},
    {10, "ALTER TABLE card_reversal_exclusions RENAME TO legacy_card_reversal_exclusions;"},
    {12,
     "ALTER TABLE card_schedules ADD COLUMN scheduler_algorithm TEXT NOT NULL DEFAULT 'legacy_fsrs_like_v1';"
     "ALTER TABLE card_schedules ADD COLUMN learning_step_index INTEGER;"},
    {13,
     "CREATE TABLE card_first_seen (datum_key TEXT PRIMARY KEY, first_seen_at_unix_seconds INTEGER NOT NULL);"
     "CREATE INDEX card_first_seen_time ON card_first_seen (first_seen_at_unix_seconds, datum_key);"},
};

}  // namespace

// Expects a path with no such database yet, as the first CREATE TABLE would fail on an existing
// one. The tables come out empty except for the version.
void build_older_review_database(const std::filesystem::path& path, int version) {
  RawDb db(path);
  db.exec("BEGIN");
  for (const ShapeChange& change : kShapeHistory) {
    // For version 5 this runs the entries 1 to 5 and skips the rest, which leaves card_suspensions
    // in place and card_reversals with its key column only.
    if (change.introduced_in <= version) db.exec(change.sql);
  }
  // Needs the table from entry 1, so the version must be at least 1. One row is stored, not one
  // for each change replayed.
  db.exec("INSERT INTO brelin_schema_version (version) VALUES (" + std::to_string(version) + ");");
  db.exec("COMMIT");
}

}  // namespace brelin::test
