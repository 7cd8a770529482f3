// The shown list of the card list: filters, sort orders and the fallback when the database cannot be read.
#include "app/ready_list_order.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "app/card_keys.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

// The prompts are out of alphabetical order, so deck order and prompt order give different lists.
// Each prompt contains an "a", which lets a search match all three, and the i in "=2i=" makes card
// 2 non-reversible.
constexpr std::string_view kDeck =
    "deck_version=2\n:::\n\nbeta\n---\none\n=1=\n\nalpha\n---\ntwo\n=2i=\n\ngamma\n---\nthree\n=3=\n";

class ReadyListOrderTest : public AppStateTest {
 protected:
  void SetUp() override {
    // The deck has to be written before opened() reads it, so the state is kept in an optional and
    // filled here. state() may not be called earlier.
    write_deck(kDeck);
    state_.emplace(opened());
  }
  AppState& state() { return *state_; }
  std::vector<std::size_t> shown() { return compute_ready_list_order(state()); }
  // All four view settings are replaced together, and leaving out the text clears an earlier
  // search. The selection stays as it was until carry_selection_to_current_list is called.
  void view(ReadyCardFilter filter, ReadyCardSort sort, SortDirection direction, std::string text = "") {
    state().ready_card_filter = filter;
    state().ready_card_sort = sort;
    state().ready_card_sort_direction = direction;
    state().filter_text = std::move(text);
  }

  std::optional<AppState> state_;
};

