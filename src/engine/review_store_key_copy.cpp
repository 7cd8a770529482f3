// The copy a large key move writes, and its swap with the database.
#include "engine/review_store_key_copy.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/deck_paths.h"
#include "engine/moved_key_function.h"
#include "engine/review_store_rows.h"
#include "platform/file_ops.h"

namespace brelin::key_copy {
namespace {

// The database being copied, as the copy's connection attaches it.
constexpr std::string_view kSource = "brelin_source";

ReviewStoreError file_step_failed(const FileOpError& error) {
  return ReviewStoreError::Sqlite{SQLITE_IOERR, file_op_error_text(error)};
}

std::string sql_name(std::string_view name) {
  std::string text = "\"";
  for (const char c : name) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

// One entry of the stored schema, in the order SQLite made them.
struct SchemaEntry {
  bool is_table = false;
  std::string name;
  std::optional<std::string> sql;  // none for the indexes SQLite makes for a table's keys
};

// The tables and indexes (the only entries can_move_by_copy lets through), in creation order.
Result<std::vector<SchemaEntry>, ReviewStoreError> read_schema(SqliteDb& db) {
  auto statement = db.prepare("SELECT type = 'table', name, sql FROM sqlite_master ORDER BY rowid");
  if (!statement) return fail(std::move(statement).error());
  return review_rows::collect_rows<SchemaEntry>(
      *statement, [](const SqliteStatement& row) -> Result<SchemaEntry, ReviewStoreError> {
        SchemaEntry entry;
        auto is_table = row.column_int64(0);
        if (!is_table) return fail(std::move(is_table).error());
        entry.is_table = *is_table != 0;
        if (auto read = row.read_columns(1, entry.name, entry.sql); !read)
          return fail(std::move(read).error());
        return entry;
      });
}

bool is_sqlite_name(std::string_view name) {
  return name.size() >= 7 && sqlite3_strnicmp(name.data(), "sqlite_", 7) == 0;
}

// Whether the copy builds this table itself (SQLite makes sqlite_sequence with the first table that counts
// its ids).
bool is_copied_table(const SchemaEntry& entry) { return entry.is_table && !is_sqlite_name(entry.name); }

// Schema entries the copy cannot build again exactly: views, triggers, virtual tables and SQLite's own
// tables other than sqlite_sequence (statistics), and columns it cannot list (hidden or generated ones, and
// a column that hides the rowid).
constexpr std::string_view kEntriesBeyondTheCopy =
    "SELECT COUNT(*) FROM sqlite_master AS m WHERE m.type NOT IN ('table', 'index') "
    "OR (m.type = 'table' AND (m.name LIKE 'sqlite\\_%' ESCAPE '\\' AND m.name <> 'sqlite_sequence' "
    "OR m.sql LIKE 'CREATE VIRTUAL%')) "
    "OR (m.type = 'table' AND EXISTS (SELECT 1 FROM pragma_table_xinfo(m.name) AS c WHERE c.hidden <> 0 "
    "OR lower(c.name) IN ('rowid', 'oid', '_rowid_')))";

bool on_default_file_layer(SqliteDb& db) {
  const char* file = sqlite3_db_filename(db.handle(), "main");
  sqlite3_vfs* layer = nullptr;
  return file != nullptr && *file != '\0' &&
         sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_VFS_POINTER, &layer) == SQLITE_OK &&
         layer == sqlite3_vfs_find(nullptr);
}

Result<std::int64_t, ReviewStoreError> first_integer(SqliteDb& db, std::string_view sql) {
  auto statement = db.prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return fail(ReviewStoreError::Sqlite{SQLITE_ERROR, std::string(sql) + " returned no row"});
  return statement->column_int64(0);
}

// The settings of the database's file that the copy takes over: set before its first table, or after.
struct FileSettings {
  std::string before_tables;
  std::string after_tables;
};

Result<FileSettings, ReviewStoreError> read_file_settings(SqliteDb& db) {
  FileSettings settings;
  for (const char* name : {"page_size", "auto_vacuum", "user_version", "application_id"}) {
    auto value = first_integer(db, std::string("PRAGMA ") + name);
    if (!value) return fail(std::move(value).error());
    const bool before = std::string_view(name) == "page_size" || std::string_view(name) == "auto_vacuum";
    (before ? settings.before_tables : settings.after_tables)
        .append("PRAGMA ")
        .append(name)
        .append(" = ")
        .append(std::to_string(*value))
        .append(";");
  }
  auto encoding = db.prepare("PRAGMA encoding");
  if (!encoding) return fail(std::move(encoding).error());
  auto row = encoding->step();
  if (!row) return fail(std::move(row).error());
  if (*row) {
    auto text = encoding->column_text(0);
    if (!text) return fail(std::move(text).error());
    settings.before_tables += "PRAGMA encoding = " + sql_name(*text) + ";";
  }
  return settings;
}

// A private file until it is whole: no journal, no sync (the swap syncs it once), every page kept in memory
// until the end. The index builds sort in one block of memory up to the cache's size (a larger sort goes
// through temporary files), which costs less than temp_store = MEMORY's memory record by record. The rows were
// checked when they were written to the database, so their checks are not run again.
constexpr std::string_view kCopyConnectionSettings =
    "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -131072; "
    "PRAGMA ignore_check_constraints = ON;";

// A table's columns, and the positions in its primary key (0 for a column outside it).
struct TableColumn {
  std::string name;
  std::int64_t key_position = 0;
};

Result<std::vector<TableColumn>, ReviewStoreError> read_columns(SqliteDb& db, std::string_view table) {
  auto statement = db.prepare("SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid");
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, table); !bound) return fail(std::move(bound).error());
  return review_rows::collect_rows<TableColumn>(
      *statement, [](const SqliteStatement& row) -> Result<TableColumn, ReviewStoreError> {
        TableColumn column;
        if (auto read = row.read_columns(0, column.name, column.key_position); !read)
          return fail(std::move(read).error());
        return column;
      });
}

