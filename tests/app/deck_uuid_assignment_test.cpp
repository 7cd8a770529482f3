// The deck UUID of the open deck: kept when valid, otherwise drawn once and saved into the deck file.
#include "app/deck_uuid_assignment.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

// Tests how ensure_deck_uuid settles the UUID of an open deck. Each test writes a deck file, opens
// it and compares the outcome with the header in memory and with the file, either reopened or read
// as raw text. A random source that can only fail is passed in where a draw must fail or must not
// happen. The last test runs its failures on one state, so each has to leave it fit for the next.
constexpr std::string_view kDeckWithoutUuid =
    "deck_version=2\nnext_card_id=13\ntitle=T\n:::\n\nQ\n---\nA\n=12=\n";

Result<std::string, UuidGenerationError> failing_random_source() { return fail(UuidGenerationError{5}); }

class DeckUuidAssignmentTest : public AppStateTest {};

// A missing line, a malformed value and the all-zero UUID each count as having none, so a new one
// is drawn.
TEST_F(DeckUuidAssignmentTest, ADeckWithoutAValidUuidGetsOneThatSurvivesAReopen) {
  for (std::string_view stored :
       {"", "deck_uuid=not-a-uuid\n", "deck_uuid=00000000-0000-0000-0000-000000000000\n"}) {
    SCOPED_TRACE(stored);
    write_deck("deck_version=2\n" + std::string(stored) + "next_card_id=13\n:::\n\nQ\n---\nA\n=12=\n");
    AppState state = opened();
    state.status_text = "Before.";

    const auto uuid = ensure_deck_uuid(state);
    ASSERT_TRUE(uuid) << uuid.error();
    const auto parsed = parse_uuid(*uuid);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, *uuid);
    EXPECT_EQ(get_deck_uuid(state.deck_metadata), *uuid);
    EXPECT_EQ(state.status_text, "Before.");
    // Since this source can only fail, success shows that the second call took the UUID from the
    // header.
    const auto again = ensure_deck_uuid(state, failing_random_source);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *uuid);

    const AppState reopened = opened();
    EXPECT_EQ(get_deck_uuid(reopened.deck_metadata), *uuid);
    EXPECT_EQ(reopened.deck.cards().size(), 1U);
  }
}

TEST_F(DeckUuidAssignmentTest, AValidUuidIsGivenInCanonicalFormWithoutWritingTheDeck) {
  // The leading space and the capitals are dropped from the returned value only; the file keeps
  // them byte for byte.
  const std::string deck =
      "deck_version=2\ndeck_uuid= 0A1B2C3D-4E5F-4a6b-8c7d-9e0f1a2b3c4d\nnext_card_id=13\n:::\n\nQ\n---\nA\n=12=\n";
  write_deck(deck);
  AppState state = opened();
  const auto uuid = ensure_deck_uuid(state, failing_random_source);
  ASSERT_TRUE(uuid) << uuid.error();
  EXPECT_EQ(*uuid, "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  EXPECT_EQ(deck_text(), deck);
  EXPECT_EQ(backup_file_count(), 0U);
}

TEST_F(DeckUuidAssignmentTest, EachFailureLeavesStateAndDeckFileAsTheyWere) {
  write_deck(kDeckWithoutUuid);
  SettingsSection settings;
  settings.deck_backup_policy = DeckBackupPolicy::None;
  AppState state = opened(settings);
  const DeckHeader before = state.deck_metadata;

  const auto no_randomness = ensure_deck_uuid(state, failing_random_source);
  ASSERT_FALSE(no_randomness);
  EXPECT_EQ(no_randomness.error(), uuid_generation_error_text(UuidGenerationError{5}));

  state.session = session_on_items(state, {0}, SessionKind::SessionScheduled, 0);
  const auto refused = ensure_deck_uuid(state);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Card modifications are only allowed before a cycle starts.");
  // An active session would have the next call refused before it reached the failing rename.
  state.session.reset();

  FailingFileSystem fs;
  // The policy above makes no backup, so the first rename is the one that replaces the deck file.
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  state.services.fs = &fs;
  const auto failed = ensure_deck_uuid(state);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(
      failed.error().starts_with("Could not write " + deck_path().native() + ": could not replace file"))
      << failed.error();

  // The last call had drawn a UUID before its write failed, so an unsaved UUID must not stay in
  // the header.
  EXPECT_EQ(state.deck_metadata, before);
  EXPECT_EQ(deck_text(), kDeckWithoutUuid);
  EXPECT_EQ(state.status_text, "");
}

}  // namespace
}  // namespace brelin::test
