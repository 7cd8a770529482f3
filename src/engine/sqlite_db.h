// A small RAII layer over the SQLite C API for the review store.
//
// SqliteDb owns one connection, SqliteStatement one prepared statement and WriteTransaction one open write
// transaction; each releases what it holds when it goes away, so no path can leak a handle or leave a
// transaction open. Every failure comes back as ReviewStoreError::Sqlite with SQLite's own message (or, for
// failures raised here, a description of the bad value).
//
// Threads: a connection is opened without SQLite's mutex. A SqliteDb, and everything prepared on it, is used
// by one thread at a time; it may be moved to another thread between uses.
#pragma once

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "common/result.h"
#include "engine/review_store_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brelin {

using SqliteResult = Result<void, ReviewStoreError>;
template <class T>
using SqliteValue = Result<T, ReviewStoreError>;

class SqliteStatement;

// A reading that differs from an earlier one of the same connection whenever one table's rows may have
// changed in between: the rows this connection changed in that table as SQLite's update hook reports them,
// the rows it changed without a report (a whole table emptied at once, in any table), "PRAGMA data_version"
// (another connection's commit) and "PRAGMA schema_version" (a table dropped, renamed or made anew).
struct SqliteTableChangeMarker {
  std::int64_t table_changed_rows = 0;
  std::int64_t unreported_changed_rows = 0;
  std::int64_t data_version = 0;
  std::int64_t schema_version = 0;

  friend bool operator==(const SqliteTableChangeMarker&, const SqliteTableChangeMarker&) = default;
};

// The name to hand SQLite for exactly the file at `path`: its bytes unchanged, a relative one anchored with
// "./" so that it never reads as ":memory:" or as a "file:" URI. Errors: Sqlite for an empty path or one
// holding a NUL byte; `role` ("database", "snapshot") names the path in that text.
[[nodiscard]] SqliteValue<std::string> sqlite_file_name(const std::filesystem::path& path,
                                                        std::string_view role);

// Readies SQLite on the calling thread. Its first use reads the environment (where its temporary files go),
// which no thread may do while another changes it, as the toolkit does as it starts: a program that starts
// threads beside the toolkit's start calls this first. Failures are left to the first open, which reports
// them.
void initialize_sqlite() noexcept;

class SqliteDb {
 public:
  // Opens (and creates when missing) the database file at `path`, handing SQLite the path's bytes unchanged.
  // The name is never read as a URI. `vfs` names one of SQLite's file-system layers (empty: the default
  // one). Errors: Sqlite for a path holding a NUL byte, an empty path, an unknown layer or a file SQLite
  // cannot open. Nothing of the file is read yet; a file that is not a database fails later, at the first
  // statement.
  [[nodiscard]] static SqliteValue<SqliteDb> open_file(const std::filesystem::path& path,
                                                       const std::string& vfs = {});
  // Opens the existing database file at `path` for reading only: the file is never created and never
  // written through this connection, and closing it folds no log into the file. Errors: those of open_file,
  // and Sqlite for a missing file.
  [[nodiscard]] static SqliteValue<SqliteDb> open_file_read_only(const std::filesystem::path& path,
                                                                 const std::string& vfs = {});
  // A private, empty in-memory database.
  [[nodiscard]] static SqliteValue<SqliteDb> open_in_memory();

  SqliteDb(SqliteDb&& other) noexcept;
  SqliteDb& operator=(SqliteDb&& other) noexcept;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;
  // Closes the connection; SQLite rolls back a transaction still open.
  ~SqliteDb();

  // Runs one or more statements separated by semicolons, stopping at the first failure.
  [[nodiscard]] SqliteResult execute(const std::string& sql);
  [[nodiscard]] SqliteValue<SqliteStatement> prepare(std::string_view sql);
  // The statement of `sql` prepared once for this connection and kept until it closes; the handle resets
  // it (bindings cleared) when it goes away. For statements of fixed text run again and again, such as an
  // answer's. A statement already lent out, or one past the cache's few places, comes freshly prepared.
  // Errors: those of prepare.
  [[nodiscard]] SqliteValue<SqliteStatement> prepare_cached(std::string_view sql);
  // Runs one statement of fixed text through the cache, to its end.
  [[nodiscard]] SqliteResult run_cached(std::string_view sql);

  // Switches the database to the write-ahead log with a sync at every commit. Returns true when the log is in
  // use; false when the file system cannot hold one (no shared memory beside the file, for one), the
  // database then keeping its rollback journal, also with a sync at every commit. Errors: Sqlite when the
  // pragmas themselves fail.
  [[nodiscard]] SqliteValue<bool> use_write_ahead_log();