// The statement that copies a key-bearing table, each key passing through the moved-key function. The rows
// go in the order of the table's primary key with the keys moved (the id's order for a table whose key is
// its id), so that the table and the index of its key grow at their ends; a hidden rowid is no part of the
// data and is given anew. A table without a primary key keeps its rowids, in their order.
Result<std::string, ReviewStoreError> copy_moved_rows_statement(SqliteDb& source, std::string_view table) {
  auto columns = read_columns(source, table);
  if (!columns) return fail(std::move(columns).error());
  std::string names;
  std::string values;
  std::vector<std::pair<std::int64_t, std::string>> key_parts;
  for (const TableColumn& column : *columns) {
    const std::string name = sql_name(column.name);
    const std::string value =
        column.name == "datum_key" ? std::string(kKeyAfterMoveFunction) + "(" + name + ")" : name;
    names += (names.empty() ? "" : ", ") + name;
    values += (values.empty() ? "" : ", ") + value;
    if (column.key_position > 0) key_parts.emplace_back(column.key_position, value);
  }
  std::sort(key_parts.begin(), key_parts.end());
  std::string order;
  for (const auto& [position, value] : key_parts) order += (order.empty() ? "" : ", ") + value;
  if (order.empty()) {
    names.insert(0, "rowid, ");
    values.insert(0, "rowid, ");
    order = "rowid";
  }
  return "INSERT INTO main." + sql_name(table) + " (" + names + ") SELECT " + values + " FROM " +
         std::string(kSource) + "." + sql_name(table) + " ORDER BY " + order;
}

// The statement that copies one table: a key-bearing one as above, any other as it is, which lets SQLite
// carry its records and their rowids over without reading them.
Result<std::string, ReviewStoreError> copy_rows_statement(SqliteDb& source, std::string_view table,
                                                          bool moves_keys) {
  if (moves_keys) return copy_moved_rows_statement(source, table);
  return "INSERT INTO main." + sql_name(table) + " SELECT * FROM " + std::string(kSource) + "." +
         sql_name(table);
}

