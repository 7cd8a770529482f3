// Groups of cards that share a prompt and their resolution by keeping one card.
#include "app/duplicate_prompts.h"

#include <gtest/gtest.h>

#include "app/card_keys.h"
#include "app/card_operation_fixtures.h"
#include "engine/review_store_card_states.h"

namespace brelin::test {
namespace {

// Tests the grouping of cards by normalised prompt and the removal of all but one card of a group.
// Every test starts from the same eight cards, opened anew in SetUp. The groups are worked out
// from the cards the deck holds at the time, so a resolved prompt no longer forms a group.
constexpr std::string_view kDuplicates =
    "deck_version=2\n:::\n\nP\n---\nr1\n=1=\n\nOther\n---\nr2\n=2=\n\n P\r\n---\nr3\n=3=\n\np\n---\nr4\n=4=\n\n"
    "two  words\n---\nr5\n=5=\n\nOther\n---\nr6\n=6=\n\ntwo words\n---\nr7\n=7=\n\nP\n---\nr8\n=8=\n";

class DuplicatePromptsTest : public CardOperationTest {
 protected:
  void SetUp() override { state_.emplace(opened_deck(kDuplicates)); }
  AppState& state() { return *state_; }
  std::optional<AppState> state_;
};

TEST_F(DuplicatePromptsTest, GroupsFollowTheirFirstCardAndCompareNormalisedPromptsExactly) {
  const auto groups = group_duplicate_prompt_cards(state());
  ASSERT_EQ(groups.size(), 2u);
  // Card 3 joins cards 1 and 8 because the space before its P and the carriage return after it are
  // ignored. Case and inner spacing count, so "p", "two  words" and "two words" each stay alone.
  EXPECT_EQ(groups[0].normalized_prompt, "P");
  EXPECT_EQ(groups[0].members, (std::vector<DuplicatePromptMember>{
                                   {"card:1", "r1", 1}, {"card:3", "r3", 3}, {"card:8", "r8", 8}}));
  EXPECT_EQ(groups[1].prompt, "Other");
  EXPECT_EQ(groups[1].members.size(), 2u);
}

TEST_F(DuplicatePromptsTest, ResolvingKeepsTheChosenCardAndTheOrderOfAllOthers) {
  ASSERT_OK(set_card_flagged(state().review_store, "card:1", true));
  // Card 2 exists but its prompt is "Other", so it cannot be the one kept for "P".
  EXPECT_EQ(resolve_duplicate_prompt_group(state(), "P", "card:2").error(),
            "There is no selected card to edit.");
  EXPECT_EQ(*resolve_duplicate_prompt_group(state(), "P", "card:3"), 2u);
  EXPECT_EQ(state().status_text, "Resolved duplicate prompts. Removed 2 cards.");
  EXPECT_EQ(state().selected_item_key, "card:3");
  std::vector<std::uint64_t> ids;
  for (const Datum& card : state().deck.cards()) ids.push_back(*card.id);
  // Cards 1 and 8 are gone; the kept card 3 stays in its own place.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(*load_flagged_card_keys(state()), (DatumKeySet{"card:1"}));  // the database keeps its rows

  // Card 3 is now the only "P", and a single card is no group.
  EXPECT_EQ(resolve_duplicate_prompt_group(state(), "P", "card:3").error(),
            "There are no duplicate prompts to resolve.");
  EXPECT_EQ(*resolve_duplicate_prompt_group(state(), "Other", "card:6"), 1u);
  EXPECT_EQ(state().status_text, "Resolved duplicate prompts. Removed 1 card.");
}

}  // namespace
}  // namespace brelin::test
