#include "engine/sqlite_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "common/ascii_text.h"

namespace brelin {
namespace {

ReviewStoreError sqlite_failure(int code, std::string message) {
  return ReviewStoreError::Sqlite{code, std::move(message)};
}

constexpr std::string_view kNestedSavepoint = "brelin_nested_write";
// The answer path runs a handful of statements; a few more places leave room for other repeated work
// without letting texts built at run time pile up.
constexpr std::size_t kCachedStatements = 32;

// SQLite opens what the name points to and reads it at once: a pipe would hold the open for good and a device
// be read without end. Nothing there is fine (the file is made), and an error of the look is left to SQLite.
SqliteResult refuse_non_regular_file(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return Ok{};
  return fail(sqlite_failure(SQLITE_CANTOPEN, name + " is not a regular file"));
}

}  // namespace

void initialize_sqlite() noexcept { (void)sqlite3_initialize(); }

// ---- SqliteDb ----

SqliteValue<std::string> sqlite_file_name(const std::filesystem::path& path, std::string_view role) {
  // On Linux a path is bytes; SQLite gets them exactly as they are.
  std::string name = path.native();
  if (name.empty())
    return fail(sqlite_failure(SQLITE_CANTOPEN, "the " + std::string(role) + " path is empty"));
  if (name.find('\0') != std::string::npos) {
    return fail(
        sqlite_failure(SQLITE_CANTOPEN, "the " + std::string(role) + " path contains a NUL character"));
  }
  // A relative name could read as ":memory:" or, where SQLite is built to accept URIs everywhere, as a
  // "file:" URI with options; "./" keeps it a plain file name.
  if (name.front() != '/') name.insert(0, "./");
  return name;
}

SqliteValue<SqliteDb> SqliteDb::open_file(const std::filesystem::path& path, const std::string& vfs) {
  auto name = sqlite_file_name(path, "database");
  if (!name) return fail(std::move(name).error());
  return open_with_name(*name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
}

SqliteValue<SqliteDb> SqliteDb::open_file_read_only(const std::filesystem::path& path,
                                                    const std::string& vfs) {
  auto name = sqlite_file_name(path, "database");
  if (!name) return fail(std::move(name).error());
  auto db = open_with_name(*name, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs);
  if (!db) return db;
  const int code = sqlite3_db_config(db->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (code != SQLITE_OK) return fail(db->last_error(code));
  return db;
}

SqliteValue<SqliteDb> SqliteDb::open_in_memory() {
  return open_with_name(
      ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_MEMORY, {});
}

SqliteValue<SqliteDb> SqliteDb::open_with_name(const std::string& name, int flags, const std::string& vfs) {
  if ((flags & SQLITE_OPEN_MEMORY) == 0) {
    if (auto regular = refuse_non_regular_file(name); !regular) return fail(std::move(regular).error());
  }
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &raw, flags, vfs.empty() ? nullptr : vfs.c_str());
  // SQLite may hand out a handle even on failure; owning it at once closes it on every path.
  SqliteDb db(raw);
  if (raw == nullptr) return fail(sqlite_failure(SQLITE_NOMEM, "out of memory"));
  if (code != SQLITE_OK) return fail(db.last_error(code));
  sqlite3_extended_result_codes(raw, 1);
  if (auto hardened = db.harden(); !hardened) return fail(std::move(hardened).error());
  return db;
}

// Review databases arrive in bundles and through sync, so their schema is outside input: no writes to the
// schema tables behind SQLite's back, no functions or virtual tables called from the stored schema, and no
// triggers (the program defines none) running on our statements.
SqliteResult SqliteDb::harden() {
  const auto set = [&](int option, int value) -> SqliteResult {
    const int code = sqlite3_db_config(db_, option, value, nullptr);
    if (code != SQLITE_OK) return fail(last_error(code));
    return Ok{};
  };
  if (auto r = set(SQLITE_DBCONFIG_DEFENSIVE, 1); !r) return r;
  if (auto r = set(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0); !r) return r;
  if (auto r = set(SQLITE_DBCONFIG_ENABLE_TRIGGER, 0); !r) return r;
  if (auto r = set(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0); !r) return r;
  const int code = sqlite3_busy_timeout(db_, 5000);
  if (code != SQLITE_OK) return fail(last_error(code));
  return Ok{};
}

namespace {

// Table names ignore ASCII case in SQLite, so a table created as "Review_Events" is the same table.
std::string table_name_key(std::string_view table) { return ascii_lowercase(table); }

// Closes `db`; the hook goes first, since a connection with statements still alive stays half-open.
void close_connection(sqlite3* db) {
  if (db == nullptr) return;
  sqlite3_update_hook(db, nullptr, nullptr);
  sqlite3_close_v2(db);
}

}  // namespace

SqliteDb::StatementCache::~StatementCache() {
  for (auto& [sql, entry] : entries) sqlite3_finalize(entry.statement);
}

SqliteDb::SqliteDb(sqlite3* db)
    : db_(db), reported_(std::make_unique<ReportedChanges>()), cache_(std::make_unique<StatementCache>()) {
  if (db_ == nullptr) return;
  sqlite3_update_hook(
      db_,
      [](void* data, int, const char*, const char* table, sqlite3_int64) noexcept {
        auto& reported = *static_cast<ReportedChanges*>(data);
        // A row the map cannot take stays unreported, which moves every table's marker.
        try {
          ++reported.rows_by_table[table_name_key(table)];
          ++reported.rows;
        } catch (...) {
        }
      },
      reported_.get());
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      reported_(std::move(other.reported_)),
      cache_(std::move(other.cache_)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
  if (this != &other) {
    cache_.reset();
    close_connection(db_);
    db_ = std::exchange(other.db_, nullptr);
    reported_ = std::move(other.reported_);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

// The cached statements go first, so that the close is complete at once: with the last connection gone,
// SQLite folds the write-ahead log into the database file and removes it.
SqliteDb::~SqliteDb() {
  cache_.reset();
  close_connection(db_);
}

SqliteResult SqliteDb::execute(const std::string& sql) {
  const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return fail(last_error(code));
  return Ok{};
}

SqliteValue<SqliteStatement> SqliteDb::prepare(std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return fail(sqlite_failure(SQLITE_TOOBIG, "statement too long"));
  }
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  SqliteStatement statement(raw, db_);
  if (code != SQLITE_OK) return fail(last_error(code));
  if (raw == nullptr) return fail(sqlite_failure(SQLITE_MISUSE, "empty statement"));
  return statement;
}

SqliteValue<SqliteStatement> SqliteDb::prepare_cached(std::string_view sql) {
  auto found = cache_->entries.find(std::string(sql));
  if (found == cache_->entries.end()) {
    if (cache_->entries.size() >= kCachedStatements) return prepare(sql);
    auto prepared = prepare(sql);
    if (!prepared) return prepared;
    found = cache_->entries.emplace(std::string(sql), StatementCache::Entry{}).first;
    found->second.statement = std::exchange(prepared->statement_, nullptr);
  }
  StatementCache::Entry& entry = found->second;
  if (entry.lent) return prepare(sql);
  entry.lent = true;
  return SqliteStatement(entry.statement, db_, &entry.lent);
}

SqliteResult SqliteDb::run_cached(std::string_view sql) {
  auto statement = prepare_cached(sql);
  if (!statement) return fail(std::move(statement).error());
  return statement->run();
}

SqliteValue<bool> SqliteDb::use_write_ahead_log() {
  // The pragma answers with the mode in force afterwards; a file system that cannot share the log's index
  // between connections leaves the old one.
  auto statement = prepare("PRAGMA journal_mode = WAL");
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  std::string mode;
  if (*row) {
    auto text = statement->column_text(0);
    if (!text) return fail(std::move(text).error());
    mode = ascii_lowercase(*text);
  }
  statement->reset();
  // FULL syncs the log at every commit, so a commit survives a power cut and not only a crash.
  if (auto synced = execute("PRAGMA synchronous = FULL"); !synced) return fail(std::move(synced).error());
  return mode == "wal";
}

std::int64_t SqliteDb::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

std::int64_t SqliteDb::changes() const { return sqlite3_changes64(db_); }

bool SqliteDb::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

SqliteValue<std::int64_t> SqliteDb::pragma_value(const char* sql) {
  // Kept prepared: every answer reads the change markers a few times.
  auto statement = prepare_cached(sql);
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return fail(sqlite_failure(SQLITE_ERROR, std::string(sql) + " returned no row"));
  return statement->column_int64(0);
}

SqliteValue<SqliteTableChangeMarker> SqliteDb::read_change_versions() {
  auto data_version = pragma_value("PRAGMA data_version");
  if (!data_version) return fail(std::move(data_version).error());
  auto schema_version = pragma_value("PRAGMA schema_version");
  if (!schema_version) return fail(std::move(schema_version).error());
  return SqliteTableChangeMarker{0, 0, *data_version, *schema_version};
}

SqliteTableChangeMarker SqliteDb::with_table_rows(SqliteTableChangeMarker versions,
                                                  std::string_view table) const {
  const auto found = reported_->rows_by_table.find(table_name_key(table));
  versions.table_changed_rows = found == reported_->rows_by_table.end() ? 0 : found->second;
  // Rows of a statement that failed half-way were reported but not counted, so the unreported figure can
  // also fall; it then still differs from the last reading unless an unreported change of the same size
  // came in between.
  versions.unreported_changed_rows = sqlite3_total_changes64(db_) - reported_->rows;
  return versions;
}

SqliteValue<SqliteTableChangeMarker> SqliteDb::table_change_marker(std::string_view table) {
  auto versions = read_change_versions();
  if (!versions) return fail(std::move(versions).error());
  return with_table_rows(*versions, table);
}

SqliteValue<std::pair<SqliteTableChangeMarker, SqliteTableChangeMarker>> SqliteDb::table_change_markers(
    std::string_view first, std::string_view second) {
  auto versions = read_change_versions();
  if (!versions) return fail(std::move(versions).error());
  return std::pair{with_table_rows(*versions, first), with_table_rows(*versions, second)};
}

SqliteValue<SqliteTableChangeMarker> SqliteDb::database_change_marker() {
  auto marker = table_change_marker("");
  if (marker) marker->table_changed_rows = sqlite3_total_changes64(db_);
  return marker;
}

void SqliteDb::stop_change_reports() { sqlite3_update_hook(db_, nullptr, nullptr); }

ReviewStoreError SqliteDb::last_error(int code) const {
  const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : nullptr;
  return sqlite_failure(code, message != nullptr ? message : sqlite3_errstr(code));
}

// ---- SqliteStatement ----

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      db_(other.db_),
      lent_(std::exchange(other.lent_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    release();
    statement_ = std::exchange(other.statement_, nullptr);
    db_ = other.db_;
    lent_ = std::exchange(other.lent_, nullptr);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { release(); }

void SqliteStatement::release() noexcept {
  if (lent_ == nullptr) {
    sqlite3_finalize(statement_);
  } else if (statement_ != nullptr) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *lent_ = false;
  }
  statement_ = nullptr;
  lent_ = nullptr;
}

SqliteResult SqliteStatement::check_bind(int code) const {
  if (code == SQLITE_OK) return Ok{};
  return fail(sqlite_failure(code, sqlite3_errmsg(db_)));
}

SqliteResult SqliteStatement::bind_int64(int index, std::int64_t value) {
  return check_bind(sqlite3_bind_int64(statement_, index, value));
}

SqliteResult SqliteStatement::bind_out_of_range(int index) const {
  return fail(sqlite_failure(
      SQLITE_RANGE, "value for parameter ?" + std::to_string(index) + " does not fit a 64-bit integer"));
}

SqliteResult SqliteStatement::bind(int index, double value) {
  return check_bind(sqlite3_bind_double(statement_, index, value));
}

SqliteResult SqliteStatement::bind(int index, std::string_view value) {
  // A non-null pointer even for an empty text, so it binds as '' and not as NULL.
  static constexpr char kEmpty[] = "";
  const char* data = value.empty() ? kEmpty : value.data();
  return check_bind(sqlite3_bind_text64(statement_, index, data, static_cast<sqlite3_uint64>(value.size()),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
}

SqliteResult SqliteStatement::bind(int index, std::nullopt_t) {
  return check_bind(sqlite3_bind_null(statement_, index));
}

SqliteValue<bool> SqliteStatement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  return fail(sqlite_failure(code, sqlite3_errmsg(db_)));
}

SqliteResult SqliteStatement::run() {
  while (true) {
    auto row = step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return Ok{};
  }
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string SqliteStatement::column_name(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name != nullptr ? name : "column " + std::to_string(column);
}

bool SqliteStatement::column_is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteResult SqliteStatement::expect_type(int column, int type, std::string_view wanted) const {
  const int actual = sqlite3_column_type(statement_, column);
  if (actual == type || (type == SQLITE_FLOAT && actual == SQLITE_INTEGER)) return Ok{};
  static constexpr const char* kTypeNames[] = {"", "an integer", "a real", "a text", "a blob", "NULL"};
  const char* found = actual >= 1 && actual <= 5 ? kTypeNames[actual] : "an unknown type";
  return fail(sqlite_failure(SQLITE_MISMATCH, "column " + column_name(column) + " holds " + found +
                                                  ", expected " + std::string(wanted)));
}

SqliteValue<std::int64_t> SqliteStatement::column_int64_in(int column, std::int64_t min, std::int64_t max,
                                                           std::string_view wanted) const {
  if (auto typed = expect_type(column, SQLITE_INTEGER, wanted); !typed) return fail(std::move(typed).error());
  const std::int64_t value = sqlite3_column_int64(statement_, column);
  if (value < min || value > max) {
    return fail(sqlite_failure(SQLITE_RANGE, "column " + column_name(column) + " holds " +
                                                 std::to_string(value) + ", which does not fit " +
                                                 std::string(wanted)));
  }
  return value;
}

SqliteValue<std::int64_t> SqliteStatement::column_int64(int column) const {
  return column_int64_in(column, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max(), "a 64-bit integer");
}

SqliteValue<std::uint32_t> SqliteStatement::column_uint32(int column) const {
  auto value =
      column_int64_in(column, 0, std::numeric_limits<std::uint32_t>::max(), "an unsigned 32-bit integer");
  if (!value) return fail(std::move(value).error());
  return static_cast<std::uint32_t>(*value);
}

SqliteValue<std::uint8_t> SqliteStatement::column_uint8(int column) const {
  auto value = column_int64_in(column, 0, 255, "an unsigned 8-bit integer");
  if (!value) return fail(std::move(value).error());
  return static_cast<std::uint8_t>(*value);
}

SqliteValue<double> SqliteStatement::column_double(int column) const {
  if (auto typed = expect_type(column, SQLITE_FLOAT, "a real"); !typed) return fail(std::move(typed).error());
  return sqlite3_column_double(statement_, column);
}

SqliteValue<std::string_view> SqliteStatement::column_text_view(int column) const {
  if (auto typed = expect_type(column, SQLITE_TEXT, "a text"); !typed) return fail(std::move(typed).error());
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  if (bytes == nullptr) return std::string_view();
  return std::string_view(bytes, static_cast<std::size_t>(size));
}

SqliteValue<std::string> SqliteStatement::column_text(int column) const {
  auto text = column_text_view(column);
  if (!text) return fail(std::move(text).error());
  return std::string(*text);
}

namespace {

// Lifts a reader of a NOT NULL column to one that reads NULL as nothing.
template <class T, class Read>
SqliteValue<std::optional<T>> read_optional(const SqliteStatement& statement, int column, Read read) {
  if (statement.column_is_null(column)) return std::optional<T>();
  auto value = read();
  if (!value) return fail(std::move(value).error());
  return std::optional<T>(std::move(*value));
}

}  // namespace

SqliteValue<std::optional<std::int64_t>> SqliteStatement::column_optional_int64(int column) const {
  return read_optional<std::int64_t>(*this, column, [&] { return column_int64(column); });
}

SqliteValue<std::optional<std::uint32_t>> SqliteStatement::column_optional_uint32(int column) const {
  return read_optional<std::uint32_t>(*this, column, [&] { return column_uint32(column); });
}

SqliteValue<std::optional<std::uint8_t>> SqliteStatement::column_optional_uint8(int column) const {
  return read_optional<std::uint8_t>(*this, column, [&] { return column_uint8(column); });
}

SqliteValue<std::optional<std::string>> SqliteStatement::column_optional_text(int column) const {
  return read_optional<std::string>(*this, column, [&] { return column_text(column); });
}

namespace {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace

// Same checks as the typed readers, in a form that costs a type test and a value read per column.
template <class T>
bool SqliteStatement::try_column(int column, T& field) const {
  const int type = sqlite3_column_type(statement_, column);
  if constexpr (IsOptional<T>::value) {
    if (type == SQLITE_NULL) {
      field.reset();
      return true;
    }
    typename T::value_type value{};
    if (!try_column(column, value)) return false;
    field = std::move(value);
    return true;
  } else if constexpr (std::is_same_v<T, double>) {
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
    field = sqlite3_column_double(statement_, column);
    return true;
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    if (type != SQLITE_TEXT) return false;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    field = bytes == nullptr ? T() : T(bytes, static_cast<std::size_t>(size));
    return true;
  } else {
    static_assert(std::is_integral_v<T>);
    if (type != SQLITE_INTEGER) return false;
    const std::int64_t value = sqlite3_column_int64(statement_, column);
    if (!std::in_range<T>(value)) return false;
    field = static_cast<T>(value);
    return true;
  }
}

template <class T>
SqliteResult SqliteStatement::column_into(int column, T& field) const {
  const auto keep = [&field](auto value) -> SqliteResult {
    if (!value) return fail(std::move(value).error());
    field = std::move(*value);
    return Ok{};
  };
  if constexpr (std::is_same_v<T, std::int64_t>) return keep(column_int64(column));
  if constexpr (std::is_same_v<T, std::uint32_t>) return keep(column_uint32(column));
  if constexpr (std::is_same_v<T, std::uint8_t>) return keep(column_uint8(column));
  if constexpr (std::is_same_v<T, double>) return keep(column_double(column));
  if constexpr (std::is_same_v<T, std::string>) return keep(column_text(column));
  if constexpr (std::is_same_v<T, std::string_view>) return keep(column_text_view(column));
  if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) return keep(column_optional_int64(column));
  if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) return keep(column_optional_uint32(column));
  if constexpr (std::is_same_v<T, std::optional<std::uint8_t>>) return keep(column_optional_uint8(column));
  if constexpr (std::is_same_v<T, std::optional<std::string>>) return keep(column_optional_text(column));
}

#define BRELIN_SQLITE_COLUMN_TYPE(T)                           \
  template bool SqliteStatement::try_column<T>(int, T&) const; \
  template SqliteResult SqliteStatement::column_into<T>(int, T&) const;
BRELIN_SQLITE_COLUMN_TYPE(std::int64_t)
BRELIN_SQLITE_COLUMN_TYPE(std::uint32_t)
BRELIN_SQLITE_COLUMN_TYPE(std::uint8_t)
BRELIN_SQLITE_COLUMN_TYPE(double)
BRELIN_SQLITE_COLUMN_TYPE(std::string)
BRELIN_SQLITE_COLUMN_TYPE(std::string_view)
BRELIN_SQLITE_COLUMN_TYPE(std::optional<std::int64_t>)
BRELIN_SQLITE_COLUMN_TYPE(std::optional<std::uint32_t>)
BRELIN_SQLITE_COLUMN_TYPE(std::optional<std::uint8_t>)
BRELIN_SQLITE_COLUMN_TYPE(std::optional<std::string>)
#undef BRELIN_SQLITE_COLUMN_TYPE

// ---- WriteTransaction ----

SqliteValue<WriteTransaction> WriteTransaction::begin(SqliteDb& db) {
  const bool nested = db.in_transaction();
  const std::string sql = nested ? "SAVEPOINT " + std::string(kNestedSavepoint) : "BEGIN IMMEDIATE";
  if (auto begun = db.run_cached(sql); !begun) return fail(std::move(begun).error());
  return WriteTransaction(db, nested);
}

WriteTransaction::WriteTransaction(WriteTransaction&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), nested_(other.nested_) {}

WriteTransaction::~WriteTransaction() { roll_back(); }

SqliteResult WriteTransaction::commit() {
  if (db_ == nullptr) return fail(sqlite_failure(SQLITE_MISUSE, "the transaction has already ended"));
  const std::string sql = nested_ ? "RELEASE " + std::string(kNestedSavepoint) : "COMMIT";
  auto committed = db_->run_cached(sql);
  if (!committed) return committed;  // the destructor rolls back what is still open
  db_ = nullptr;
  return Ok{};
}

void WriteTransaction::roll_back() noexcept {
  if (db_ == nullptr) return;
  SqliteDb& db = *std::exchange(db_, nullptr);
  if (!db.in_transaction()) return;  // SQLite already ended it (a failed COMMIT may do so)
  const std::string sql =
      nested_ ? "ROLLBACK TO " + std::string(kNestedSavepoint) + "; RELEASE " + std::string(kNestedSavepoint)
              : "ROLLBACK";
  (void)db.execute(sql);
}

}  // namespace brelin