bool is_key_table(std::span<const std::string_view> key_tables, std::string_view table) {
  for (std::string_view key_table : key_tables) {
    if (sqlite3_stricmp(std::string(key_table).c_str(), std::string(table).c_str()) == 0) return true;
  }
  return false;
}

Result<void, ReviewStoreError> run_sql(SqliteDb& db, std::string_view sql) {
  auto statement = db.prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  return statement->run();
}

// Every table's rows, then SQLite's count of ids given, as the source holds it. Returns the review events
// whose key moved.
Result<std::uint64_t, ReviewStoreError> copy_rows(SqliteDb& source, SqliteDb& copy,
                                                  std::span<const SchemaEntry> schema,
                                                  std::span<const std::string_view> key_tables,
                                                  const MovedKeyFunction& moved) {
  std::uint64_t moved_events = 0;
  bool counts_ids = false;
  for (const SchemaEntry& entry : schema) {
    counts_ids = counts_ids || (entry.is_table && entry.name == "sqlite_sequence");
    if (!is_copied_table(entry)) continue;
    auto sql = copy_rows_statement(source, entry.name, is_key_table(key_tables, entry.name));
    if (!sql) return fail(std::move(sql).error());
    const std::uint64_t moved_before = moved.moved_keys();
    if (auto copied = run_sql(copy, *sql); !copied) return fail(std::move(copied).error());
    if (entry.name == "review_events") moved_events = moved.moved_keys() - moved_before;
  }
  if (counts_ids) {
    if (auto ids = copy.execute("DELETE FROM main.sqlite_sequence; INSERT INTO main.sqlite_sequence SELECT * "
                                "FROM " +
                                std::string(kSource) + ".sqlite_sequence");
        !ids) {
      return fail(std::move(ids).error());
    }
  }
  return moved_events;
}

// The schema's statements of one kind, in the order SQLite made them.
Result<void, ReviewStoreError> build_entries(SqliteDb& copy, std::span<const SchemaEntry> schema,
                                             bool tables) {
  for (const SchemaEntry& entry : schema) {
    if (entry.is_table != tables || !entry.sql || (tables && !is_copied_table(entry))) continue;
    if (auto built = run_sql(copy, *entry.sql); !built) return built;
  }
  return Ok{};
}

// The copy's one transaction. Deferred, unlike a WriteTransaction: an immediate one would ask for the write
// lock of the attached database too, which the store holds.
Result<std::uint64_t, ReviewStoreError> fill_copy(SqliteDb& source, SqliteDb& copy,
                                                  std::span<const SchemaEntry> schema,
                                                  const FileSettings& settings,
                                                  std::span<const std::string_view> key_tables,
                                                  std::span<const DatumKeyRename> applied) {
  const MovedKeyTable moved_keys(applied);
  const MovedKeyFunction moved(copy.handle(), moved_keys, KeptKeyResult::Key);
  if (!moved.registered()) return fail(copy.last_error(sqlite3_errcode(copy.handle())));
  if (auto begun = copy.execute("BEGIN"); !begun) return fail(std::move(begun).error());
  if (auto tables = build_entries(copy, schema, true); !tables) return fail(std::move(tables).error());
  auto moved_events = copy_rows(source, copy, schema, key_tables, moved);
  if (!moved_events) return fail(std::move(moved_events).error());
  // Built after the rows, each from one sort, instead of growing by a look-up per row.
  if (auto indexes = build_entries(copy, schema, false); !indexes) return fail(std::move(indexes).error());
  if (auto set = copy.execute(settings.after_tables); !set) return fail(std::move(set).error());
  if (auto committed = copy.execute("COMMIT"); !committed) return fail(std::move(committed).error());
  return *moved_events;
}

// `store` after its connection closed: open again on `path`, or the error of the reopening.
Result<void, ReviewStoreError> reopen(ReviewStore& store, const std::filesystem::path& path) {
  auto reopened = open_copied_review_store(path);
  if (!reopened) return fail(std::move(reopened).error());
  store = std::move(*reopened);
  return Ok{};
}

