/*
 * Checks the rules behind the remote decks window as plain functions, without opening a window.
 * Most tests start from the same three rows, an own private deck, a shared public one and a shared
 * unlisted one, and ask which buttons are on, which row is selected at first, what a button press
 * means and which texts are shown. An empty list and a row index past the end are covered beside
 * the normal cases.
 */
#include <gtest/gtest.h>

#include "dialogs/remote_decks.h"

namespace brelin {
namespace {

RemoteDeck deck_of(const std::string& uuid, DeckVisibility visibility) {
  return RemoteDeck{uuid, "r1", visibility, "@me@example.org", "sha256:aa", {}};
}

std::vector<RemoteDeckEntry> own_public_unlisted_rows() {
  return {RemoteDeckEntry::owned(
              {deck_of("123e4567-e89b-12d3-a456-426614174000", DeckVisibility::Private), {}, {}}),
          RemoteDeckEntry::shared(deck_of("223e4567-e89b-12d3-a456-426614174000", DeckVisibility::Public)),
          RemoteDeckEntry::shared(deck_of("323e4567-e89b-12d3-a456-426614174000", DeckVisibility::Unlisted))};
}

TEST(RemoteDecksRules, DeleteFollowsTheSelectionAndRowButtonsNeedRows) {
  const auto rows = own_public_unlisted_rows();
  // The last flag is Delete, on for the own row 0 and off for the shared rows 1 and 2. The third
  // is Find by ID, which stays on even for the empty list below.
  EXPECT_EQ(remote_decks_button_states(rows, 0), (RemoteDecksButtonStates{true, true, true, true, true}));
  EXPECT_EQ(remote_decks_button_states(rows, 1), (RemoteDecksButtonStates{true, true, true, true, false}));
  EXPECT_EQ(remote_decks_button_states(rows, 2), (RemoteDecksButtonStates{true, true, true, true, false}));
  // Without a selection the row buttons stay on as long as rows exist; Delete goes off because no
  // own row is named.
  EXPECT_EQ(remote_decks_button_states(rows, std::nullopt),
            (RemoteDecksButtonStates{true, true, true, true, false}));
  EXPECT_EQ(remote_decks_button_states({}, std::nullopt),
            (RemoteDecksButtonStates{false, false, true, false, false}));
}

TEST(RemoteDecksRules, TheSelectionComesBackOnlyWhenItNamesARow) {
  const auto rows = own_public_unlisted_rows();
  const std::vector<RemoteDeckEntry> none;
  EXPECT_EQ(remote_decks_initial_selection({Language::English, &rows, 2}), 2u);
  // Three rows have the indexes 0 to 2, so 3 is one past the end and falls back to the first row,
  // as a missing selection does. The empty list gives no selection, even for index 0.
  EXPECT_EQ(remote_decks_initial_selection({Language::English, &rows, 3}), 0u);
  EXPECT_EQ(remote_decks_initial_selection({Language::English, &rows, std::nullopt}), 0u);
  EXPECT_EQ(remote_decks_initial_selection({Language::English, &none, 0}), std::nullopt);
}

TEST(RemoteDecksRules, ButtonsMapToActionsThatTheRowsAllow) {
  const auto rows = own_public_unlisted_rows();
  const std::vector<RemoteDeckEntry> none;
  using A = RemoteDecksAction;
  using B = RemoteDecksButton;
  EXPECT_EQ(remote_decks_choice(rows, B::Delete, 0), (RemoteDecksChoice{A::Delete, 0}));
  // Delete on a shared row is turned into Close, so a press that slips past the disabled button
  // cannot ask for the deletion. The row is kept in the choice.
  EXPECT_EQ(remote_decks_choice(rows, B::Delete, 1), (RemoteDecksChoice{A::Close, 1}));
  // Row 9 does not exist among three rows, so the choice falls back to row 0 and still downloads.
  EXPECT_EQ(remote_decks_choice(rows, B::Download, 9), (RemoteDecksChoice{A::Download, 0}));
  // A row action on an empty list becomes Close with row 0, which here names no deck; callers must
  // look at the action before using the row.
  EXPECT_EQ(remote_decks_choice(none, B::Details, std::nullopt), (RemoteDecksChoice{A::Close, 0}));
  EXPECT_EQ(remote_decks_choice(none, B::FindById, std::nullopt), (RemoteDecksChoice{A::FindById, 0}));
  EXPECT_EQ(remote_decks_choice(rows, B::Close, 2), (RemoteDecksChoice{A::Close, 2}));
}

TEST(RemoteDecksRules, EveryRowGetsItsLabel) {
  const auto rows = own_public_unlisted_rows();
  const RemoteDecksTexts texts = remote_decks_texts({Language::English, &rows, std::nullopt});
  EXPECT_EQ(texts.title, "Remote Sync Decks");
  // The ampersand marks the keyboard mnemonic, as wx labels write it.
  EXPECT_EQ(texts.remove, "De&lete");
  ASSERT_EQ(texts.rows.size(), 3u);
  EXPECT_EQ(texts.rows[0], remote_deck_list_label(rows[0], Language::English));
}

}  // namespace
}  // namespace brelin
