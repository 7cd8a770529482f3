// The selection of the card list: chosen by row, found again by key, carried across list rebuilds.
#include "app/selection.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "app/card_keys.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

constexpr std::string_view kThreeCards =
    "deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n\nQ3\n---\nA3\n=3=\n";

using Order = std::vector<std::size_t>;

class SelectionTest : public AppStateTest {
 protected:
  void SetUp() override {
    write_deck(kThreeCards);
    state_.emplace(opened());
  }
  AppState& state() { return *state_; }
  std::vector<StudyItem> items() { return state().deck.items(); }

  std::optional<AppState> state_;
};

TEST_F(SelectionTest, ARowChoiceSetsTheKeyAndAnIndexPastTheItemsChangesNothing) {
  select_study_item(state(), 2);
  EXPECT_EQ(state().selected_item_key, "card:3");
  EXPECT_EQ(selected_study_item(state())->datum.prompt, "Q3");
  select_study_item(state(), 3);
  EXPECT_EQ(state().selected_item_key, "card:3");
}

// The snapshot's own items are found through its index, a copy (as the fallback list holds) by walking it.
TEST_F(SelectionTest, TheSelectionFollowsItsKeyOrFallsToTheTopRow) {
  const auto copy = items();
  for (const std::span<const StudyItem> all :
       {std::span<const StudyItem>(copy), std::span<const StudyItem>(state().deck.items())}) {
    state().selected_item_key.reset();
    select_study_item(state(), 1);
    restore_ready_list_selection(state(), all, Order{2, 1, 0});
    EXPECT_EQ(state().selected_item_key, "card:2");

    // Filtered out: the top row; clearing the filter does not bring the old selection back.
    restore_ready_list_selection(state(), all, Order{2, 0});
    EXPECT_EQ(state().selected_item_key, "card:3");
    restore_ready_list_selection(state(), all, Order{0, 1, 2});
    EXPECT_EQ(state().selected_item_key, "card:3");

    restore_ready_list_selection(state(), all, Order{});
    EXPECT_FALSE(state().selected_item_key);

    restore_ready_list_selection(state(), all, Order{1, 2});  // no selection and rows: the top row
    EXPECT_EQ(state().selected_item_key, "card:2");
  }
}

TEST_F(SelectionTest, AReverseItemStaysSelectedWhileItsCardIsReversed) {
  set_reversal(state(), "card:1", true);
  const auto reversed = items();
  ASSERT_EQ(reversed[1].key, "card:1:reverse");
  select_study_item(state(), 1);
  restore_ready_list_selection(state(), reversed, Order{0, 1, 2, 3});
  EXPECT_EQ(state().selected_item_key, "card:1:reverse");
  const StudyItem* selected = selected_study_item(state());
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->datum.prompt, "A1");

  set_reversal(state(), "card:1", false);
  const auto forward = items();
  EXPECT_EQ(selected_study_item(state()), nullptr);  // the key names no item any more
  restore_ready_list_selection(state(), forward, Order{2, 1, 0});
  EXPECT_EQ(state().selected_item_key, "card:3");
}

TEST_F(SelectionTest, TheSelectionIsFoundInTheSnapshotWithoutAskingTheDatabase) {
  expect_ok(state().review_store.db().execute("DROP TABLE card_reversals"));
  state().selected_item_key.reset();
  EXPECT_EQ(selected_study_item(state()), nullptr);
  state().selected_item_key = "card:1";
  ASSERT_NE(selected_study_item(state()), nullptr);
  EXPECT_EQ(selected_study_item(state())->key, "card:1");
  select_study_item(state(), 2);
  EXPECT_EQ(state().selected_item_key, "card:3");
}

}  // namespace
}  // namespace brelin::test
