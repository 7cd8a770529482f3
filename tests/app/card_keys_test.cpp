// Card ids, the duplicate-prompt count and the item state key sets.
#include "app/card_keys.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/app_fixtures.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

// 2^64 - 1, or 18446744073709551615. It is the id the allocator refuses to give out.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// Passing nullopt leaves next_card_id out altogether, which is a different case from a value that
// is present but is no usable number, such as "abc".
DeckHeader header_with_next_id(std::optional<std::string> next) {
  DeckHeader header;
  if (next) header.metadata.emplace("next_card_id", *next);
  return header;
}

// A known id counts as used, so one is added to it, while the header already names the next free
// id and is taken as it stands. Ids 3 and 12 with header "10" give 13; id 3 with "50" gives 50. A
// header that is missing, "0" or not a number has no say, and without known ids numbering starts
// at 1.
TEST(AllocateNextCardId, TakesTheLargerOfThePastKnownIdAndTheHeader) {
  const struct {
    CardIdSet known;
    std::optional<std::string> next;
    std::uint64_t expected;
  } cases[] = {
      {{3, 12}, "10", 13}, {{3}, "50", 50}, {{}, std::nullopt, 1},
      {{}, "0", 1},        {{}, "abc", 1},  {{4}, "0", 5},
  };
  for (const auto& row : cases) {
    auto id = allocate_next_card_id(row.known, header_with_next_id(row.next));
    ASSERT_TRUE(id) << row.next.value_or("(none)");
    EXPECT_EQ(*id, row.expected);
  }
}

TEST(AllocateNextCardId, TheLastIdIsNeverHandedOut) {
  const std::string exhausted = "review database consistency check failed: card ID space is exhausted";
  auto known_last = allocate_next_card_id({kLargest}, {});
  ASSERT_FALSE(known_last);
  EXPECT_EQ(review_store_error_text(known_last.error()), exhausted);
  // One below the largest value is already too high as a known id, because the next id would be
  // the largest itself.
  EXPECT_FALSE(allocate_next_card_id({kLargest - 1}, {}));
  // Here the limit is reached through the header and not through the known ids; both ways must end
  // in the same error text.
  auto header_last = allocate_next_card_id({1}, header_with_next_id(std::to_string(kLargest)));
  ASSERT_FALSE(header_last);
  EXPECT_EQ(review_store_error_text(header_last.error()), exhausted);
  EXPECT_EQ(review_store_error_text(next_card_id_exhausted_error()), exhausted);
}

// The count is of cards that share their prompt with another card, not of surplus copies: two
// equal prompts give 2, and Q, Q, Q, R gives 3. Blanks at the end and CR LF against LF make no
// difference, but letter case does.
TEST(CountDuplicatePromptCards, ComparesNormalisedPromptsWithoutCaseFolding) {
  const auto card = [](std::string prompt) { return Datum{.prompt = std::move(prompt), .response = "A"}; };
  EXPECT_EQ(count_duplicate_prompt_cards({}), 0u);
  EXPECT_EQ(count_duplicate_prompt_cards(std::vector<Datum>{card("Q"), card("Q ")}), 2u);
  EXPECT_EQ(count_duplicate_prompt_cards(std::vector<Datum>{card("a\r\nb"), card("a\nb"), card("x")}), 2u);
  EXPECT_EQ(count_duplicate_prompt_cards(std::vector<Datum>{card("Q"), card("q")}), 0u);
  EXPECT_EQ(count_duplicate_prompt_cards(std::vector<Datum>{card("Q"), card("Q"), card("Q"), card("R")}), 3u);
}

class ItemStateKeysTest : public AppStateTest {};

TEST_F(ItemStateKeysTest, ReverseItemsCarryTheirOwnStatesAndStoredStrangersAreLeftOut) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n");
  AppState state = opened();
  set_reversal(state, "card:1", true);
  expect_ok(set_card_suspended(state.review_store, "card:1:reverse", true));
  // Card 99 is not in the deck. Its row is there to tell the two kinds of lookup apart: the load
  // function returns it, while the study item function leaves it out.
  expect_ok(set_card_suspended(state.review_store, "card:99", true));
  expect_ok(set_card_flagged(state.review_store, "card:2", true));
  // Card 1 is deferred to ten seconds after the test time and card 2 to exactly that time. A
  // deferral ends at its own moment, so at kTestNow only card 1 is still deferred, and at time 0
  // both are.
  expect_ok(defer_card_until(state.review_store, "card:1", kTestNow + 10));
  expect_ok(defer_card_until(state.review_store, "card:2", kTestNow));

  const auto reversed = load_reversed_card_keys(state);
  ASSERT_TRUE(reversed);
  // The rows in the database and the deck's own set of reversed keys must agree, since the item
  // list is built with reverse items: two cards and one reversal make three items.
  EXPECT_EQ(*reversed, state.deck.reversed_keys());
  const auto& items = state.deck.items();
  ASSERT_EQ(items.size(), 3u);
  // Despite the name, the result is a set of item keys and not of positions.
  EXPECT_EQ(*suspended_study_item_indices(state, items), (DatumKeySet{"card:1:reverse"}));
  EXPECT_EQ(*flagged_study_item_indices(state, items), (DatumKeySet{"card:2"}));
  EXPECT_EQ(*deferred_study_item_indices(state, items, kTestNow), (DatumKeySet{"card:1"}));
  EXPECT_EQ(*deferred_study_item_indices(state, items, 0), (DatumKeySet{"card:1", "card:2"}));
  EXPECT_EQ(*load_suspended_card_keys(state), (DatumKeySet{"card:1:reverse", "card:99"}));
}

TEST_F(ItemStateKeysTest, AFailingQueryGivesTheStoresText) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n");
  AppState state = opened();
  // Dropping the table makes the next query fail. The expected text is a fixed prefix followed by
  // SQLite's own message.
  expect_ok(state.review_store.db().execute("DROP TABLE card_states"));
  const auto flagged = load_flagged_card_keys(state);
  ASSERT_FALSE(flagged);
  EXPECT_EQ(flagged.error(), "review database error: no such table: card_states");
}

}  // namespace
}  // namespace brelin::test
