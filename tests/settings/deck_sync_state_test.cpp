/*
 * Checks how new_deck_sync_state cleans and validates its fields, and how sync_deck_states_equal
 * compares lists of the records it builds. The factory returns a Result that holds either the
 * state or an error, and the error text names the refused field.
 */
#include "settings/deck_sync_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brelin {
namespace {

TEST(DeckSyncStateRecord, KeepsTrimmedFieldsAndDropsBlankOnes) {
  auto state = new_deck_sync_state("123e4567-e89b-12d3-a456-426614174000", " https://sync.example ",
                                   " alice ", "  ", std::nullopt, "\tsha256:ab\t");
  ASSERT_TRUE(state) << deck_sync_state_error_text(state.error());
  EXPECT_EQ(state->sync_server_url, "https://sync.example");
  EXPECT_EQ(state->owner_identity, "alice");
  // Blanks alone and a field passed as nullopt end up alike, as nullopt.
  EXPECT_EQ(state->last_seen_remote_revision, std::nullopt);
  EXPECT_EQ(state->last_uploaded_local_bundle_hash, std::nullopt);
  EXPECT_EQ(state->last_downloaded_remote_bundle_hash, "sha256:ab");
}

TEST(DeckSyncStateRecord, RefusesFirstBadFieldInStoredOrder) {
  const std::string uuid = "123e4567-e89b-12d3-a456-426614174000";
  struct Case {
    Result<DeckSyncState, DeckSyncStateError> result;
    const char* text;
  };
  // Two rows hold two bad fields to pin the order: in the first, the blank URL is reported
  // although the owner has a line break, and in the fourth the owner is reported before the
  // revision. A lone carriage return also counts as a line break, as "u\rl" shows.
  const std::vector<Case> cases = {
      {new_deck_sync_state(uuid, " ", "a\nb", std::nullopt, std::nullopt, std::nullopt),
       "sync_server_url must not be empty"},
      {new_deck_sync_state(uuid, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       "sync_server_url must not be empty"},
      {new_deck_sync_state(uuid, "u\rl", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       "sync_server_url must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a\nb", "r\nr", std::nullopt, std::nullopt),
       "owner_identity must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a", "r\nr", std::nullopt, std::nullopt),
       "last_seen_remote_revision must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a", "r", "h\nh", std::nullopt),
       "last_uploaded_local_bundle_hash must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a", "r", "h", "h\nh"),
       "last_downloaded_remote_bundle_hash must fit on one line"},
  };
  for (const auto& c : cases) {
    // Stops the test on an unexpected success, before the next line asks for an error that is not
    // there.
    ASSERT_FALSE(c.result) << c.text;
    EXPECT_EQ(deck_sync_state_error_text(c.result.error()), c.text);
  }
}

TEST(DeckSyncStateRecord, ListsEqualOnlyWhenEveryFieldMatches) {
  auto base = *new_deck_sync_state("123e4567-e89b-12d3-a456-426614174000", "url", std::nullopt, "r1",
                                   std::nullopt, std::nullopt);
  // Each copy differs from base in one field: owner none against alice, then revision r1 against
  // r2.
  auto with_owner = base;
  with_owner.owner_identity = "alice";
  auto other_revision = base;
  other_revision.last_seen_remote_revision = "r2";

  const std::vector<DeckSyncState> one = {base};
  EXPECT_TRUE(sync_deck_states_equal(one, std::vector<DeckSyncState>{base}));
  EXPECT_FALSE(sync_deck_states_equal(one, std::vector<DeckSyncState>{with_owner}));
  EXPECT_FALSE(sync_deck_states_equal(one, std::vector<DeckSyncState>{other_revision}));
  // The same record once against twice is unequal, so the length of the lists counts too.
  EXPECT_FALSE(sync_deck_states_equal(one, std::vector<DeckSyncState>{base, base}));
  EXPECT_TRUE(sync_deck_states_equal({}, {}));
}

}  // namespace
}  // namespace brelin
