// Hands every row of a table scan to a C++ function from inside SQLite's own loop, without a step and a call
// per column for each row: for scans over a million answers, where those calls cost more than the reading.
//
// Threads: those of the connection (one thread at a time).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <sqlite3.h>

#include "engine/sqlite_db.h"

namespace brelin {

// The values of one visited row, valid during the visit only.
class SqliteRowValues {
 public:
  SqliteRowValues(sqlite3_value** values, int count) : values_(values), count_(count) {}

  int size() const { return count_; }
  // Both read inline: a million rows call them several times each, and a call returning the optional
  // through memory stalled on reading it back.
  // The text of value `index`, or nothing when it is not stored as text. Not NUL-checked.
  std::optional<std::string_view> text(int index) const {
    sqlite3_value* value = values_[index];
    if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (bytes == nullptr) return std::string_view();
    return std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value)));
  }
  // Value `index`, or nothing when it is not stored as an integer.
  std::optional<std::int64_t> integer(int index) const {
    sqlite3_value* value = values_[index];
    if (sqlite3_value_type(value) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_value_int64(value);
  }

 private:
  sqlite3_value** values_;
  int count_;
};

// Calls `visit(const SqliteRowValues&) -> bool` with `columns` (a select list) of every row of `table`, in
// the scan order that `order_by` names (an ORDER BY the table's own order needs, so that SQLite scans
// without sorting; callers that depend on it check it, for example by visiting the row id). `where`, when not
// empty, is a condition on the table's own columns that a row must meet to be visited (a range of row ids,
// which SQLite seeks instead of scanning). Stops when `visit` returns false.
// Returns true when every row was visited; false when `visit` stopped, or when the connection cannot take
// the visiting function at the moment (registering it on first use or binding the visitor failed): the
// caller then reads its rows the usual way.
// Errors: Sqlite when the scan itself fails. An exception thrown by `visit` ends the scan and is rethrown.
template <class Visit>
[[nodiscard]] SqliteValue<bool> visit_table_rows(SqliteDb& db, std::string_view columns,
                                                 std::string_view table, std::string_view order_by,
                                                 Visit& visit, std::string_view where = {});

// The type-erased visitor behind visit_table_rows.
struct SqliteRowVisitor {
  void* visit = nullptr;
  bool (*call)(void* visit, const SqliteRowValues& row) = nullptr;
};
[[nodiscard]] SqliteValue<bool> visit_table_rows_with(SqliteDb& db, std::string_view columns,
                                                      std::string_view table, std::string_view order_by,
                                                      SqliteRowVisitor visitor, std::string_view where = {});

template <class Visit>
SqliteValue<bool> visit_table_rows(SqliteDb& db, std::string_view columns, std::string_view table,
                                   std::string_view order_by, Visit& visit, std::string_view where) {
  const SqliteRowVisitor visitor{&visit, [](void* erased, const SqliteRowValues& row) -> bool {
                                   return (*static_cast<Visit*>(erased))(row);
                                 }};
  return visit_table_rows_with(db, columns, table, order_by, visitor, where);
}

}  // namespace brelin
