// Reverse cards, the per-card state toggles and the bulk actions on shown cards: which rows they write,
// the status they leave, and failures that leave database, deck and state as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/bulk_shown_actions.h"
#include "app/card_keys.h"
#include "app/card_operation_fixtures.h"
#include "app/card_reversal.h"
#include "app/card_state_toggles.h"
#include "app/ready_list_order.h"
#include "app/study_session.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

// The cards cover the reversal rules: 1 and 3 have the same response once blanks and line breaks
// are normalised, 4 carries the i mark, and 2 has nothing against it. Changing a response or a
// mark here changes which cards are eligible below.
constexpr std::string_view kFourCards =
    "deck_version=2\nnext_card_id=5\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n\nQ3\n---\n A1\r\n=3=\n\n"
    "Q4\n---\nA4\n=4i=\n";

class CardTogglesTest : public CardOperationTest {
 protected:
  void SetUp() override { state_.emplace(opened_deck(kFourCards)); }
  AppState& state() { return *state_; }
  // Asks the database again on each call, so a test sees the stored rows and not a copy from
  // before the action.
  DatumKeySet reversed() { return loaded(load_reversed_card_keys(state())); }
  DatumKeySet flagged() { return loaded(load_flagged_card_keys(state())); }
  // A failed load is reported as a test failure and becomes an empty set, so the test can go on
  // without dereferencing an error.
  static DatumKeySet loaded(Result<DatumKeySet, std::string> keys) {
    EXPECT_OK(keys);
    return keys ? std::move(*keys) : DatumKeySet{};
  }
  // Selects the item first, and the selection lasts after the call. Tests rely on that when they
  // check where the toggle left it.
  Result<void, std::string> toggle_reversal_of(std::string key) {
    state().selected_item_key = std::move(key);
    return toggle_selected_card_reversal(state());
  }

  // Empty until SetUp opens the deck; state() dereferences it without a check.
  std::optional<AppState> state_;
};

TEST_F(CardTogglesTest, TheReversalToggleAddsRemovesAndRefusesByTheRules) {
  ASSERT_OK(toggle_reversal_of("card:1"));
  EXPECT_EQ(state().status_text, "Card marked reversible.");
  EXPECT_EQ(reversed(), (DatumKeySet{"card:1"}));

  // Card 3's response equals card 1's after normalising line breaks and blanks.
  EXPECT_EQ(toggle_reversal_of("card:3").error(),
            "This card cannot be reversed because another card has the same response.");
  EXPECT_EQ(toggle_reversal_of("card:4").error(), "This card is marked non-reversible.");

  // Toggling from the reverse item removes that item, so the selection has to move to its parent.
  // Toggling card 2 twice from the forward side, further down, leaves the selection where it was.
  ASSERT_OK(toggle_reversal_of("card:1:reverse"));
  EXPECT_EQ(state().selected_item_key, "card:1");
  EXPECT_EQ(state().status_text, "Reverse card removed. The parent card remains.");
  EXPECT_TRUE(reversed().empty());

  ASSERT_OK(toggle_reversal_of("card:2"));
  ASSERT_OK(toggle_reversal_of("card:2"));
  EXPECT_EQ(state().selected_item_key, "card:2");
  EXPECT_TRUE(reversed().empty());
}

TEST_F(CardTogglesTest, BulkReversalsStackAndUndoNewestFirstSparingManualRows) {
  // The result holds positions in the deck, so 1 means card 2. Cards 1 and 3 rule each other out
  // by their equal responses although neither is reversed yet, and card 4 is marked.
  EXPECT_EQ(*list_cards_eligible_for_reversal(state()), (std::vector<std::size_t>{1}));
  ASSERT_OK(toggle_reversal_of("card:1"));
  EXPECT_EQ(*make_eligible_cards_reversible(state()), 1u);
  EXPECT_EQ(state().status_text, "Marked 1 card reversible.");
  EXPECT_EQ(reversed(), (DatumKeySet{"card:1", "card:2"}));
  // A run that finds nothing to add must not count as the last bulk reversal. The count that
  // follows is still 1, so the undo reaches the run that added card 2.
  EXPECT_EQ(*make_eligible_cards_reversible(state()), 0u);
  EXPECT_EQ(*count_last_bulk_reversal_of_deck(state()), 1u);

  EXPECT_EQ(*undo_last_bulk_reversal_of_deck(state()), 1u);
  // The undo takes back card 2 and leaves card 1, which was reversed by hand before the bulk run.
  EXPECT_EQ(reversed(), (DatumKeySet{"card:1"}));
  EXPECT_EQ(undo_last_bulk_reversal_of_deck(state()).error(), "There is no bulk reversal to undo.");
}

