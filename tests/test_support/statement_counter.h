// Counts the statements a connection starts while the counter lives, by their SQL with the bound values in
// place, so that a test can say which reads a step runs and how often.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brelin::test {

class StatementCounter {
 public:
  explicit StatementCounter(sqlite3* db) : db_(db) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementCounter::on_statement, this);
  }
  ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  StatementCounter(const StatementCounter&) = delete;
  StatementCounter& operator=(const StatementCounter&) = delete;

  const std::vector<std::string>& statements() const { return statements_; }
  // The statements whose SQL holds every one of `parts`.
  std::size_t count(std::initializer_list<std::string_view> parts) const {
    return static_cast<std::size_t>(std::ranges::count_if(statements_, [&](const std::string& sql) {
      return std::ranges::all_of(parts, [&](std::string_view part) { return sql.find(part) != sql.npos; });
    }));
  }

 private:
  static int on_statement(unsigned /*event*/, void* context, void* statement, void* /*sql*/) {
    auto* counter = static_cast<StatementCounter*>(context);
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    counter->statements_.emplace_back(expanded != nullptr ? expanded : "");
    sqlite3_free(expanded);
    return 0;
  }

  sqlite3* db_;
  std::vector<std::string> statements_;
};

}  // namespace brelin::test
