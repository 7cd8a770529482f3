#include "engine/sqlite_row_visit.h"

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace brelin {
namespace {

constexpr const char* kVisitFunction = "brelin_visit_row";
constexpr const char* kVisitPointerType = "brelin_row_visit";

// What one scan's calls share: the visitor and how the scan ended.
struct VisitRun {
  SqliteRowVisitor visitor;
  bool stopped = false;
  std::exception_ptr thrown;
};

// The run of this scan: taken from argument 0 on the first row and kept beside it by SQLite for the
// following rows, which spares each row the comparison of the pointer's type name.
VisitRun* scan_run(sqlite3_context* context, sqlite3_value* argument) {
  if (auto* kept = static_cast<VisitRun*>(sqlite3_get_auxdata(context, 0))) return kept;
  auto* run = static_cast<VisitRun*>(sqlite3_value_pointer(argument, kVisitPointerType));
  if (run != nullptr) sqlite3_set_auxdata(context, 0, run, nullptr);
  return run;
}

// The SQL function: argument 0 is the run, the others the row's values. It returns NULL, so the WHERE that
// calls it keeps no row; stopping raises an error, which ends the scan.
void visit_row(sqlite3_context* context, int count, sqlite3_value** values) {
  VisitRun* run = scan_run(context, values[0]);
  if (run == nullptr) {
    sqlite3_result_error(context, "row visit without a visitor", -1);
    return;
  }
  try {
    if (run->visitor.call(run->visitor.visit, SqliteRowValues(values + 1, count - 1))) return;
  } catch (...) {
    run->thrown = std::current_exception();
  }
  run->stopped = true;
  sqlite3_result_error(context, "row visit stopped", -1);
}

// Only our own statements may call it: never a view, trigger or schema of a database from outside.
bool register_visit_function(sqlite3* db) {
  return sqlite3_create_function_v2(db, kVisitFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                    visit_row, nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using PreparedVisit = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

PreparedVisit prepare_visit(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
  return PreparedVisit(statement);
}

std::string visit_sql(std::string_view columns, std::string_view table, std::string_view order_by,
                      std::string_view where) {
  std::string sql = "SELECT NULL FROM ";
  sql.append(table).append(" WHERE ");
  if (!where.empty()) sql.append("(").append(where).append(") AND ");
  sql.append(kVisitFunction).append("(?1, ").append(columns).append(")");
  if (!order_by.empty()) sql.append(" ORDER BY ").append(order_by);
  return sql;
}

}  // namespace

SqliteValue<bool> visit_table_rows_with(SqliteDb& db, std::string_view columns, std::string_view table,
                                        std::string_view order_by, SqliteRowVisitor visitor,
                                        std::string_view where) {
  const std::string sql = visit_sql(columns, table, order_by, where);
  // Registered once per connection: a statement that prepares shows it is there already.
  PreparedVisit statement = prepare_visit(db.handle(), sql);
  if (!statement) {
    if (!register_visit_function(db.handle())) return false;
    statement = prepare_visit(db.handle(), sql);
    if (!statement) return fail(db.last_error(sqlite3_errcode(db.handle())));
  }
  VisitRun run;
  run.visitor = visitor;
  if (sqlite3_bind_pointer(statement.get(), 1, &run, kVisitPointerType, nullptr) != SQLITE_OK) return false;
  const int code = sqlite3_step(statement.get());
  if (run.thrown) std::rethrow_exception(run.thrown);
  if (run.stopped) return false;
  if (code != SQLITE_DONE && code != SQLITE_ROW) return fail(db.last_error(code));
  return true;
}

}  // namespace brelin