  // The row id of this connection's last successful INSERT.
  std::int64_t last_insert_rowid() const;
  // Rows changed by the last INSERT, UPDATE or DELETE of this connection.
  std::int64_t changes() const;
  // True while an explicit transaction (or savepoint) is open.
  bool in_transaction() const;
  // The change marker of the table `table` (of any attached database). Inside an open transaction it does
  // not see a later rollback, so only a reading taken outside one is to be trusted.
  // Errors: Sqlite when a pragma fails.
  [[nodiscard]] SqliteValue<SqliteTableChangeMarker> table_change_marker(std::string_view table);
  // The change markers of two tables from one reading of the pragmas, as table_change_marker gives each.
  [[nodiscard]] SqliteValue<std::pair<SqliteTableChangeMarker, SqliteTableChangeMarker>> table_change_markers(
      std::string_view first, std::string_view second);

  // The same for the whole database: `table_changed_rows` counts every row this connection changed.
  [[nodiscard]] SqliteValue<SqliteTableChangeMarker> database_change_marker();

  // Stops counting the rows this connection changes, for a private connection whose change markers no one
  // reads (a database file being written whole): spares a call per row. Its markers mean nothing afterwards.
  void stop_change_reports();

  // The error SQLite holds for this connection after a failed call that returned `code`.
  ReviewStoreError last_error(int code) const;

  // The raw handle, for the few calls this layer does not wrap. The SqliteDb keeps ownership.
  sqlite3* handle() const { return db_; }

 private:
  // Rows changed through this connection, as the update hook reports them.
  struct ReportedChanges {
    std::unordered_map<std::string, std::int64_t> rows_by_table;
    std::int64_t rows = 0;
  };
  // Statements kept by prepare_cached, finalized before the connection closes.
  struct StatementCache {
    struct Entry {
      sqlite3_stmt* statement = nullptr;
      bool lent = false;
    };
    std::unordered_map<std::string, Entry> entries;
    ~StatementCache();
  };

  explicit SqliteDb(sqlite3* db);
  [[nodiscard]] static SqliteValue<SqliteDb> open_with_name(const std::string& name, int flags,
                                                            const std::string& vfs);
  [[nodiscard]] SqliteResult harden();
  [[nodiscard]] SqliteValue<std::int64_t> pragma_value(const char* sql);
  // "PRAGMA data_version" and "PRAGMA schema_version", in a marker whose row counts are still to be filled.
  [[nodiscard]] SqliteValue<SqliteTableChangeMarker> read_change_versions();
  // `versions` with the row counts of `table` filled in.
  SqliteTableChangeMarker with_table_rows(SqliteTableChangeMarker versions, std::string_view table) const;

  sqlite3* db_ = nullptr;
  // Kept apart, so that the hook's pointer stays valid when the connection object moves.
  std::unique_ptr<ReportedChanges> reported_;
  // Kept apart, so that a lent statement's flag stays valid when the connection object moves.
  std::unique_ptr<StatementCache> cache_;
};