TEST_F(ReadyListOrderTest, DeckOrderFollowsTheItemsAndTheOtherOrdersSortThem) {
  carry_selection_to_current_list(state());
  EXPECT_EQ(shown(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(state().selected_item_key, "card:1");

  view(ReadyCardFilter::All, ReadyCardSort::DeckOrder, SortDirection::Descending);
  EXPECT_EQ(compute_ready_list_order(state()), (std::vector<std::size_t>{2, 1, 0}));
  // The result holds positions in the item list, not keys: alpha is item 1, beta item 0 and gamma
  // item 2.
  view(ReadyCardFilter::All, ReadyCardSort::PromptText, SortDirection::Ascending);
  EXPECT_EQ(compute_ready_list_order(state()), (std::vector<std::size_t>{1, 0, 2}));
  view(ReadyCardFilter::All, ReadyCardSort::DeckOrder, SortDirection::Ascending, "ALPH");
  EXPECT_EQ(compute_ready_list_order(state()), (std::vector<std::size_t>{1}));
  // No item passes this view, so carrying the selection over has to clear it and not keep a hidden
  // card:1.
  view(ReadyCardFilter::Flagged, ReadyCardSort::DeckOrder, SortDirection::Ascending, "nothing like it");
  carry_selection_to_current_list(state());
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(state().selected_item_key);
}

TEST_F(ReadyListOrderTest, EachRefreshReadsTheDatabaseAgain) {
  view(ReadyCardFilter::Flagged, ReadyCardSort::DeckOrder, SortDirection::Ascending);
  carry_selection_to_current_list(state());
  EXPECT_TRUE(shown().empty());
  // The flag is written straight to the store, with no word to the state, so the next list can
  // show it just by reading the database again.
  expect_ok(set_card_flagged(state().review_store, "card:3", true));
  carry_selection_to_current_list(state());
  EXPECT_EQ(shown(), std::vector<std::size_t>{2});
  EXPECT_EQ(state().selected_item_key, "card:3");
}

TEST_F(ReadyListOrderTest, AFailingDatabaseGivesTheTextMatchesInItemOrder) {
  expect_ok(state().review_store.db().execute("DROP TABLE card_schedules"));
  // A working database would sort the prompts downwards as 2, 0, 1. The expected 0, 1, 2 shows
  // that the fallback drops both the filter and the sort and keeps the text search alone.
  view(ReadyCardFilter::Due, ReadyCardSort::PromptText, SortDirection::Descending, "a");
  EXPECT_EQ(compute_ready_list_order(state()), (std::vector<std::size_t>{0, 1, 2}));
  // Unlike compute_ready_list_order, this function hands the database error to its caller instead
  // of falling back.
  const auto keys = compute_shown_study_items(state(), state().deck.cards());
  ASSERT_FALSE(keys);
  EXPECT_EQ(keys.error(), "review database error: no such table: card_schedules");

  // A view that reads no schedule is listed in its own order all the same.
  view(ReadyCardFilter::All, ReadyCardSort::DeckOrder, SortDirection::Descending, "a");
  EXPECT_EQ(compute_ready_list_order(state()), (std::vector<std::size_t>{2, 1, 0}));

  state().filter_text = "gamma";
  EXPECT_EQ(compute_ready_list_order(state()), std::vector<std::size_t>{2});
}

TEST_F(ReadyListOrderTest, ReverseItemsHaveTheirOwnSchedulesAndNonReversibleCardsNone) {
  EXPECT_FALSE(*deck_has_reverse_study_items(state()));
  set_reversal(state(), "card:2", true);  // non-reversible: no reverse item
  EXPECT_FALSE(*deck_has_reverse_study_items(state()));
  // The item list is now card:1, card:1:reverse, card:2, card:3, which is why the Reverse filter
  // below yields position 1.
  set_reversal(state(), "card:1", true);
  EXPECT_TRUE(*deck_has_reverse_study_items(state()));

  // Only the reverse item is answered, so a schedule found under "card:1" would mean that the two
  // directions share one.
  expect_ok(record_review(state().review_store, "card:1:reverse", PromptGuess::NotAnswered,
                          RecallFeedback::Good, kTestNow));
  const auto& items = state().deck.items();
  const auto schedules = load_study_item_schedules(state(), items);
  ASSERT_TRUE(schedules);
  ASSERT_EQ((*schedules)->size(), 1u);
  EXPECT_TRUE((*schedules)->contains("card:1:reverse"));

  view(ReadyCardFilter::Reverse, ReadyCardSort::DeckOrder, SortDirection::Ascending);
  carry_selection_to_current_list(state());
  EXPECT_EQ(shown(), std::vector<std::size_t>{1});
  EXPECT_EQ(state().selected_item_key, "card:1:reverse");
}

TEST_F(ReadyListOrderTest, AChangedCardListIsListedWithTheOpenDecksNonReversibleCards) {
  std::vector<Datum> changed = state().deck.cards();
  // The added card is marked non-reversible itself, yet the filter below lists card:2 alone: the
  // marks come from the deck open in the state, not from the list passed in.
  changed.push_back(Datum{.id = 4, .prompt = "delta", .response = "four", .non_reversible = true});
  view(ReadyCardFilter::NonReversible, ReadyCardSort::DeckOrder, SortDirection::Ascending);
  EXPECT_EQ(*compute_shown_study_items(state(), changed), std::vector<std::string>{"card:2"});
  view(ReadyCardFilter::All, ReadyCardSort::PromptText, SortDirection::Descending);
  EXPECT_EQ(*compute_shown_study_items(state(), changed),
            (std::vector<std::string>{"card:3", "card:4", "card:1", "card:2"}));
}

TEST_F(ReadyListOrderTest, AStatisticalFilterReadsTheAnswers) {
  // Five answers each pass the minimum of four. The Again rates are 1 and 0, and of two candidates
  // the second in rank sets the threshold, so card:1 reaches it and card:3 does not.
  for (int i = 0; i < 5; ++i) {
    for (const auto& [key, grade] :
         {std::pair{"card:1", RecallFeedback::Again}, {"card:3", RecallFeedback::Good}}) {
      expect_ok(record_review(state().review_store, key, PromptGuess::NotAnswered, grade, kTestNow + i));
    }
  }
  view(ReadyCardFilter::ProblemCards, ReadyCardSort::DeckOrder, SortDirection::Ascending);
  carry_selection_to_current_list(state());
  EXPECT_EQ(shown(), std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace brelin::test
