// The items sessions draw from: sessionable and flagged available items, their counts, and the look-up of
// the current card by its key.
#include "app/session_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/card_keys.h"
#include "app/session_fixtures.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using Positions = std::vector<std::size_t>;

class SessionItemsTest : public SessionTest {
 protected:
  // Items: card:1 (0), card:1:reverse (1), card:2 (2), card:3 (3). Card 1's reverse item is suspended on its
  // own, card 2 is deferred for 100 seconds, and card 1, its reverse item and card 3 are flagged.
  void SetUp() override {
    AppState& deck = open_cards(3);
    ReviewStore& store = deck.review_store;
    set_reversal(deck, "card:1", true);
    expect_ok(set_card_suspended(store, "card:1:reverse", true, clock_));
    expect_ok(defer_card_until(store, "card:2", kTestNow + 100));
    for (std::string_view key : {"card:1", "card:1:reverse", "card:3"}) {
      expect_ok(set_card_flagged(store, key, true, clock_));
    }
  }
  const std::vector<StudyItem>& items() { return state().deck.items(); }
};

TEST_F(SessionItemsTest, SuspensionsAndDeferralsAreReadPerItemKeyAtTheGivenTime) {
  EXPECT_EQ(*list_sessionable_study_items(state(), items(), kTestNow), (Positions{0, 3}));
  // A deferral ending exactly at the time asked has ended.
  EXPECT_EQ(*list_sessionable_study_items(state(), items(), kTestNow + 100), (Positions{0, 2, 3}));
  EXPECT_EQ(*list_flagged_available_items(state(), items(), kTestNow), (Positions{0, 3}));
  EXPECT_EQ(*list_active_study_items(state()), 2u);
  EXPECT_EQ(*list_flagged_study_items(state()), 2u);

  clock_.set(kTestNow + 100);
  EXPECT_EQ(*list_active_study_items(state()), 3u);
  expect_ok(set_card_suspended(state().review_store, "card:3", true, clock_));
  EXPECT_EQ(*list_flagged_study_items(state()), 1u);

  // Before 1970 the counts are taken at time 0, where every stored deferral is still in force.
  clock_.set(-1);
  EXPECT_EQ(*list_active_study_items(state()), 1u);
  EXPECT_EQ(*list_flagged_study_items(state()), 1u);
}

TEST_F(SessionItemsTest, AnUnreadableTableIsAnErrorOfEveryList) {
  const std::vector<StudyItem> all = items();
  break_table("card_states");
  EXPECT_THAT(list_sessionable_study_items(state(), all, kTestNow).error(), HasSubstr("no such table"));
  EXPECT_THAT(list_flagged_available_items(state(), all, kTestNow).error(), HasSubstr("no such table"));
  EXPECT_THAT(list_active_study_items(state()).error(), HasSubstr("no such table: card_states"));
  EXPECT_THAT(list_flagged_study_items(state()).error(), HasSubstr("no such table: card_states"));

  // The snapshot is read again only after a write to the reversal rows; a failed read keeps it.
  break_table("card_reversals");
  EXPECT_THAT(reload_deck_reversals(state()).error(), HasSubstr("no such table: card_reversals"));
  EXPECT_EQ(items().size(), 4u);
}

TEST_F(SessionItemsTest, TheCurrentCardIsFoundByItsKeyAndNeverStandsInForAnother) {
  EXPECT_EQ(current_session_study_item(state()), nullptr);
  state().session = *new_session_queue(std::vector<std::string>{"card:1:reverse", "card:9"},
                                       SessionKind::SessionScheduled, kTestNow);
  EXPECT_EQ(current_session_study_item(state())->datum.prompt, "A1");
  state().session->cursor = 1;
  EXPECT_EQ(current_session_study_item(state()), nullptr);

  // Once the reversal goes, the reverse key names no item; the card that now sits at its position is not it.
  state().session->cursor = 0;
  set_reversal(state(), "card:1", false);
  EXPECT_EQ(current_session_study_item(state()), nullptr);
  EXPECT_EQ(current_session_card_texts(state()), std::nullopt);
}

}  // namespace
}  // namespace brelin::test