TEST_F(CardTogglesTest, FlagsFollowTheItemKeyAndTheSessionsCurrentCard) {
  state().selected_item_key = "card:2";
  ASSERT_OK(toggle_current_card_flag(state()));
  EXPECT_EQ(state().status_text, "Card flagged.");
  EXPECT_EQ(flagged(), (DatumKeySet{"card:2"}));

  // During a session the flag goes to the session's current card, here card 1 at index 0, although
  // card 2 is still selected. Once the session is gone the selection counts again, so the next
  // toggle unflags card 2.
  state().session = session_on_items(state(), {0}, SessionKind::SessionScheduled, 0);
  ASSERT_OK(toggle_current_card_flag(state()));
  EXPECT_EQ(flagged(), (DatumKeySet{"card:1", "card:2"}));
  state().session.reset();

  ASSERT_OK(toggle_current_card_flag(state()));
  EXPECT_EQ(state().status_text, "Card unflagged.");
  EXPECT_EQ(flagged(), (DatumKeySet{"card:1"}));
  ASSERT_OK(toggle_current_card_flag(state()));  // the ended row comes back into force
  EXPECT_EQ(flagged(), (DatumKeySet{"card:1", "card:2"}));
}

TEST_F(CardTogglesTest, SuspensionAndDeferralToggleAndAreRefusedDuringASession) {
  state().selected_item_key = "card:2";
  ASSERT_OK(toggle_selected_card_suspension(state()));
  EXPECT_EQ(state().status_text, "Card suspended. It will not appear in review.");
  EXPECT_EQ(*load_suspended_card_keys(state()), (DatumKeySet{"card:2"}));

  // Card 2 is still suspended at this point; suspension and deferral are separate states, and one
  // does not block the other.
  ASSERT_OK(toggle_selected_card_deferral(state()));
  EXPECT_EQ(state().status_text, "Card deferred until tomorrow.");
  // The deferral runs for kCardDeferralSeconds from the test time. It still holds one second
  // before the end and no longer holds at the end itself.
  EXPECT_EQ(*load_deferred_card_keys(state(), kTestNow + kCardDeferralSeconds - 1), (DatumKeySet{"card:2"}));
  EXPECT_TRUE(load_deferred_card_keys(state(), kTestNow + kCardDeferralSeconds)->empty());
  ASSERT_OK(toggle_selected_card_deferral(state()));
  EXPECT_EQ(state().status_text, "Card deferral cleared.");
  EXPECT_TRUE(load_deferred_card_keys(state(), kTestNow)->empty());

  state().session = session_on_items(state(), {0}, SessionKind::SessionScheduled, 0);
  const std::string refusal = "Card modifications are only allowed before a cycle starts.";
  EXPECT_EQ(toggle_selected_card_suspension(state()).error(), refusal);
  EXPECT_EQ(toggle_selected_card_deferral(state()).error(), refusal);
  EXPECT_EQ(toggle_selected_card_reversal_exclusion(state()).error(), refusal);
  // The bulk flag is refused during a session, unlike the flag on the current card, which the test
  // above sets while one is running.
  EXPECT_EQ(apply_bulk_action_to_shown_cards(state(), BulkShownCardAction::Flag).error(), refusal);
}

TEST_F(CardTogglesTest, TheNonReversibleMarkWorksFromTheReverseItemAndIsKeptInTheDeck) {
  ASSERT_OK(toggle_reversal_of("card:2"));
  state().selected_item_key = "card:2:reverse";
  // The mark belongs to the card, so setting it from the reverse item changes card 2 itself. A
  // marked card may have no reverse, so the reversal goes as well and the selection moves to the
  // parent.
  ASSERT_OK(toggle_selected_card_reversal_exclusion(state()));
  EXPECT_EQ(state().status_text, "Card marked non-reversible.");
  EXPECT_EQ(state().selected_item_key, "card:2");
  EXPECT_TRUE(state().deck.cards()[1].non_reversible);
  EXPECT_TRUE(reversed().empty());
  EXPECT_NE(deck_text().find("A2\n=2i=\n"), std::string::npos);

  // Taking the mark away does not bring the old reversal back; the card merely becomes eligible
  // again.
  ASSERT_OK(toggle_selected_card_reversal_exclusion(state()));
  EXPECT_EQ(state().status_text, "Card can be made reversible again.");
  EXPECT_FALSE(state().deck.cards()[1].non_reversible);
  EXPECT_TRUE(reversed().empty());
}

