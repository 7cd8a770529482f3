// The scrub, the reclaim, the purge and the retained review-database backups of the open deck.
#include "app/review_db_maintenance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "app/app_fixtures.h"
#include "backups/review_db_backups.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

// The next id, 3, is already above both card ids, so a scrub has no reason to rewrite this deck
// file.
constexpr std::string_view kTwoCards =
    "deck_version=2\nnext_card_id=3\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n";

class ReviewDbMaintenanceTest : public AppStateTest {
 protected:
  // Writes the deck before opening it. Unless a test asks otherwise, the policy is one that keeps
  // backups.
  AppState opened_deck(std::string_view text,
                       ReviewDbBackupPolicy policy = ReviewDbBackupPolicy::OnSessionStart) {
    write_deck(text);
    SettingsSection settings;
    settings.review_db_backup_policy = policy;
    return opened(settings);
  }
  // Records straight into the review store by key, without checking the key against the deck. That
  // is how tests create rows for cards the deck does not have.
  void answer(AppState& state, std::string_view key) {
    expect_ok(
        record_review(state.review_store, key, PromptGuess::NotAnswered, RecallFeedback::Good, kTestNow));
  }
  // Reads through a connection of its own, so it sees what has reached the database file and not
  // what the state believes.
  std::int64_t count(const std::string& sql) { return RawDb(db_path()).count(sql); }
  std::filesystem::path retained_backup() const { return review_db_backup_path(db_path(), backup_dir()); }
};

TEST_F(ReviewDbMaintenanceTest, AScrubWithNothingDormantRemovesNoRowAndKeepsTheDeckFile) {
  AppState state = opened_deck(kTwoCards);
  const auto written_at = std::filesystem::last_write_time(deck_path());
  const auto removed = scrub_review_database_of_deck(state);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(*removed, 0u);
  EXPECT_EQ(state.status_text, "Scrubbed review database and removed 0 dormant rows.");
  EXPECT_EQ(std::filesystem::last_write_time(deck_path()), written_at);
  // The backup is made even though the scrub then finds nothing to remove.
  EXPECT_TRUE(std::filesystem::exists(retained_backup()));
}

TEST_F(ReviewDbMaintenanceTest, AScrubRemovesTheRowsOfGoneCardsAndOfReverseCardsTakenAway) {
  AppState state = opened_deck(kTwoCards);
  for (std::string_view key :
       {"card:1", "card:1:reverse", "card:2", "card:2:reverse", "card:9", "card:9:reverse"}) {
    answer(state, key);
  }
  // card:1 is in the deck, so its reverse becomes a live item. card:9 is not, so its reversal is
  // one more dormant row.
  set_reversal(state, "card:1", true);
  set_reversal(state, "card:9", true);
  const auto removed = scrub_review_database_of_deck(state);
  ASSERT_TRUE(removed) << removed.error();
  // An event and a schedule for each of card:2:reverse, card:9 and card:9:reverse, and card:9's reversal.
  EXPECT_EQ(*removed, 7u);
  // card:2 keeps its rows while card:2:reverse loses them, because no reversal was set for card 2.
  EXPECT_EQ(RawDb(db_path()).column("SELECT datum_key FROM review_events ORDER BY datum_key"),
            (std::vector<std::string>{"card:1", "card:1:reverse", "card:2"}));
  EXPECT_EQ(state.status_text, "Scrubbed review database and removed 7 dormant rows.");
}

TEST_F(ReviewDbMaintenanceTest, TheScrubRaisesAStaleNextCardIdInTheDeckFile) {
  AppState state = opened_deck("deck_version=2\nnext_card_id=3\n:::\n\nQ1\n---\nA1\n=1=\n");
  answer(state, "card:40:reverse");  // dormant, but its id stays taken
  ASSERT_TRUE(scrub_review_database_of_deck(state));
  // The highest id seen in the database is 40, so the next becomes 41, although the scrub removes
  // the rows that carried it. The metadata in memory must change along with the file.
  EXPECT_EQ(deck_text(), "deck_version=2\nnext_card_id=41\n:::\n\nQ1\n---\nA1\n=1=\n");
  EXPECT_EQ(state.deck_metadata.metadata.at("next_card_id"), "41");
}

TEST_F(ReviewDbMaintenanceTest, WithBackupsOffNothingIsCopiedAndTheScrubProceeds) {
  AppState state = opened_deck(kTwoCards, ReviewDbBackupPolicy::Off);
  answer(state, "card:2:reverse");  // dormant: card 2 is not reversed
  // One answer leaves two rows, an event and a schedule.
  EXPECT_EQ(*scrub_review_database_of_deck(state), 2u);
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
  EXPECT_EQ(back_up_review_database_on_session_start(state, "Started.", {}), std::nullopt);
  EXPECT_EQ(state.session_start_backup, nullptr);  // no copy, no thread
  // Having no copy to make counts as success, so a change may go ahead with backups off.
  EXPECT_TRUE(back_up_review_database_before_change(state));
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
}

