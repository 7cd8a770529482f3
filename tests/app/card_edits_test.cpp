// Adding, editing and removing cards: the card-list rules, ids that are never reused, the selection after
// each change, and failures that leave the deck file, the database and the state as they were.
#include "app/card_edits.h"

#include <gtest/gtest.h>

#include "app/card_keys.h"
#include "app/card_operation_fixtures.h"
#include "app/study_session.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "test_support/failing_file_system.h"
#include "test_support/test_cards.h"

namespace brelin::test {
namespace {

// The header's next_card_id is one past the highest id, 3. A failed save is later checked by
// comparing the file with this text byte for byte.
constexpr std::string_view kThreeCards =
    "deck_version=2\nnext_card_id=4\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n\nQ3\n---\nA3\n=3=\n";

class CardEditsTest : public CardOperationTest {
 protected:
  // Copies the prompts in deck order, so that one comparison checks both which cards remain and
  // their order.
  static std::vector<std::string> prompts(const AppState& state) {
    std::vector<std::string> out;
    for (const Datum& c : state.deck.cards()) out.push_back(c.prompt);
    return out;
  }
};

TEST_F(CardEditsTest, TheFirstCardOfAnEmptyDeckGetsIdOneAndIsSelected) {
  AppState state = opened_deck("");
  ASSERT_OK(add_card_to_deck(state, card("Q", "A")));
  ASSERT_EQ(state.deck.cards().size(), 1u);
  EXPECT_EQ(state.deck.cards()[0].id, 1u);
  EXPECT_EQ(state.selected_item_key, "card:1");
  EXPECT_EQ(state.status_text, "Card added. 1 card.");
  // The header is written with the id after the one just given, so the number stays used even if
  // the card is removed later.
  EXPECT_NE(deck_text().find("next_card_id=2\n"), std::string::npos);
  EXPECT_NE(deck_text().find("Q\n---\nA\n=1=\n"), std::string::npos);
}

TEST_F(CardEditsTest, NewIdsPassEveryIdTheDeckOrTheDatabaseEverUsed) {
  AppState state = opened_deck(kThreeCards);
  // Card 57 is not in the deck; it exists only as a row in the database. Its id still counts, so
  // the next one is 57 + 1 = 58, although the deck's highest id is 3 and its header says 4.
  ASSERT_OK(set_card_flagged(state.review_store, "card:57", true));
  ASSERT_OK(add_card_to_deck(state, card("Q4", "A4")));
  EXPECT_EQ(state.deck.cards().back().id, 58u);

  // Card 58 is removed and the next card gets 59, not 58. Rows in the database are found by card
  // key, so a reused id would hand the old card's states to the new one.
  state.selected_item_key = "card:58";
  ASSERT_OK(remove_selected_card(state));
  ASSERT_OK(add_card_to_deck(state, card("Q5", "A5")));
  EXPECT_EQ(state.deck.cards().back().id, 59u);
}

TEST_F(CardEditsTest, TheLastIdBelowTheTopIsHandedOutAndThenTheIdsAreExhausted) {
  // The deck's id is 2^64 - 3, so one more card can be added, with 2^64 - 2. After that the next
  // id would be 2^64 - 1, the largest 64-bit value, which is not handed out, and the add is
  // refused with the file and the list as they were.
  AppState state = opened_deck("deck_version=2\n:::\n\nQ\n---\nA\n=18446744073709551613=\n");
  ASSERT_OK(add_card_to_deck(state, card("Q2", "A2")));
  EXPECT_EQ(state.deck.cards().back().id, 18446744073709551614u);
  const std::string before = deck_text();
  const auto exhausted = add_card_to_deck(state, card("Q3", "A3"));
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error(), "review database consistency check failed: card ID space is exhausted");
  EXPECT_EQ(deck_text(), before);
  EXPECT_EQ(state.deck.cards().size(), 2u);
}

TEST_F(CardEditsTest, TheCardListRulesAndReservedLinesRefuseAnAddWithoutAnyChange) {
  AppState state = opened_deck(kThreeCards);
  set_reversal(state, "card:1", true);
  const struct {
    std::string_view name;
    Datum added;
    std::string error;
  } cases[] = {
      {"blanks around a prompt", card("  Q1 \n", "x"), "A card with this prompt already exists."},
      {"a reserved separator line", card("before\n---\nafter", "x"), "Could not save deck: "},
      {"CR LF around a reserved line", card("before\r\n---\r\nafter", "x"), "Could not save deck: "},
  };
  for (const auto& row : cases) {
    const std::string before = deck_text();
    const auto added = add_card_to_deck(state, row.added);
    ASSERT_FALSE(added) << row.name;
    // The comparison covers as many characters as the table gives. The rows on reserved lines thus
    // pin the start of the message and leave the detail after it open.
    EXPECT_EQ(added.error().substr(0, row.error.size()), row.error) << row.name;
    EXPECT_EQ(deck_text(), before) << row.name;
    EXPECT_EQ(state.deck.cards().size(), 3u) << row.name;
    EXPECT_EQ(state.status_text, "") << row.name;
  }
  ASSERT_OK(add_card_to_deck(state, card("q1", "A9")));  // letter case counts
  // The whole prompt is compared, so sharing the first line "Q1" with card 1 is no clash.
  ASSERT_OK(add_card_to_deck(state, card("Q1\r\nmore", "A10")));
  ASSERT_OK(add_card_to_deck(state, card("lone\r---\rCR", "A11")));  // only LF ends a line in the deck file
  EXPECT_NE(deck_text().find("lone\r---\rCR\n---\nA11\n"), std::string::npos);
}

TEST_F(CardEditsTest, AReversedCardsResponseMayNotRepeatOnAnotherReversedCard) {
  AppState state = opened_deck(kThreeCards);
  set_reversal(state, "card:1", true);
  set_reversal(state, "card:2", true);
  state.selected_item_key = "card:2";
  // The new response " A1\r\n" is compared as "A1", which card 1 has. Both cards are reversed, and
  // a reversed card asks its response as the prompt, so the two reverse items would ask the same
  // question.
  const auto refused = save_card_editor_changes(state, card("Q2", " A1\r\n"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "This card cannot be reversed because another card has the same response.");
  state.selected_item_key = "card:3";  // not reversed: the same response is fine
  ASSERT_OK(save_card_editor_changes(state, card("Q3", "A1")));
}

TEST_F(CardEditsTest, AnEditKeepsIdMarkAndDirectionAndMayKeepItsOwnPrompt) {
  AppState state = opened_deck(
      "deck_version=2\nnext_card_id=4\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2i=\n\nQ3\n---\nA3\n=3=\n");
  set_reversal(state, "card:1", true);
  // The reverse item is selected, but the edit is still given the card's forward way round: "Q1"
  // stays the prompt and "new" becomes the response. Keeping the prompt Q1 is no clash, since a
  // card is not compared with itself.
  state.selected_item_key = "card:1:reverse";
  ASSERT_OK(save_card_editor_changes(state, card("Q1", "new")));
  EXPECT_EQ(state.deck.cards()[0].response, "new");
  EXPECT_EQ(state.deck.cards()[0].id, 1u);
  EXPECT_EQ(state.selected_item_key, "card:1:reverse");
  EXPECT_EQ(state.status_text, "Card saved. 3 cards.");

  state.selected_item_key = "card:2";
  // The id 99 passed in is ignored and the card stays number 2. The mark is not set in this datum
  // either, so it has to be carried over from the stored card, =2i=.
  ASSERT_OK(save_card_editor_changes(state, Datum{.id = 99, .prompt = "P2", .response = "R2"}));
  EXPECT_EQ(state.deck.cards()[1].id, 2u);
  EXPECT_TRUE(state.deck.cards()[1].non_reversible);

  state.selected_item_key = "card:3";
  // P2 has been card 2's prompt only since the edit above, so the check must look at the current
  // cards and not at those first loaded.
  const auto clash = save_card_editor_changes(state, card("P2", "x"));
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error(), "A card with this prompt already exists.");
}

TEST_F(CardEditsTest, ChangesAreRefusedDuringASessionAndASessionEditNeedsAShownResponse) {
  AppState state = opened_deck(kThreeCards);
  state.selected_item_key = "card:1";
  // The session runs on the item at index 1, which is card 2, while card 1 stays selected. The two
  // differ so that the edit below shows which of them it changes.
  state.session = session_on_items(state, {1}, SessionKind::SessionScheduled, 0);
  const std::string refusal = "Card modifications are only allowed before a cycle starts.";
  EXPECT_EQ(add_card_to_deck(state, card("N", "N")).error(), refusal);
  EXPECT_EQ(save_card_editor_changes(state, card("N", "N")).error(), refusal);
  EXPECT_EQ(remove_selected_card(state).error(), refusal);
  EXPECT_EQ(edit_session_card(state, card("N", "N")).error(), "Prompt guess required before feedback.");

  // A guess in the session stands for a response that has been shown, and it is what unlocks the
  // edit; the same call was refused just above without one.
  state.session->guess = 3;
  ASSERT_OK(edit_session_card(state, card("Q2 edited", "A2")));
  EXPECT_EQ(state.deck.cards()[1].prompt, "Q2 edited");
  EXPECT_EQ(state.status_text, "Card saved.");
  ASSERT_TRUE(state.session);
  // Saving must not disturb the session: it keeps its place at the same card, and the selection
  // outside it stays on card 1.
  EXPECT_EQ(state.session->cursor, 0u);
  EXPECT_EQ(state.selected_item_key, "card:1");
  EXPECT_NE(deck_text().find("Q2 edited"), std::string::npos);

  state.session.reset();
  // Without a session there is no guess either, so the refusal is the same, although a card is
  // selected.
  EXPECT_EQ(edit_session_card(state, card("N", "N")).error(), "Prompt guess required before feedback.");
}

TEST_F(CardEditsTest, RemovalSelectsTheNextShownCardThenThePreviousAndEmptiesTheDeckLast) {
  AppState state = opened_deck(kThreeCards);
  state.selected_item_key = "card:2";
  // Removing card 2 of 1, 2, 3 selects card 3, the next one. Removing card 3 then finds nothing
  // after it and falls back to card 1, and removing card 1 leaves no selection.
  ASSERT_OK(remove_selected_card(state));
  EXPECT_EQ(prompts(state), (std::vector<std::string>{"Q1", "Q3"}));
  EXPECT_EQ(state.selected_item_key, "card:3");
  EXPECT_EQ(state.status_text, "Removed card 2. 2 cards.");

  ASSERT_OK(remove_selected_card(state));
  EXPECT_EQ(state.selected_item_key, "card:1");
  ASSERT_OK(remove_selected_card(state));
  EXPECT_TRUE(state.deck.cards().empty());
  EXPECT_FALSE(state.selected_item_key);
  EXPECT_EQ(state.status_text, "Removed the last card. The deck is now empty.");
  EXPECT_EQ(deck_text().find("Q1"), std::string::npos);
  // The emptied deck keeps next_card_id=4 in its header, so a card added later does not get one of
  // the ids 1 to 3 again.
  EXPECT_NE(deck_text().find("next_card_id=4"), std::string::npos);

  const auto nothing = remove_selected_card(state);
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "There is no selected card to remove.");
}