TEST_F(CardTogglesTest, AFailedDeckSaveKeepsTheReverseCardOfAnUnmarkedCard) {
  ASSERT_OK(toggle_reversal_of("card:2"));
  FailingFileSystem fs;
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  state().services.fs = &fs;
  const std::string status = state().status_text;
  // The action changes both the deck file and the database. If the file cannot be saved, the
  // reversal row must survive, or the card would lose its reverse without having gained the mark.
  const auto failed = toggle_selected_card_reversal_exclusion(state());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().substr(0, 15), "Could not write");
  EXPECT_EQ(reversed(), (DatumKeySet{"card:2"}));
  EXPECT_FALSE(state().deck.cards()[1].non_reversible);
  EXPECT_EQ(deck_text(), kFourCards);
  EXPECT_EQ(state().status_text, status);
}

TEST_F(CardTogglesTest, AFailedDeckSaveKeepsABulkReversalUndoable) {
  ASSERT_EQ(*make_eligible_cards_reversible(state()), 1u);
  FailingFileSystem fs;
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  state().services.fs = &fs;
  state().selected_item_key = "card:2";
  ASSERT_FALSE(toggle_selected_card_reversal_exclusion(state()));
  // Looking at the reversed keys would not be enough here: a row put back as if made by hand would
  // list card 2 as well, but the undo would no longer find it. The row must keep its link to the
  // bulk run.
  ASSERT_EQ(*count_last_bulk_reversal_of_deck(state()), 1u);
  EXPECT_EQ(*undo_last_bulk_reversal_of_deck(state()), 1u);
  EXPECT_TRUE(reversed().empty());
}

TEST_F(CardTogglesTest, AReversalRowThatCannotBeDeletedAfterTheSaveStaysHiddenByTheMark) {
  ASSERT_OK(toggle_reversal_of("card:2"));
  // From here on SQLite refuses writes on this connection. The deck file can still be saved, so
  // the failure falls on the second step, deleting the reversal row.
  ASSERT_TRUE(state().review_store.db().execute("PRAGMA query_only = ON"));  // reads still work
  const auto failed = toggle_selected_card_reversal_exclusion(state());
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("readonly"), std::string::npos) << failed.error();
  // The deck is saved before the row is deleted, so this failure leaves the mark in place together
  // with a leftover row. The list must go by the mark and not show the reverse item.
  EXPECT_TRUE(state().deck.cards()[1].non_reversible);
  EXPECT_NE(deck_text().find("A2\n=2i=\n"), std::string::npos);
  const auto shown = compute_shown_study_items(state(), state().deck.cards());
  ASSERT_OK(shown);
  EXPECT_EQ(std::count(shown->begin(), shown->end(), "card:2:reverse"), 0);
}

TEST_F(CardTogglesTest, BulkActionsChangeOnlyTheShownItemsThatNeedIt) {
  ASSERT_OK(toggle_reversal_of("card:1"));
  ASSERT_OK(set_card_flagged(state().review_store, "card:1", true));
  // The filter matches responses too. It shows card 1, its reverse and card 3, which makes three
  // items; card 1 is already flagged, so two need the change, and the expected counts are 3 and 2.
  state().filter_text = "A1";
  EXPECT_EQ(*shown_cards_for_bulk_action(state(), BulkShownCardAction::Flag), (BulkShownCardCounts{3, 2}));
  EXPECT_EQ(*apply_bulk_action_to_shown_cards(state(), BulkShownCardAction::Flag), 2u);
  EXPECT_EQ(state().status_text, "Flagged 2 shown cards.");
  EXPECT_EQ(flagged(), (DatumKeySet{"card:1", "card:1:reverse", "card:3"}));

  state().status_text = "before";
  // When nothing needs changing the result is 0 and the status text stays as it was, with no
  // message about zero cards.
  EXPECT_EQ(*apply_bulk_action_to_shown_cards(state(), BulkShownCardAction::Flag), 0u);
  EXPECT_EQ(state().status_text, "before");

  state().filter_text = "Q2";
  EXPECT_EQ(*apply_bulk_action_to_shown_cards(state(), BulkShownCardAction::Suspend), 1u);
  EXPECT_EQ(state().status_text, "Suspended 1 shown card.");
  // The suspended card still matches the filter "Q2", so it counts as shown and the opposite
  // action can reach it.
  EXPECT_EQ(*apply_bulk_action_to_shown_cards(state(), BulkShownCardAction::Unsuspend), 1u);
  EXPECT_TRUE(load_suspended_card_keys(state())->empty());
}

}  // namespace
}  // namespace brelin::test
