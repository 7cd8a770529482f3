// Fixtures shared by the tests of the review-store operations: a store on a file with a raw connection beside
// it for arranging and inspecting rows, and fixed clocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/review_store.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_fixtures.h"
#include "platform/clock.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin::test {

inline FixedClock fixed_clock(std::int64_t now) { return FixedClock(now); }

inline FixedClock clock_before_epoch() { return FixedClock(-1); }

// A store on a fresh file, and a second, raw connection to the same file. Neither waits for the disk: the
// tests never crash mid-write, and fsync per statement would make them slow.
class StoreOnFile {
 public:
  StoreOnFile() {
    expect_ok(store_.db().execute("PRAGMA synchronous = OFF"));
    raw_.exec("PRAGMA synchronous = OFF");
  }

  std::filesystem::path db_path() const { return dir_ / "deck.reviews.sqlite3"; }

  TempDir dir_;
  ReviewStore store_ = expect_ok(open_review_store(db_path()));
  RawDb raw_{db_path()};
};

}  // namespace brelin::test