// A prepared statement with parameters numbered from 1 and columns from 0. Bind, then step through the rows;
// `reset` makes it ready for the next set of parameters. The statement must not outlive its SqliteDb.
class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Any integer type; bool binds as 1 or 0. An unsigned value past the signed 64-bit range is refused.
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  [[nodiscard]] SqliteResult bind(int index, T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (value > static_cast<T>(INT64_MAX)) return bind_out_of_range(index);
    }
    return bind_int64(index, static_cast<std::int64_t>(value));
  }
  [[nodiscard]] SqliteResult bind(int index, double value);
  // The text is copied by SQLite, so the argument need not outlive the call.
  [[nodiscard]] SqliteResult bind(int index, std::string_view value);
  [[nodiscard]] SqliteResult bind(int index, std::nullopt_t);
  template <class T>
  [[nodiscard]] SqliteResult bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, std::nullopt);
  }
  // Binds the values to ?1, ?2, ... in order, stopping at the first failure.
  template <class... Values>
  [[nodiscard]] SqliteResult bind_all(const Values&... values) {
    int index = 0;
    SqliteResult result;
    ((result ? (result = bind(++index, values), 0) : 0), ...);
    return result;
  }

  // Advances to the next row: true when a row is there, false when the statement is done.
  [[nodiscard]] SqliteValue<bool> step();
  // Runs a statement that returns no rows we need, to its end.
  [[nodiscard]] SqliteResult run();
  // Makes the statement ready to run again; bindings are cleared.
  void reset();

  // Typed column readers: a NULL, a value of another storage class or one outside the target's range is a
  // Sqlite error naming the column. Real columns accept integers too.
  [[nodiscard]] SqliteValue<std::int64_t> column_int64(int column) const;
  [[nodiscard]] SqliteValue<std::uint32_t> column_uint32(int column) const;
  [[nodiscard]] SqliteValue<std::uint8_t> column_uint8(int column) const;
  [[nodiscard]] SqliteValue<double> column_double(int column) const;
  [[nodiscard]] SqliteValue<std::string> column_text(int column) const;
  // The text without a copy, valid until the next step, reset or read of the same column as another type.
  [[nodiscard]] SqliteValue<std::string_view> column_text_view(int column) const;
  // The same, with NULL read as nothing.
  [[nodiscard]] SqliteValue<std::optional<std::int64_t>> column_optional_int64(int column) const;
  [[nodiscard]] SqliteValue<std::optional<std::uint32_t>> column_optional_uint32(int column) const;
  [[nodiscard]] SqliteValue<std::optional<std::uint8_t>> column_optional_uint8(int column) const;
  [[nodiscard]] SqliteValue<std::optional<std::string>> column_optional_text(int column) const;
  bool column_is_null(int column) const;

  // Reads columns `first`, `first` + 1, ... into `fields` in order, each checked exactly as the reader of its
  // type above checks it (std::int64_t, std::uint32_t, std::uint8_t, double, std::string, std::string_view
  // and the optional ones). The first column that does not fit ends the read with that reader's error; the
  // fields before it are set. One call for a whole row, for scans over many rows.
  template <class... Fields>
  [[nodiscard]] SqliteResult read_columns(int first, Fields&... fields) const {
    int column = first;
    SqliteResult result;
    (void)(read_column(column++, fields, result) && ...);
    return result;
  }

 private:
  friend class SqliteDb;
  SqliteStatement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}
  // A statement of the connection's cache: reset, not finalized, when the handle goes; `lent` is cleared.
  SqliteStatement(sqlite3_stmt* statement, sqlite3* db, bool* lent)
      : statement_(statement), db_(db), lent_(lent) {}
  void release() noexcept;
  [[nodiscard]] SqliteResult bind_int64(int index, std::int64_t value);
  [[nodiscard]] SqliteResult bind_out_of_range(int index) const;
  [[nodiscard]] SqliteResult check_bind(int code) const;
  [[nodiscard]] SqliteResult expect_type(int column, int type, std::string_view wanted) const;
  [[nodiscard]] SqliteValue<std::int64_t> column_int64_in(int column, std::int64_t min, std::int64_t max,
                                                          std::string_view wanted) const;
  std::string column_name(int column) const;
  // The fast check of a column for read_columns: false where the typed reader would fail.
  template <class T>
  bool try_column(int column, T& field) const;
  // The typed reader of T, kept for the column try_column refused, so that its error is the reader's own.
  template <class T>
  [[nodiscard]] SqliteResult column_into(int column, T& field) const;
  template <class T>
  bool read_column(int column, T& field, SqliteResult& result) const {
    if (try_column(column, field)) return true;
    result = column_into(column, field);
    return false;
  }

  sqlite3_stmt* statement_ = nullptr;
  sqlite3* db_ = nullptr;
  bool* lent_ = nullptr;  // set for a statement borrowed from the cache
};

// An open write transaction. At the outermost level it begins with "BEGIN IMMEDIATE" (taking the write lock
// at once) and ends with "COMMIT"; inside another transaction it is a savepoint, so operations compose.
// Destroying it without a successful commit rolls everything back and ignores a failure of that rollback.
// A failed commit returns its error; the destructor then rolls back whatever SQLite left open, so the
// connection is always usable afterwards.
class WriteTransaction {
 public:
  [[nodiscard]] static SqliteValue<WriteTransaction> begin(SqliteDb& db);

  WriteTransaction(WriteTransaction&& other) noexcept;
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();

  [[nodiscard]] SqliteResult commit();

 private:
  WriteTransaction(SqliteDb& db, bool nested) : db_(&db), nested_(nested) {}
  void roll_back() noexcept;

  SqliteDb* db_ = nullptr;  // null once committed or moved from
  bool nested_ = false;
};

}  // namespace brelin
