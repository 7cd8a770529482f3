// The SQLite layer under the review store: transactions that roll back unless committed, nesting, binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/review_store_fixtures.h"
#include "engine/sqlite_db.h"
#include "engine/sqlite_row_visit.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::text_of;

// Counts on the connection it is given, so it also sees writes that this connection has not
// committed yet. COUNT(*) gives one row even for an empty table, which is why step() is expected
// to find one.
std::int64_t count_rows(SqliteDb& db) {
  auto statement = expect_ok(db.prepare("SELECT COUNT(*) FROM t"));
  EXPECT_TRUE(expect_ok(statement.step()));
  return expect_ok(statement.column_int64(0));
}

// Gives each test its own in-memory database with one table t, so nothing carries over between
// tests and no file is needed.
class SqliteDbTest : public ::testing::Test {
 protected:
  // v has no declared type, so integers, texts and empty texts are stored as they were bound,
  // without conversion.
  void SetUp() override { ASSERT_TRUE(db_.execute("CREATE TABLE t (v)")); }
  SqliteDb db_ = expect_ok(SqliteDb::open_in_memory());
};

TEST_F(SqliteDbTest, TransactionWithoutCommitRollsBack) {
  {
    // The block ends without a commit, and it is the destructor of transaction that rolls the
    // insert back.
    auto transaction = expect_ok(WriteTransaction::begin(db_));
    ASSERT_TRUE(db_.execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(db_.in_transaction());
  }
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(count_rows(db_), 0);
}

TEST_F(SqliteDbTest, NestedTransactionRollsBackOnlyItsOwnWrites) {
  auto outer = expect_ok(WriteTransaction::begin(db_));
  ASSERT_TRUE(db_.execute("INSERT INTO t VALUES (1)"));
  {
    // Dropped without a commit: this takes back the 2 but must leave the outer transaction and its
    // 1 untouched.
    auto inner = expect_ok(WriteTransaction::begin(db_));
    ASSERT_TRUE(db_.execute("INSERT INTO t VALUES (2)"));
  }
  {
    auto inner = expect_ok(WriteTransaction::begin(db_));
    ASSERT_TRUE(db_.execute("INSERT INTO t VALUES (3)"));
    // An inner commit only hands the 3 to the outer transaction, which is still open and decides
    // whether it stays. The final count of 2 is made up of the rows 1 and 3.
    ASSERT_TRUE(inner.commit());
  }
  EXPECT_TRUE(db_.in_transaction());
  ASSERT_TRUE(outer.commit());
  EXPECT_FALSE(db_.in_transaction());
  EXPECT_EQ(count_rows(db_), 2);
  EXPECT_FALSE(outer.commit());  // already ended
}

// Every way this program's connection or another one can change the rows of one table moves that table's
// marker; reads and writes of another table do not.
TEST(SqliteTableChangeMarker, MovesWithEveryChangeOfItsTableOnly) {
  test::TempDir dir;
  const auto path = dir / "marker.sqlite3";
  // Uses a file, not an in-memory database, because one of the changes comes from a second
  // connection to the same path.
  SqliteDb db = expect_ok(SqliteDb::open_file(path));
  ASSERT_TRUE(
      db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v); CREATE TABLE other (v);"
                 "CREATE TABLE child (t_id REFERENCES t (id) ON DELETE CASCADE);"
                 "PRAGMA foreign_keys = ON; INSERT INTO t (v) VALUES (1), (2)"));
  const auto marker_of_t = [&] { return expect_ok(db.table_change_marker("t")); };

  ASSERT_TRUE(db.execute("INSERT INTO t (id, v) VALUES (50, 1); INSERT INTO child VALUES (50)"));
  const SqliteTableChangeMarker child_before = expect_ok(db.table_change_marker("child"));
  // No statement names child here. Its row goes only through the cascade from row 50 of t, and its
  // marker still has to move.
  ASSERT_TRUE(db.execute("DELETE FROM t WHERE id = 50"));
  EXPECT_NE(expect_ok(db.table_change_marker("child")), child_before) << "a cascade";

  // The changes run in this order and build on each other. The insert gets id 3, one above the
  // largest id in t, and that is the row the delete removes. Emptying the table is a case of its
  // own because SQLite can do it without visiting the rows one by one.
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"an insert", [&] { ASSERT_TRUE(db.execute("INSERT INTO t (v) VALUES (3)")); }},
      {"an update", [&] { ASSERT_TRUE(db.execute("UPDATE t SET v = v + 1 WHERE id = 1")); }},
      {"a delete", [&] { ASSERT_TRUE(db.execute("DELETE FROM t WHERE id = 3")); }},
      {"the whole table emptied", [&] { ASSERT_TRUE(db.execute("DELETE FROM t")); }},
      {"an upsert", [&] { ASSERT_TRUE(db.execute("INSERT OR REPLACE INTO t (id, v) VALUES (1, 7)")); }},
      {"the table made anew",
       [&] {
         // Afterwards the name t belongs to a different table with the same rows. A marker tied
         // only to row changes would miss this.
         ASSERT_TRUE(
             db.execute("CREATE TABLE t2 AS SELECT * FROM t; DROP TABLE t; ALTER TABLE t2 RENAME TO t"));
       }},
      {"another connection", [&] { test::RawDb(path).exec("INSERT INTO t (v) VALUES (9)"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Taken anew in each round, so each change is compared with the state just before it and not
    // with the start of the test.
    const SqliteTableChangeMarker before = marker_of_t();
    ASSERT_TRUE(
        db.execute("INSERT INTO other VALUES (1); UPDATE other SET v = 2; DELETE FROM other WHERE v = 3"));
    (void)count_rows(db);
    EXPECT_EQ(marker_of_t(), before) << "reads and another table's writes";
    change();
    EXPECT_NE(marker_of_t(), before);
    // The call that reads two markers at once must agree with the two single calls.
    const auto [t_now, other_now] = expect_ok(db.table_change_markers("t", "other"));
    EXPECT_EQ(t_now, marker_of_t()) << "both tables' markers from one reading";
    EXPECT_EQ(other_now, expect_ok(db.table_change_marker("other")));
  }

  // The table is created, asked about and written to in three different spellings. The marker has
  // to follow the table as SQLite does, ignoring ASCII case.
  ASSERT_TRUE(db.execute("CREATE TABLE Review_Events (v)"));
  const SqliteTableChangeMarker mixed_case = expect_ok(db.table_change_marker("review_events"));
  ASSERT_TRUE(db.execute("INSERT INTO REVIEW_EVENTS VALUES (1)"));
  EXPECT_NE(expect_ok(db.table_change_marker("review_events")), mixed_case) << "table names ignore case";
}

TEST_F(SqliteDbTest, ValuesRoundTripAndOutOfRangeBindingsAreRefused) {
  auto insert = expect_ok(db_.prepare("INSERT INTO t VALUES (?1)"));
  ASSERT_TRUE(insert.bind_all(std::numeric_limits<std::int64_t>::min()));
  ASSERT_TRUE(insert.run());
  // A statement that has been run must be reset before new values are bound, since SQLite refuses
  // to bind to it otherwise.
  insert.reset();
  ASSERT_TRUE(insert.bind_all(std::string_view("")));
  ASSERT_TRUE(insert.run());
  // SQLite integers are signed 64-bit. Without the range check this largest unsigned value would
  // be stored as -1.
  auto too_big = insert.bind(1, std::numeric_limits<std::uint64_t>::max());
  ASSERT_FALSE(too_big);
  EXPECT_EQ(text_of(too_big.error()),
            "review database error: value for parameter ?1 does not fit a 64-bit integer");
  EXPECT_FALSE(insert.bind(2, 1));  // no such parameter

  auto select = expect_ok(db_.prepare("SELECT v FROM t ORDER BY rowid"));
  ASSERT_TRUE(expect_ok(select.step()));
  EXPECT_EQ(expect_ok(select.column_int64(0)), std::numeric_limits<std::int64_t>::min());
  // Reading an integer as text is an error. The reader does not convert, although SQLite's own
  // text function would.
  EXPECT_FALSE(select.column_text(0));
  ASSERT_TRUE(expect_ok(select.step()));
  EXPECT_EQ(expect_ok(select.column_optional_text(0)), std::optional<std::string>(""));  // '' is not NULL
  EXPECT_FALSE(expect_ok(select.step()));
}

// The row reader's result for one column, compared with that of the single-column reader of the same type.
template <class T, class Read>
void expect_row_read_like(const SqliteStatement& row, int column, Read read_single) {
  T field{};
  const SqliteResult batched = row.read_columns(column, field);
  const auto single = read_single();
  // Both readers must agree on success before anything is compared, since the next lines take
  // either the value or the error from each.
  ASSERT_EQ(static_cast<bool>(batched), static_cast<bool>(single)) << "column " << column;
  if (single)
    EXPECT_EQ(field, *single) << "column " << column;
  else
    EXPECT_EQ(text_of(batched.error()), text_of(single.error())) << "column " << column;
}

TEST_F(SqliteDbTest, RowReaderAcceptsAndRefusesExactlyWhatTheColumnReadersDo) {
  // The values sit on the edges of the types: 255 and 256 for 8 bits, 4294967295 and 4294967296
  // for 32 bits, -1 for unsigned types and the smallest 64-bit integer. NULL, a real, a text, an
  // empty text and a blob cover the wrong kinds.
  auto select = expect_ok(db_.prepare(
      "SELECT NULL AS n, -1 AS minus, 0, 255, 256, 4294967295, 4294967296, -9223372036854775808, 2.5, 'text', "
      "'', X'00'"));
  ASSERT_TRUE(expect_ok(select.step()));
  // The 12 has to match the number of values in the SELECT. Each of them is read as each of the
  // nine types.
  for (int column = 0; column < 12; ++column) {
    expect_row_read_like<std::int64_t>(select, column, [&] { return select.column_int64(column); });
    expect_row_read_like<std::uint32_t>(select, column, [&] { return select.column_uint32(column); });
    expect_row_read_like<std::uint8_t>(select, column, [&] { return select.column_uint8(column); });
    expect_row_read_like<double>(select, column, [&] { return select.column_double(column); });
    expect_row_read_like<std::string>(select, column, [&] { return select.column_text(column); });
    expect_row_read_like<std::optional<std::int64_t>>(select, column,
                                                      [&] { return select.column_optional_int64(column); });
    expect_row_read_like<std::optional<std::uint32_t>>(select, column,
                                                       [&] { return select.column_optional_uint32(column); });
    expect_row_read_like<std::optional<std::uint8_t>>(select, column,
                                                      [&] { return select.column_optional_uint8(column); });
    expect_row_read_like<std::optional<std::string>>(select, column,
                                                     [&] { return select.column_optional_text(column); });
  }
  std::string_view view;
  ASSERT_TRUE(select.read_columns(9, view));
  EXPECT_EQ(view, "text");
}

TEST_F(SqliteDbTest, RowReaderStopsAtTheFirstColumnThatDoesNotFit) {
  // 300 does not fit the 8-bit field, so the read ends at column 2. The fields before it are
  // already filled, and last keeps its 0. A caller must not use the fields after a failed read as
  // if they were one row.
  auto select = expect_ok(db_.prepare("SELECT 7, 'seven', 300, 'never read' AS last"));
  ASSERT_TRUE(expect_ok(select.step()));
  std::int64_t number = 0;
  std::string word;
  std::uint8_t small = 0;
  std::int64_t last = 0;
  const SqliteResult read = select.read_columns(0, number, word, small, last);
  ASSERT_FALSE(read);
  // The last column is a text read into an integer and would fail too. Getting column 2's error
  // shows that the first failure is the one reported.
  EXPECT_EQ(text_of(read.error()), text_of(select.column_uint8(2).error()));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(word, "seven");
  EXPECT_EQ(last, 0);
}

// The visit runs inside SQLite's scan: in the order asked for, with the values' own types, while another
// statement of the connection is part-way through its rows; a visitor's stop or exception ends it.
TEST_F(SqliteDbTest, RowVisitsSeeEveryRowInOrderUntilTheVisitorStops) {
  ASSERT_TRUE(db_.execute("INSERT INTO t VALUES (3), ('two'), (1)"));
  auto open_statement = expect_ok(db_.prepare("SELECT v FROM t"));
  // Leaves this statement on its first row during the visits below, so they run while another read
  // is open on the connection.
  ASSERT_TRUE(expect_ok(open_statement.step()));
  std::vector<std::string> seen;
  auto record = [&](const SqliteRowValues& row) {
    // Index 1 is v, because the visit asks for rowid first. A text gives no integer and falls
    // through to text(); a "?" in the list would mean the value was neither.
    if (const auto number = row.integer(1)) {
      seen.push_back(std::to_string(*number));
    } else {
      seen.push_back(std::string(row.text(1).value_or("?")));
    }
    return true;
  };
  for (int round = 0; round < 2; ++round) {  // the second finds the function registered
    seen.clear();
    // The rows were inserted as 3, 'two', 1, so descending rowid gives 1, two, 3. A result of true
    // means the visitor never asked to stop.
    EXPECT_TRUE(expect_ok(visit_table_rows(db_, "rowid, v", "t", "rowid DESC", record)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "two", "3"}));
  }

  int visited = 0;
  // Returns true for the first row and false for the second, so the visit ends after two of three
  // rows and reports false.
  auto stop_at_second = [&](const SqliteRowValues&) { return ++visited < 2; };
  EXPECT_FALSE(expect_ok(visit_table_rows(db_, "v", "t", "rowid", stop_at_second)));
  EXPECT_EQ(visited, 2);
  auto throw_at_first = [](const SqliteRowValues&) -> bool { throw std::runtime_error("visitor failed"); };
  // The visitor is called from inside SQLite's scan, yet its exception must reach the caller with
  // its own type and not as a database error.
  EXPECT_THROW((void)visit_table_rows(db_, "v", "t", "rowid", throw_at_first), std::runtime_error);
  // The connection still answers queries after a visit that was stopped and one that threw.
  EXPECT_EQ(count_rows(db_), 3);
}

TEST_F(SqliteDbTest, FailingStatementsCarrySqlitesMessage) {
  // SQLite looks up table names while preparing, so the error appears here, before any step.
  auto missing = db_.prepare("SELECT * FROM nowhere");
  ASSERT_FALSE(missing);
  EXPECT_EQ(text_of(missing.error()), "review database error: no such table: nowhere");
}

}  // namespace
}  // namespace brelin
