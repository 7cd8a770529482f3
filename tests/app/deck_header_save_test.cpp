// Saving the deck header: next_card_id past every id in use, the deck file backed up and rewritten, and the
// state changed only on success.
#include "app/deck_header_save.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "engine/review_store_card_states.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

// One card with id 12 and next_card_id 13, so the stored value is already exactly one past the
// highest id in use. The tests that give a lower or missing next_card_id therefore expect it back
// as 13.
constexpr std::string_view kDeck = "deck_version=2\nnext_card_id=13\ntitle=Old\n:::\n\nQ\n---\nA\n=12=\n";

// has_metadata_header starts out false here, so a state that holds true after a save got it from
// the save and not from this argument.
DeckHeader header_with(std::initializer_list<std::pair<const std::string, std::string>> entries) {
  return DeckHeader{.metadata = DeckMetadata(entries), .has_metadata_header = false};
}

class DeckHeaderSaveTest : public AppStateTest {
 protected:
  // The deck has to be on disk before opened() runs, because the opening reads it from there. The
  // policy chosen here also governs the copy that a later save makes.
  AppState opened_deck(std::string_view text, DeckBackupPolicy policy = DeckBackupPolicy::Full) {
    write_deck(text);
    SettingsSection settings;
    settings.deck_backup_policy = policy;
    return opened(settings);
  }
};

TEST_F(DeckHeaderSaveTest, TheRaiseKeepsHigherValuesAndCountsTheCardsAboutToBeWritten) {
  AppState state = opened_deck(kDeck);
  const struct {
    std::string_view name;
    DeckHeader header;
    std::vector<Datum> cards;
    std::string expected;
  } cases[] = {
      {"a higher value stays", header_with({{"next_card_id", "50"}}), state.deck.cards(), "50"},
      {"a lower value rises", header_with({{"next_card_id", "3"}}), state.deck.cards(), "13"},
      {"a missing value is set", header_with({}), state.deck.cards(), "13"},
      {"a card being added counts", header_with({}), {Datum{.id = 70, .prompt = "N", .response = "R"}}, "71"},
  };
  // Each row is copied because the raise writes into row.header, while the table itself is const.
  // In the last row the card with id 70 is not in the opened deck and is passed only as a card to
  // be written; 70 + 1 gives 71.
  for (auto row : cases) {
    ASSERT_TRUE(raise_next_card_id_past_used_ids(state, row.header, row.cards)) << row.name;
    EXPECT_EQ(row.header.metadata.at("next_card_id"), row.expected) << row.name;
  }

  // 18446744073709551615 is the largest unsigned 64-bit value, so there is no next id to give. No
  // card has this id: a flag stored under a reverse key is enough to make it count as used.
  expect_ok(set_card_flagged(state.review_store, "card:18446744073709551615:reverse", true));
  DeckHeader header;
  const auto exhausted = raise_next_card_id_past_used_ids(state, header, {});
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error(), "review database consistency check failed: card ID space is exhausted");
}

TEST_F(DeckHeaderSaveTest, ADeckWithoutAnyIdStartsAtOne) {
  AppState state = opened_deck("");
  DeckHeader header;
  ASSERT_TRUE(raise_next_card_id_past_used_ids(state, header, {}));
  EXPECT_EQ(header.metadata.at("next_card_id"), "1");
}

TEST_F(DeckHeaderSaveTest, SavingWritesTheHeaderRaisedAndBacksUpEachTime) {
  AppState state = opened_deck(kDeck);
  // The given 3 lies below card 12, so the written value is 13, while the title is taken as given.
  ASSERT_TRUE(save_deck_properties(state, header_with({{"next_card_id", "3"}, {"title", "New"}})));
  EXPECT_EQ(deck_text(), "deck_version=2\nnext_card_id=13\ntitle=New\n:::\n\nQ\n---\nA\n=12=\n");
  EXPECT_EQ(state.deck_metadata.metadata.at("title"), "New");
  EXPECT_TRUE(state.deck_metadata.has_metadata_header);
  EXPECT_EQ(state.status_text, "Deck properties saved.");
  EXPECT_EQ(read_file_bytes(backup_dir() / "000001-deck.brelin-deck"), kDeck);

  ASSERT_TRUE(save_deck_properties(state, state.deck_metadata));  // unchanged, written all the same
  EXPECT_TRUE(std::filesystem::exists(backup_dir() / "000002-deck.brelin-deck"));
}

TEST_F(DeckHeaderSaveTest, WithoutBackupsTheFileIsRewrittenWithoutACopy) {
  AppState state = opened_deck(kDeck, DeckBackupPolicy::None);
  // The language changes after the opening, so the save must read it from the state when it makes
  // its status text.
  state.language = Language::Spanish;
  ASSERT_TRUE(save_deck_properties(state, header_with({{"title", "T"}})));
  EXPECT_EQ(deck_text(), "deck_version=2\nnext_card_id=13\ntitle=T\n:::\n\nQ\n---\nA\n=12=\n");
  EXPECT_EQ(state.status_text, "Propiedades del mazo guardadas.");
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
}

TEST_F(DeckHeaderSaveTest, ARefusedOrFailedSaveLeavesFileAndStateAsTheyWere) {
  AppState state = opened_deck(kDeck, DeckBackupPolicy::None);
  const DeckHeader before = state.deck_metadata;

  // A session blocks the save before the file system is reached. It is reset afterwards, since
  // otherwise the second attempt would meet the same refusal and never come to the rename.
  state.session = session_on_items(state, {0}, SessionKind::SessionScheduled, 0);
  const auto refused = save_deck_properties(state, header_with({{"title", "T"}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Card modifications are only allowed before a cycle starts.");
  state.session.reset();

  FailingFileSystem fs;
  // The new text takes the deck's place through a rename, so a failure at that step leaves the old
  // bytes in the file. The state must then stay equal to the copy in `before`, with an empty
  // status text.
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  state.services.fs = &fs;
  const auto failed = save_deck_properties(state, header_with({{"title", "T"}}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "Could not write " + deck_path().native() + ": could not replace file " + deck_path().native() +
                ": Permission denied (os error 13)\n\nThe requested change was not saved. Check "
                "write permission, available disk space, and whether another program is locking "
                "the file.");
  EXPECT_EQ(deck_text(), kDeck);
  EXPECT_EQ(state.deck_metadata, before);
  EXPECT_EQ(state.status_text, "");
}

}  // namespace
}  // namespace brelin::test