TEST_F(CardEditsTest, RemovingAReverseCardDeletesOnlyItsRowAndSelectsItsParent) {
  AppState state = opened_deck(kThreeCards);
  set_reversal(state, "card:2", true);
  const std::string before = deck_text();
  state.selected_item_key = "card:2:reverse";
  ASSERT_OK(remove_selected_card(state));
  // A reverse card is a row in the database and not text in the deck, so the file must stay the
  // same byte for byte and the parent card must remain.
  EXPECT_EQ(deck_text(), before);
  EXPECT_EQ(state.selected_item_key, "card:2");
  EXPECT_EQ(state.status_text, "Reverse card removed. The parent card remains.");
  EXPECT_TRUE(load_reversed_card_keys(state)->empty());
}

TEST_F(CardEditsTest, AReverseRemovalThatCannotComputeTheListKeepsTheReversalRow) {
  AppState state = opened_deck(kThreeCards);
  set_reversal(state, "card:2", true);
  // A schedule whose due time is no number makes the list fail wherever it sorts by schedules.
  state.ready_card_sort = ReadyCardSort::NextScheduledReview;
  // The row is written with plain SQL, since the numeric due time of CardSchedule could not hold
  // the text 'never'.
  RawDb(db_path()).exec(
      "INSERT INTO card_schedules (datum_key, memory_state, due_at_unix_seconds, stability_days, difficulty, "
      "elapsed_days, scheduled_days, interval_seconds, repetitions, lapses) "
      "VALUES ('card:1', 'new', 'never', 0, 0, 0, 0, 0, 0, 0)");
  state.selected_item_key = "card:2:reverse";
  const auto failed = remove_selected_card(state);
  ASSERT_FALSE(failed);
  // The reversal must still be stored after the error. Otherwise the caller would be told of a
  // failure although the reverse card was gone, with the selection pointing at an item that no
  // longer exists.
  EXPECT_EQ(*load_reversed_card_keys(state), (DatumKeySet{"card:2"}));
  EXPECT_EQ(state.status_text, "");
  EXPECT_EQ(state.selected_item_key, "card:2:reverse");
}