TEST_F(ReviewDbMaintenanceTest, AnUnwritableBackupFolderStopsTheScrubButOnlyWarnsAtASessionStart) {
  AppState state = opened_deck(kTwoCards);
  answer(state, "card:2:reverse");
  // A plain file at the backup folder's path makes creating that folder fail.
  write_file_in_new_folders(backup_dir(), "not a folder");
  const auto scrubbed = scrub_review_database_of_deck(state);
  ASSERT_FALSE(scrubbed);
  const std::string paths = "review database " + db_path().native() + " to " + backup_dir().native() + ": ";
  EXPECT_TRUE(
      scrubbed.error().starts_with("Could not back up " + paths + "could not create backup directory"))
      << scrubbed.error();
  EXPECT_TRUE(
      scrubbed.error().ends_with("\n\nThe database-changing operation was stopped before making changes."));
  // The answer is still there: the backup comes before the first delete, so its failure leaves the
  // database as it was.
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:2:reverse'"), 1);
  EXPECT_EQ(state.status_text, "");

  // The copy runs on a thread of its own; its failure becomes the warning when it is finished.
  state.status_text = "Started.";
  // Returns nullopt although the copy is bound to fail, because the failure is known only once the
  // thread has been waited for.
  EXPECT_EQ(back_up_review_database_on_session_start(state, "Started.", {}), std::nullopt);
  finish_session_start_backup(state);
  const auto& warning = state.pending_warning;
  ASSERT_TRUE(warning);
  EXPECT_TRUE(warning->starts_with("Warning: could not back up " + paths)) << *warning;
  EXPECT_TRUE(
      warning->ends_with("\n\nReview can continue, but the retained database backup was not refreshed."));
  // The warning is appended to the text passed in at the start, so the user still sees that the
  // session began.
  EXPECT_EQ(state.status_text, "Started. " + *warning);
}

