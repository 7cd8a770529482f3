// Borrow rules of SharedCell: guards release on every path, and a conflicting borrow ends the program with a
// message naming both borrows.
#include "common/shared_cell.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelin::test {
namespace {

using Cell = SharedCell<std::vector<int>>;

// Two shared guards live side by side, and the cell counts as borrowed until both are gone.
TEST(SharedCell, SharedBorrowsCoexistAndExclusiveOneFollowsTheirRelease) {
  Cell cell("numbers", std::vector<int>{1, 2});
  {
    auto first = cell.borrow();
    auto second = cell.borrow();
    EXPECT_EQ(first->size(), 2u);
    EXPECT_EQ((*second)[1], 2);
    EXPECT_TRUE(cell.is_borrowed());
  }
  EXPECT_FALSE(cell.is_borrowed());
  // The temporary guard ends with this statement. If it lasted longer, the replace below would
  // conflict with it.
  cell.borrow_mut()->push_back(3);
  cell.replace({7});
  EXPECT_EQ(*cell.borrow(), std::vector<int>{7});
}

TEST(SharedCell, GuardsReleaseWhenAnExceptionLeavesTheScopeAndWhenMoved) {
  Cell cell("numbers", std::vector<int>{});
  // The exception skips the rest of the block, so the guard's destructor alone has to release the
  // borrow.
  try {
    auto held = cell.borrow_mut();
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(cell.is_borrowed());

  // Lives outside the block, so it keeps the borrow after the guard it was moved from is
  // destroyed.
  std::optional<ExclusiveBorrow<std::vector<int>>> kept;
  {
    auto guard = cell.borrow_mut();
    kept.emplace(std::move(guard));
  }
  EXPECT_TRUE(cell.is_borrowed());  // the moved-from guard released nothing
  kept.reset();
  EXPECT_FALSE(cell.is_borrowed());
}

TEST(SharedCell, MovingACellKeepsItsValueAndItsGuardsValid) {
  Cell cell("numbers", std::vector<int>{4});
  std::optional<Cell> moved;
  {
    auto guard = cell.borrow();
    // The guard was taken from the old cell object. It must still reach the value, and its release
    // must count for the new object, so neither may depend on the address of the cell.
    moved.emplace(std::move(cell));
    EXPECT_EQ((*guard)[0], 4);
    EXPECT_TRUE(moved->is_borrowed());
  }
  EXPECT_FALSE(moved->is_borrowed());
}

// An outer value borrowed shared can still change its inner cell.
TEST(SharedCell, InnerCellChangesUnderASharedBorrowOfTheOuterCell) {
  struct Outer {
    Cell inner{"inner", std::vector<int>{}};
  };
  // std::in_place without further arguments builds the Outer inside the cell, so none has to be
  // moved in.
  SharedCell<Outer> outer("outer", std::in_place);
  auto shared = outer.borrow();
  // Borrow states are separate: the outer cell is borrowed shared, while the inner one is free for
  // the exclusive borrow that replace needs.
  shared->inner.replace({9});
  EXPECT_EQ(*shared->inner.borrow(), std::vector<int>{9});
}

using SharedCellDeathTest = ::testing::Test;

TEST(SharedCellDeathTest, ConflictingBorrowsEndTheProgramNamingBothPlaces) {
  // In this style the child process starts the test program anew instead of going on from a fork,
  // which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each EXPECT_DEATH statement runs in a child process, so its borrows never touch this cell, and
  // one cell serves the first three checks.
  Cell cell("the card list", std::vector<int>{});
  // The pattern asks for this file's name and a line number on both sides, so the message must
  // give the places of the borrowing calls and not one inside the header.
  EXPECT_DEATH(
      {
        auto writer = cell.borrow_mut();
        auto reader = cell.borrow();
      },
      "programming error: the card list cannot be borrowed shared at .*shared_cell_test.cpp:[0-9]+.* while "
      "it "
      "is borrowed exclusively at .*shared_cell_test.cpp:[0-9]+");
  EXPECT_DEATH(
      {
        auto reader = cell.borrow();
        auto writer = cell.borrow_mut();
      },
      "the card list cannot be borrowed exclusively at .* while it is borrowed shared at "
      ".*shared_cell_test.cpp");
  // replace takes an exclusive borrow of its own, so it fails while a reader is alive.
  EXPECT_DEATH(
      {
        auto reader = cell.borrow();
        cell.replace({});
      },
      "cannot be borrowed exclusively");
  // Destroying a cell under a live guard also ends the program, instead of leaving the guard
  // pointing at a dead value.
  EXPECT_DEATH(
      {
        auto borrowed = std::make_unique<Cell>("gone", std::vector<int>{});
        auto reader = borrowed->borrow();
        borrowed.reset();
      },
      "the value of gone was dropped at .* while it is borrowed shared");
}

}  // namespace
}  // namespace brelin::test
