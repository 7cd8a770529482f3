/*
 * Checks that the words for the three backup policies convert to enum values and back, and that
 * parsing accepts a word only in its exact spelling.
 */
#include "settings/backup_policies.h"

#include <gtest/gtest.h>

namespace brelin {
namespace {

TEST(BackupPolicies, WordsRoundTripInCodeOrder) {
  for (auto policy : {DeckBackupPolicy::Full, DeckBackupPolicy::LastOnly, DeckBackupPolicy::None}) {
    EXPECT_EQ(parse_deck_backup_policy(deck_backup_policy_word(policy)), policy);
  }
  EXPECT_EQ(deck_backup_policy_word(DeckBackupPolicy::LastOnly), "last-only");
  EXPECT_EQ(review_db_backup_policy_word(ReviewDbBackupPolicy::OnSessionStart), "on-session-start");
  EXPECT_EQ(parse_review_db_backup_policy("off"), ReviewDbBackupPolicy::Off);
  EXPECT_EQ(automatic_full_deck_backup_policy_word(AutomaticFullDeckBackupPolicy::Daily), "daily");
  EXPECT_EQ(parse_automatic_full_deck_backup_policy("off"), AutomaticFullDeckBackupPolicy::Off);
}

TEST(BackupPolicies, OnlyExactWordsAreRead) {
  // Parsing neither trims nor folds case: "on-session-start " is a valid review word but for its
  // last space, and it is still refused.
  for (std::string_view text : {"Full", " full", "full ", "last_only", "", "on-session-start "}) {
    EXPECT_FALSE(parse_deck_backup_policy(text)) << text;
    EXPECT_FALSE(parse_review_db_backup_policy(text)) << text;
  }
  EXPECT_FALSE(parse_automatic_full_deck_backup_policy("Daily"));
}

}  // namespace
}  // namespace brelin
