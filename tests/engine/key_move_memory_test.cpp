// A large key move runs out of memory while SQLite steps through the answers: nothing of C++ may be thrown
// through SQLite's own frames. A program of its own, as it replaces the global allocation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/review_store_maintenance.h"
#include "engine/review_store_ops_fixtures.h"

// GCC takes the replaced pair for a mismatch when it inlines a new-expression next to them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Requests of exactly this size fail while it is not 0.
std::atomic<std::size_t> failing_size{0};
}  // namespace

void* operator new(std::size_t size) {
  if (size != 0 && size == failing_size.load()) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace brelin {
namespace {

using test::expect_ok;
using test::kTestNow;

// Keys long enough that a copy of one is a request of its own size.
const std::string kOldKey(40, 'o');
const std::string kNewKey(40, 'n');

// Fails copies of a key once a statement that moves rows starts, and stops failing when it is dropped.
class KeyCopiesFailDuringTheMove {
 public:
  explicit KeyCopiesFailDuringTheMove(sqlite3* db) : db_(db) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &KeyCopiesFailDuringTheMove::on_statement, nullptr);
  }
  ~KeyCopiesFailDuringTheMove() {
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    failing_size = 0;
  }
  KeyCopiesFailDuringTheMove(const KeyCopiesFailDuringTheMove&) = delete;
  KeyCopiesFailDuringTheMove& operator=(const KeyCopiesFailDuringTheMove&) = delete;

 private:
  static int on_statement(unsigned /*event*/, void* /*context*/, void* /*statement*/, void* sql) {
    if (std::string_view(static_cast<const char*>(sql)).starts_with("UPDATE "))
      failing_size = kOldKey.size() + 1;
    return 0;
  }
  sqlite3* db_;
};

TEST(KeyMoveMemory, ALargeMoveCopiesNoKeyInsideSqlitesScan) {
  test::StoreOnFile files;
  for (int answer = 0; answer < 3; ++answer) {
    expect_ok(record_review(files.store_, kOldKey, PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow));
  }
  const std::vector<DatumKeyRename> renames{{kOldKey, kNewKey}};
  Result<DatumKeyRenames, ReviewStoreError> renamed = DatumKeyRenames{};
  bool threw = false;
  {
    const KeyCopiesFailDuringTheMove failing(files.store_.db().handle());
    try {
      renamed = rename_referenced_datum_keys(files.store_, renames);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }
  ASSERT_FALSE(threw);
  ASSERT_TRUE(renamed) << test::text_of(renamed.error());
  EXPECT_EQ(renamed->moved_events, 3u);
  EXPECT_EQ(files.raw_.column("SELECT DISTINCT datum_key FROM review_events"),
            std::vector<std::string>{kNewKey});
  expect_ok(
      record_review(files.store_, kNewKey, PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow + 1));
}

}  // namespace
}  // namespace brelin