// Every other writer of the retained copy, and the compaction whose checkpoint the copy's read would hold
// back, waits for the copy of a session start; the copy's end is heard once and a failure becomes its
// warning.
TEST_F(ReviewDbMaintenanceTest, WritersOfTheCopyAndTheCompactionWaitForTheSessionStartCopy) {
  // Each entry runs one operation that must wait for the copy and returns whether it succeeded.
  const std::pair<const char*, std::function<bool(AppState&)>> waiters[] = {
      {"backup before a change",
       [](AppState& s) { return back_up_review_database_before_change(s).has_value(); }},
      {"scrub", [](AppState& s) { return scrub_review_database_of_deck(s).has_value(); }},
      {"reclaim", [](AppState& s) { return reclaim_review_database_space_of_deck(s).has_value(); }},
      {"finish",
       [](AppState& s) {
         finish_session_start_backup(s);
         return true;
       }},
  };
  for (const auto& [name, wait] : waiters) {
    SCOPED_TRACE(name);
    AppState state = opened_deck(kTwoCards);
    // Atomic because the callback may run on the copy's thread. It refers to this local, so the
    // copy has to end within this round of the loop.
    std::atomic<int> ended = 0;
    EXPECT_EQ(back_up_review_database_on_session_start(state, "Started.", [&ended] { ++ended; }),
              std::nullopt);
    ASSERT_NE(state.session_start_backup, nullptr);
    answer(state, "card:1");  // the pass answers while the copy runs
    EXPECT_TRUE(wait(state));
    // The wait must clear the finished copy as well, leaving nothing for a later call to wait for.
    EXPECT_EQ(state.session_start_backup, nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(state.pending_warning, std::nullopt);
    // Exactly the retained copy and its index: no temporary file is left behind.
    EXPECT_EQ(folder_listing(backup_dir()),
              (std::vector<std::string>{retained_backup().filename().string(), "review-db-index.txt"}));
  }
}

// A start while the copy of an earlier one still runs asks it to copy once more, so the copy holds the later
// start's state; no second thread runs beside it.
TEST_F(ReviewDbMaintenanceTest, AStartWhileTheCopyRunsCopiesOnceMoreAfterIt) {
  FailingFileSystem fs;
  // Must be set before the deck is opened, so that the state is built with this file system.
  services_.fs = &fs;
  AppState state = opened_deck(kTwoCards);
  // Keeps the copy's thread from finishing, so the second start is sure to find it running.
  OffThreadHold hold(fs);
  ASSERT_EQ(back_up_review_database_on_session_start(state, "First.", {}), std::nullopt);
  SessionStartBackup* first = state.session_start_backup.get();
  // Written between the two starts, so the second copy must contain it whatever the first one
  // caught.
  answer(state, "card:2");
  ASSERT_EQ(back_up_review_database_on_session_start(state, "Second.", {}), std::nullopt);
  // The same object as before shows that the second start joined the running copy instead of
  // replacing it.
  EXPECT_EQ(state.session_start_backup.get(), first);
  // Has to come before the wait below, which would otherwise wait for a thread that is still held.
  hold.release();
  finish_session_start_backup(state);
  std::size_t copies = 0;
  // Each completed copy is renamed onto the retained path, so counting those renames counts the
  // copies. Renames to other paths add 0.
  for (const auto& [from, to] : fs.renames()) copies += to == retained_backup();
  EXPECT_EQ(copies, 2u);
  EXPECT_EQ(RawDb(retained_backup()).count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:2'"),
            1);
}

// A sync that fails between the copy's steps fails the copy: the system reports a lost write once, so the
// sync before the replace would not hear of it again.
TEST_F(ReviewDbMaintenanceTest, ASyncFailingBetweenTheCopysStepsFailsTheCopy) {
  FailingFileSystem fs;
  services_.fs = &fs;
  AppState state = opened_deck(kTwoCards);
  // 2500 blobs of 4000 bytes come to about 10 MB, enough to make the copy take several steps.
  RawDb(db_path()).exec(
      "CREATE TABLE filler(x BLOB);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
      "INSERT INTO filler SELECT zeroblob(4000) FROM n");  // more pages than one step copies
  // Counts from the syncs made so far, so the very next one fails, whatever number opening the
  // deck needed.
  fs.fail_at(FsCall::Sync, fs.count(FsCall::Sync) + 1, IoError{IoErrorKind::Other, "Input/output error"});
  ASSERT_EQ(back_up_review_database_on_session_start(state, "Started.", {}), std::nullopt);
  finish_session_start_backup(state);
  ASSERT_TRUE(state.pending_warning);
  EXPECT_EQ(*state.pending_warning,
            "Warning: could not back up review database " + db_path().native() + " to " +
                backup_dir().native() +
                ": Input/output error\n\nReview can continue, but the retained database backup was not "
                "refreshed.");
  // A failed copy leaves neither a partial file nor an index entry.
  EXPECT_EQ(folder_listing(backup_dir()), std::vector<std::string>{});
}

TEST_F(ReviewDbMaintenanceTest, ScrubAndReclaimAreRefusedDuringASessionAndBeforeNineteenSeventy) {
  AppState state = opened_deck(kTwoCards);
  answer(state, "card:9");
  // The deck has only cards 1 and 2, so the rows of card:9 are there for a scrub to remove if it
  // were not refused.
  state.session = session_on_items(state, {0}, SessionKind::SessionScheduled, 0);
  for (const std::string& error :
       {scrub_review_database_of_deck(state).error(), reclaim_review_database_space_of_deck(state).error()}) {
    EXPECT_EQ(error, "Card modifications are only allowed before a cycle starts.");
  }
  // The refusal comes before the backup step, so not even the folder is created.
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
  state.session.reset();

  // Five seconds before the Unix epoch, a time that both operations refuse with an error.
  clock_.set(-5);
  EXPECT_EQ(scrub_review_database_of_deck(state).error(), "second time provided was later than self");
  EXPECT_EQ(reclaim_review_database_space_of_deck(state).error(), "second time provided was later than self");
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:9'"), 1);
}

TEST_F(ReviewDbMaintenanceTest, ThePurgeKeepsLaterDeferralsAndStatesInForce) {
  AppState state = opened_deck(kTwoCards);
  RawDb(db_path()).exec(
      "INSERT INTO card_states VALUES ('card:1', 'deferred', 1700000100), ('card:2', 'deferred', 1700000000), "
      "('card:1', 'flag', NULL), ('card:2', 'flag', 1800000000), ('card:1', 'suspended', 5)");
  // The time means different things by type. A deferral holds until its time, so 1700000100 is
  // kept and 1700000000 has ended. Other states are in force while the time is NULL, so the flag
  // with 1800000000 counts as ended although that lies ahead. With the suspension ended at 5, that
  // makes three rows.
  EXPECT_EQ(*purge_ended_card_states_of_deck(state, kTestNow), 3u);
  EXPECT_EQ(RawDb(db_path()).column("SELECT datum_key || ' ' || state_type FROM card_states ORDER BY 1"),
            (std::vector<std::string>{"card:1 deferred", "card:1 flag"}));

  ASSERT_TRUE(reclaim_review_database_space_of_deck(state));
  EXPECT_EQ(state.status_text, "Reclaimed review database space.");
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));  // no backup before a reclaim
}

}  // namespace
}  // namespace brelin::test