// Whether SQLite left any of its files beside the database after the store's connection closed: the last
// connection to close removes the log and its index, so another connection still has the file open.
bool side_files_remain(const std::filesystem::path& database, FileSystem& fs) {
  for (const auto& side : sqlite_side_files(database)) {
    auto kind = fs.file_kind(side, FollowLinks::No);
    if (!kind || *kind != FileKind::Missing) return true;
  }
  return false;
}

}  // namespace

Result<CopyFile, ReviewStoreError> CopyFile::beside(ReviewStore& store, FileSystem& fs) {
  std::filesystem::path database(sqlite3_db_filename(store.db().handle(), "main"));
  auto path = allocate_temporary_file_path(database, fs);
  if (!path) return fail(file_step_failed(path.error()));
  return CopyFile(std::move(*path), std::move(database), fs);
}

CopyFile::CopyFile(CopyFile&& other) noexcept
    : path_(std::move(other.path_)),
      database_(std::move(other.database_)),
      fs_(other.fs_),
      placed_(std::exchange(other.placed_, true)) {}

CopyFile::~CopyFile() {
  // A copy that never reached its place is only a leftover; failing to remove it loses nothing.
  if (!placed_) (void)fs_->remove_file(path_);
}

Result<bool, ReviewStoreError> can_move_by_copy(ReviewStore& store) {
  if (store.write_ahead_log_unavailable() || !on_default_file_layer(store.db())) return false;
  auto beyond = first_integer(store.db(), kEntriesBeyondTheCopy);
  if (!beyond) return fail(std::move(beyond).error());
  return *beyond == 0;
}

Result<std::uint64_t, ReviewStoreError> write_moved_copy(ReviewStore& store, const CopyFile& copy,
                                                         std::span<const std::string_view> key_tables,
                                                         std::span<const DatumKeyRename> applied) {
  SqliteDb& source = store.db();
  auto schema = read_schema(source);
  if (!schema) return fail(std::move(schema).error());
  auto settings = read_file_settings(source);
  if (!settings) return fail(std::move(settings).error());
  auto target = SqliteDb::open_file(copy.path());
  if (!target) return fail(std::move(target).error());
  target->stop_change_reports();
  if (auto set = target->execute(settings->before_tables + std::string(kCopyConnectionSettings)); !set)
    return fail(std::move(set).error());
  auto source_name = sqlite_file_name(copy.database(), "database");
  if (!source_name) return fail(std::move(source_name).error());
  if (auto attached = review_rows::run_statement(*target, "ATTACH DATABASE ?1 AS " + std::string(kSource),
                                                 std::string_view(*source_name));
      !attached) {
    return fail(std::move(attached).error());
  }
  // A failure leaves the transaction open; closing the connection ends it, and the copy goes with its file.
  return fill_copy(source, *target, *schema, *settings, key_tables, applied);
}

Result<void, ReviewStoreError> flush_copy(const CopyFile& copy) {
  auto flushed = sync_file_at(copy.path(), copy.fs());
  if (flushed) return Ok{};
  return fail(file_step_failed(
      io_error_with_context("could not replace the review database", copy.database(), flushed.error())));
}

Result<bool, ReviewStoreError> put_copy_in_place(ReviewStore& store, CopyFile& copy) {
  const std::filesystem::path& database = copy.database();
  { const ReviewStore closing = std::move(store); }
  if (side_files_remain(database, copy.fs())) {
    if (auto reopened = reopen(store, database); !reopened) return fail(std::move(reopened).error());
    return false;
  }
  auto replaced = replace_file_atomically(copy.path(), database, copy.fs());
  if (!replaced) {
    if (auto reopened = reopen(store, database); !reopened) return fail(std::move(reopened).error());
    return fail(
        file_step_failed(io_error_with_context("could not replace the review database", database,
                                               IoError{replaced.error().kind, replaced.error().text})));
  }
  copy.placed();
  if (auto reopened = reopen(store, database); !reopened) return fail(std::move(reopened).error());
  return true;
}

}  // namespace brelin::key_copy