TEST_F(CardEditsTest, AFailedDeckWriteLeavesFileStateAndDatabaseUnchanged) {
  AppState state = opened_deck(kThreeCards);
  FailingFileSystem fs;
  // The first rename through this file system fails with the error given. It is put in place after
  // the deck was opened, so opening works as usual and the save that follows is what fails.
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  state.services.fs = &fs;
  state.selected_item_key = "card:1";
  const auto failed = add_card_to_deck(state, card("Q4", "A4"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().substr(0, 15), "Could not write");
  EXPECT_EQ(deck_text(), kThreeCards);
  EXPECT_EQ(state.deck.cards().size(), 3u);
  // The id meant for the new card must not be used up in memory either: the header value stays
  // "4", in step with the file on disk.
  EXPECT_EQ(state.deck_metadata.metadata.at("next_card_id"), "4");
  EXPECT_EQ(state.selected_item_key, "card:1");
}

TEST_F(CardEditsTest, PromptChecksOutsideTheListAndSelectionAmongNoCards) {
  AppState state = opened_deck("");
  // Index 0 lies outside an empty list. The check answers with an error instead of reading past
  // the end.
  EXPECT_EQ(check_prompt_is_unique(state, state.deck.cards(), 0).error(), "No datum is available to record.");
  const std::vector<std::string> candidates{"card:1"};
  // A candidate is offered, but there are no cards left for it to belong to. The result is a
  // success holding no key, which differs from a failure to choose.
  const auto chosen = choose_selection_after_removal(state, {}, candidates);
  ASSERT_TRUE(chosen);
  EXPECT_FALSE(*chosen);
}

}  // namespace
}  // namespace brelin::test
