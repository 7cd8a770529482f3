// The deck snapshot: its items as build_study_items makes them, the key index, and an index that stays right
// when the snapshot is copied or moved.
#include "app/deck_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brelin {
namespace {

std::vector<Datum> three_cards() {
  return {Datum{.id = 1, .prompt = "Q1", .response = "A1"},
          Datum{.id = 2, .prompt = "Q2", .response = "A2", .non_reversible = true},
          Datum{.id = 3, .prompt = "Q3", .response = "A3"}};
}

// Items: card:1, card:1:reverse, card:2, card:3 (card 2 is non-reversible; card:9 matches no card).
DeckItems reversed_snapshot() { return DeckItems(three_cards(), DatumKeySet{"card:1", "card:2", "card:9"}); }

void expect_every_key_found(const DeckItems& deck) {
  ASSERT_EQ(deck.items().size(), 4u);
  for (std::size_t position = 0; position < deck.items().size(); ++position) {
    const std::string& key = deck.items()[position].key;
    EXPECT_EQ(deck.position_of(key), position) << key;
    EXPECT_EQ(deck.find(key), &deck.items()[position]) << key;
  }
}

TEST(DeckItems, HoldsTheItemsOfItsCardsAndFindsEachByKey) {
  const DeckItems deck = reversed_snapshot();
  EXPECT_EQ(deck.items(), build_study_items(three_cards(), deck.reversed_keys()));
  EXPECT_EQ(deck.reversed_keys(), (DatumKeySet{"card:1", "card:2", "card:9"}));
  expect_every_key_found(deck);
  EXPECT_EQ(deck.find("card:1:reverse")->datum.prompt, "A1");
  for (const char* absent : {"card:2:reverse", "card:9", "card:9:reverse", "card:", ""}) {
    EXPECT_EQ(deck.find(absent), nullptr) << absent;
    EXPECT_EQ(deck.position_of(absent), std::nullopt) << absent;
  }
  EXPECT_TRUE(DeckItems().items().empty());
}

TEST(DeckItems, ACopyAndAMoveKeepAnIndexOfTheirOwnItems) {
  DeckItems original = reversed_snapshot();
  const DeckItems copy = original;
  DeckItems assigned;
  assigned = copy;
  const DeckItems moved = std::move(original);
  for (const DeckItems* deck : std::vector<const DeckItems*>{&copy, &assigned, &moved}) {
    expect_every_key_found(*deck);
  }
}

// The items are shared, not copied: a copy's index and the shared items stay valid once the original is gone.
TEST(DeckItems, CopiesAndSharedItemsOutliveTheOriginal) {
  std::shared_ptr<const std::vector<StudyItem>> shared;
  std::optional<DeckItems> copy;
  {
    const DeckItems original = reversed_snapshot();
    shared = original.shared_items();
    copy = original;
  }
  expect_every_key_found(*copy);
  EXPECT_EQ(&copy->items(), shared.get());
  EXPECT_EQ(*shared, build_study_items(three_cards(), copy->reversed_keys()));
}

// The quiz's response tables belong to one snapshot: its copies share them, a new snapshot has its own, and
// they cover the snapshot's items.
TEST(DeckItems, CopiesShareTheQuizResponseTablesAndANewSnapshotHasItsOwn) {
  std::optional<DeckItems> copy;
  const QuizResponseTable* table = nullptr;
  {
    const DeckItems original = reversed_snapshot();
    table = &original.quiz_responses()->table(QuizItemDirection::Reverse);
    copy = original;
  }
  EXPECT_EQ(&copy->quiz_responses()->table(QuizItemDirection::Reverse), table);
  EXPECT_EQ(table->item_count(), 4u);
  EXPECT_EQ(table->entries().size(), 1u);  // the reverse item's response "Q1"
  EXPECT_EQ(table->entries()[table->entry_of_item(1)].response, "Q1");
  const DeckItems replaced = reversed_snapshot();
  EXPECT_NE(replaced.quiz_responses(), copy->quiz_responses());
  // A running quiz holds them, with the items they view, past the snapshot's replacement.
  const std::shared_ptr<const QuizResponseTables> held = copy->quiz_responses();
  copy.reset();
  EXPECT_EQ(held->views()[1].response, "Q1");
  EXPECT_EQ(held->items()[1].key, "card:1:reverse");
}

TEST(ItemKeysAt, TakesTheKeysInOrderAndLeavesOutPositionsPastTheItems) {
  const DeckItems deck = reversed_snapshot();
  const std::vector<std::size_t> positions{3, 1, 7, 1};
  EXPECT_EQ(item_keys_at(deck.items(), positions),
            (std::vector<std::string>{"card:3", "card:1:reverse", "card:1:reverse"}));
}

}  // namespace
}  // namespace brelin
