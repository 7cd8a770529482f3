// Opening a deck: the rewrite of older decks, the database migration, the warnings and every error text.
#include "app/deck_opening.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/app_fixtures.h"
#include "app/deck_card_marks.h"
#include "app/deck_items.h"
#include "app/opening_check.h"
#include "app/ready_list_order.h"
#include "backups/restore_journal.h"
#include "engine/review_store_reversals.h"
#include "engine/study_item.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {
namespace {

// Neither card has an id (a plain === ends each) and there is no header, so an opening has to
// number the cards, add the header and write the file.
constexpr std::string_view kTwoCardsWithoutIds = "Q1\n---\nA1\n===\n\nQ2\n---\nA2\n===\n";
// What the opening makes of kTwoCardsWithoutIds: ids 1 and 2, and next_card_id one past them. Used
// as input, it is a deck that the opening has no reason to rewrite.
constexpr std::string_view kTwoCardsWithIds =
    "deck_version=2\nnext_card_id=3\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n";

// Closes the database errors, after the sentence that says whether the deck file was changed.
const std::string kDatabaseAdvice =
    "If the database is locked, close other Brelin windows or programs using it. If the database does not "
    "exist, Brelin normally creates it; check that the folder is writable.";
const std::string kWriteAdvice =
    "\n\nThe requested change was not saved. Check write permission, available disk space, and whether "
    "another "
    "program is locking the file.";

// The key derived from a card's text instead of its id. Tests store rows under it to stand for
// history recorded before the card had an id, which the opening then moves to the card:N key.
std::string content_key(std::string prompt, std::string response) {
  return content_datum_key(Datum{.prompt = std::move(prompt), .response = std::move(response)});
}

// With this policy a rewrite of the deck leaves no copy, so nothing depends on the backup folder
// being writable.
SettingsSection no_deck_backups() {
  SettingsSection settings;
  settings.deck_backup_policy = DeckBackupPolicy::None;
  return settings;
}

SettingsSection daily_full_backups() {
  SettingsSection settings;
  settings.automatic_full_deck_backup_policy = AutomaticFullDeckBackupPolicy::Daily;
  return settings;
}

class DeckOpeningTest : public AppStateTest {
 protected:
  // Runs `sql` on the deck's database, creating it with the current schema first.
  void arrange_database(const std::string& sql) {
    // SQLite creates a missing file but not a missing folder, so the folder comes first. The store
    // returned by the open is a temporary that closes at the end of its statement, before the raw
    // SQL runs over a connection of its own.
    std::filesystem::create_directories(db_path().parent_path());
    expect_ok(open_review_store(db_path()));
    RawDb(db_path()).exec(sql);
  }
  // Reads over a fresh connection, so it sees what was committed to the database and not what an
  // open AppState holds in memory.
  std::int64_t count(const std::string& sql) { return RawDb(db_path()).count(sql); }
};

TEST_F(DeckOpeningTest, AnEmptyDeckOpensWithNothingSelectedAndTheDefaultView) {
  write_deck("");
  AppState state = opened();
  EXPECT_TRUE(state.deck.cards().empty());
  EXPECT_FALSE(state.selected_item_key);
  EXPECT_TRUE(compute_ready_list_order(state).empty());
  EXPECT_EQ(state.status_text, "");
  EXPECT_TRUE(state.startup_warnings.empty());
  EXPECT_FALSE(state.pending_warning || state.due_count_baseline || state.session);
  EXPECT_EQ(state.ready_card_filter, ReadyCardFilter::All);
  EXPECT_EQ(state.ready_card_sort, ReadyCardSort::DeckOrder);
  EXPECT_EQ(state.ready_card_sort_direction, SortDirection::Ascending);
  EXPECT_TRUE(state.deck_metadata.has_metadata_header);
  EXPECT_EQ(state.deck_path, deck_path());
  EXPECT_EQ(state.backup_dir, dir_ / "program" / "backups");
  // Even a deck without cards gets a header written. It has no next_card_id line, since no id had
  // to be given out.
  EXPECT_EQ(deck_text(), "deck_version=2\n:::\n");
}

TEST_F(DeckOpeningTest, AHeaderlessDeckIsBackedUpGivenIdsAndWrittenOnlyOnce) {
  write_deck(kTwoCardsWithoutIds);
  AppState state = opened();
  ASSERT_EQ(state.deck.cards().size(), 2u);
  EXPECT_EQ(state.deck.cards()[0].id, 1u);
  EXPECT_EQ(state.deck.cards()[1].id, 2u);
  EXPECT_EQ(state.selected_item_key, "card:1");
  EXPECT_EQ(compute_ready_list_order(state), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(deck_text(), kTwoCardsWithIds);
  EXPECT_EQ(read_file_bytes(backup_dir() / "000001-deck.brelin-deck"), kTwoCardsWithoutIds);
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_first_seen WHERE first_seen_at_unix_seconds = 1700000000"), 2);

  // The second opening must find nothing left to do. Comparing the write time catches a rewrite
  // with identical bytes, which comparing the text alone would miss.
  const auto written_at = std::filesystem::last_write_time(deck_path());
  opened();
  EXPECT_EQ(deck_text(), kTwoCardsWithIds);
  EXPECT_EQ(std::filesystem::last_write_time(deck_path()), written_at);
  EXPECT_EQ(backup_file_count(), 2u);  // the first copy and index.txt
}

TEST_F(DeckOpeningTest, ACurrentDeckIsNeitherBackedUpNorWritten) {
  write_deck(kTwoCardsWithIds);
  // Taken before the opening, so that a rewrite shows even if it wrote the same bytes.
  const auto written_at = std::filesystem::last_write_time(deck_path());
  const AppState state = opened();
  EXPECT_EQ(state.deck_metadata.metadata.at("next_card_id"), "3");
  EXPECT_EQ(std::filesystem::last_write_time(deck_path()), written_at);
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
}

// A card seen before keeps its first-seen time; only a card without one is recorded as seen now.
TEST_F(DeckOpeningTest, OnlyCardsNotSeenBeforeGetAFirstSeenTime) {
  write_deck(kTwoCardsWithIds);
  // card:9 belongs to no card in the deck, yet its row stays. The total of 3 is the two rows
  // stored here plus the one added for card:2.
  arrange_database("INSERT INTO card_first_seen VALUES ('card:1', 7), ('card:9', 8)");
  opened();
  const std::string seen_at = "SELECT first_seen_at_unix_seconds FROM card_first_seen WHERE datum_key = ";
  EXPECT_EQ(count(seen_at + "'card:1'"), 7);
  EXPECT_EQ(count(seen_at + "'card:2'"), kTestNow);
  EXPECT_EQ(count(seen_at + "'card:9'"), 8);
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_first_seen"), 3);
}

TEST_F(DeckOpeningTest, NewIdsFollowTheHighestIdTheDatabaseStillReferences) {
  // The header offers 10, but the database still refers to card 12 through its reverse key. The
  // first new id is the higher of 10 and 12 + 1, so the cards get 13 and 14, and next_card_id
  // becomes 15. Starting at 10 would hand out 12 to a third card, which would then take over the
  // history of the old card 12.
  write_deck("deck_version=2\nnext_card_id=10\n:::\n\nQ1\n---\nA1\n===\n\nQ2\n---\nA2\n===\n");
  arrange_database("INSERT INTO card_first_seen VALUES ('card:12:reverse', 5)");
  const AppState state = opened(no_deck_backups());
  EXPECT_EQ(state.deck.cards()[0].id, 13u);
  EXPECT_EQ(state.deck.cards()[1].id, 14u);
  EXPECT_EQ(state.deck_metadata.metadata.at("next_card_id"), "15");
  EXPECT_EQ(deck_text(), "deck_version=2\nnext_card_id=15\n:::\n\nQ1\n---\nA1\n=13=\n\nQ2\n---\nA2\n=14=\n");
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));  // policy None: rewritten without a copy
}

TEST_F(DeckOpeningTest, HistoryMovesToCardKeysExceptWhereTheCardKeyHasHistoryAlready) {
  write_deck(kTwoCardsWithIds);
  const std::string first = content_key("Q1", "A1");
  const std::string second = content_key("Q2", "A2");
  // Card 1 has history only under its content key: two reviews and a first-seen time, which all
  // move to card:1. Card 2 has a review under each of its keys, so nothing is merged: the content
  // key keeps its one row and card:2 keeps its own.
  arrange_database(
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, "
      "recall_feedback) VALUES ('" +
      first + "', 10, 0, 3), ('" + first + "', 20, 0, 1), ('" + second +
      "', 10, 0, 3), ('card:2', 30, 0, 3);"
      "INSERT INTO card_first_seen VALUES ('" +
      first + "', 7)");
  opened();
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:1'"), 2);
  EXPECT_EQ(count("SELECT first_seen_at_unix_seconds FROM card_first_seen WHERE datum_key = 'card:1'"), 7);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = '" + first + "'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = '" + second + "'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_events WHERE datum_key = 'card:2'"), 1);
}

// The opening reads through a small page cache; the store it hands on must have the large one back, with or
// without a move of history on the way.
TEST_F(DeckOpeningTest, TheOpenedStoreHasTheLargePageCacheBack) {
  write_deck(kTwoCardsWithIds);
  arrange_database("INSERT INTO card_first_seen VALUES ('" + content_key("Q1", "A1") + "', 7)");
  // The same database serves both passes. The first opening moves the first-seen row from the
  // content key to card:1, and the second finds it already moved. The count after the loop
  // confirms that the move took place.
  for (const char* road : {"history moved", "nothing moved"}) {
    SCOPED_TRACE(road);
    AppState state = opened();
    auto size = expect_ok(state.review_store.db().prepare("PRAGMA cache_size"));
    ASSERT_TRUE(expect_ok(size.step()));
    // SQLite reads a negative cache_size as an amount in KiB, so -131072 means 128 MiB and not a
    // number of pages.
    EXPECT_EQ(expect_ok(size.column_int64(0)), -131072);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_first_seen WHERE datum_key = 'card:1'"), 1);
}

TEST_F(DeckOpeningTest, LegacyExclusionsMakeCardsNonReversibleAndLeaveTheDatabase) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n\nQ3\n---\nA3\n=3=\n");
  // The exclusions name card 1 by its content key and card 2 by its id key, and both forms must be
  // matched to a card. The mark moves into the deck text as the i in =1i= and =2i=. The stored
  // reversal of card:1 then has to go, as the card no longer allows one, while that of card:3
  // stays. The old table is dropped, so the deck file is from then on the one place that holds the
  // mark.
  arrange_database(
      "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
      "INSERT INTO legacy_card_reversal_exclusions VALUES ('" +
      content_key("Q1", "A1") +
      "'), ('card:2');"
      "INSERT INTO card_reversals (datum_key) VALUES ('card:1'), ('card:3')");
  const AppState state = opened();
  EXPECT_TRUE(state.deck.cards()[0].non_reversible);
  EXPECT_TRUE(state.deck.cards()[1].non_reversible);
  EXPECT_FALSE(state.deck.cards()[2].non_reversible);
  EXPECT_EQ(deck_text(),
            "deck_version=2\n:::\n\nQ1\n---\nA1\n=1i=\n\nQ2\n---\nA2\n=2i=\n\nQ3\n---\nA3\n=3=\n");
  EXPECT_EQ(RawDb(db_path()).column("SELECT datum_key FROM card_reversals"),
            std::vector<std::string>{"card:3"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'legacy_card_reversal_exclusions'"), 0);
  // The copy of the deck from before the rewrite, and the index of the backups.
  EXPECT_EQ(backup_file_count(), 2u);
}

// Two reversed cards with one response break the database's rules once the reversals belong to the deck.
TEST_F(DeckOpeningTest, ADatabaseFailureSaysWhetherTheDeckFileWasAlreadyRewritten) {
  const std::string duplicate_response =
      "review database consistency check failed: reversible card card:1 has a duplicate response";
  const std::string not_changed = "Could not open review database " + db_path().native() + ": " +
                                  duplicate_response + "\n\nThe deck file was not changed. " +
                                  kDatabaseAdvice;
  const std::string updated =
      "Could not open review database " + db_path().native() + ": " + duplicate_response +
      "\n\nThe deck file was updated (header and card ids) before the review database "
      "failed. " +
      kDatabaseAdvice;

  // This deck has a header and ids and is not rewritten, so the error must say that the file was
  // not changed.
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA\n=1=\n\nQ2\n---\nA\n=2=\n");
  arrange_database("INSERT INTO card_reversals (datum_key) VALUES ('card:1'), ('card:2')");
  auto current = open();
  ASSERT_FALSE(current);
  EXPECT_EQ(current.error(), not_changed);

  // The database lies in the same folder as the deck, so this removes both and the second case
  // starts without the reversals of the first.
  std::filesystem::remove_all(dir_ / "decks");
  write_deck("Q1\n---\nA\n===\n\nQ2\n---\nA\n===\n");
  // The reversals are stored under content keys here. They become those of card:1 and card:2 only
  // once the cards have ids, so the clash shows up after the deck file has been written. The
  // failed opening does not take the rewrite back: the file keeps its new ids, and the message
  // tells the user so.
  arrange_database("INSERT INTO card_reversals (datum_key) VALUES ('" + content_key("Q1", "A") + "'), ('" +
                   content_key("Q2", "A") + "')");
  auto rewritten = open();
  ASSERT_FALSE(rewritten);
  EXPECT_EQ(rewritten.error(), updated);
  EXPECT_EQ(deck_text(), "deck_version=2\nnext_card_id=3\n:::\n\nQ1\n---\nA\n=1=\n\nQ2\n---\nA\n=2=\n");
}

TEST_F(DeckOpeningTest, ADamagedDatabaseStopsTheOpeningBeforeTheDeckIsTouched) {
  write_deck(kTwoCardsWithoutIds);
  // These bytes do not begin with SQLite's file header, so the file cannot be read as a database.
  // The deck lacks ids and would be backed up and rewritten by an opening that went further, which
  // makes the unchanged text and the absent backup folder show how early it stopped.
  write_file_bytes(db_path(), std::string(4096, 'x'));
  auto result = open();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Could not open review database " + db_path().native() + ": "));
  EXPECT_TRUE(result.error().ends_with("\n\nThe deck file was not changed. " + kDatabaseAdvice))
      << result.error();
  EXPECT_EQ(deck_text(), kTwoCardsWithoutIds);
  EXPECT_FALSE(std::filesystem::exists(backup_dir()));
}

// A database both inconsistent and damaged: the quick check started ahead of the open stops it before the
// consistency check, with the deck, the database and the backups as they were.
TEST_F(DeckOpeningTest, AQuickCheckStartedAheadWinsOverAConsistencyFailure) {
  const std::string deck = "deck_version=2\n:::\n\nQ1\n---\nA\n=1=\n\nQ2\n---\nA\n=2=\n";
  write_deck(deck);
  // Both cards have the response A, so reversing both breaks the consistency rule. The 2000
  // reviews, spread evenly over the two cards, make the file large enough to have a block well
  // past the start that can be damaged.
  arrange_database(
      "INSERT INTO card_reversals (datum_key) VALUES ('card:1'), ('card:2');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "SELECT 'card:' || (i % 2 + 1), 1700000000 + i, 1, 3 FROM n");
  // Each opening gets an OpeningAhead of its own, so the second check reads the damaged file and
  // cannot reuse the result for the intact one. The daily backup is switched on so that an opening
  // which got as far as the backup would leave files to be counted.
  const auto open_with_started_check = [&] {
    OpeningAhead ahead;
    EXPECT_TRUE(ahead.check_database(db_path()));
    return open_deck(deck_path(), db_path(), Language::English, daily_full_backups(), services_, &ahead);
  };
  const std::string prefix = "Could not open review database " + db_path().native() + ": review database ";
  // With the file intact the quick check passes, and the consistency failure is what gets
  // reported. This proves that the later integrity error took precedence over a failure that was
  // really there.
  auto inconsistent = open_with_started_check();
  ASSERT_FALSE(inconsistent);
  EXPECT_TRUE(inconsistent.error().starts_with(
      prefix + "consistency check failed: reversible card card:1 has a duplicate response"))
      << inconsistent.error();

  std::string bytes = read_file_bytes(db_path());
  ASSERT_GT(bytes.size(), 8 * 4096u);
  // Overwrites bytes 16384 to 20479, the fifth block of 4096. The first block, with the SQLite
  // header, stays whole, so the file still opens as a database and the damage is left for the
  // integrity check to find.
  for (std::size_t i = 4 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  write_file_bytes(db_path(), bytes);
  auto damaged = open_with_started_check();
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().starts_with(prefix + "integrity check failed: ")) << damaged.error();
  EXPECT_EQ(read_file_bytes(db_path()), bytes);
  EXPECT_EQ(deck_text(), deck);
  EXPECT_EQ(backup_file_count(), 0u);
}

// With a quick check started ahead, the opening's consistency check is read beside it over a connection of
// its own. The opening gets what its own check would give; where the opening wrote before its check (history
// moved from a content key), what was read ahead is stale and the opening checks again itself.
TEST_F(DeckOpeningTest, ACheckReadBesideTheQuickCheckOpensAsTheOpeningsOwnCheck) {
  write_deck("deck_version=2\nnext_card_id=3\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n");
  // What the opening kept of its check (the statistics and schedules as the list reads them) and wrote.
  using Opening = std::tuple<AttemptSummariesByKey, CardSchedulesByKey, std::int64_t>;
  // Runs one opening and reads its results through the state's read cache. The two runs differ
  // only in whether a quick check was started, so their tuples can be compared as a whole. Errors
  // turn into empty maps, after the expectation above has already failed the test.
  const auto open_and_read = [&](bool with_started_check) {
    OpeningAhead ahead;
    if (with_started_check) {
      EXPECT_TRUE(ahead.check_database(db_path()));
    }
    AppState state =
        must_open(open_deck(deck_path(), db_path(), Language::English, no_deck_backups(), services_, &ahead));
    const auto& items = state.deck.items();
    auto stats =
        state.review_read_cache.load_review_stats(state.review_store, items, CalibrationRecallRule::Strict);
    auto schedules = state.review_read_cache.load_schedules(state.review_store, items);
    EXPECT_TRUE(stats && schedules);
    return Opening{stats ? **stats : AttemptSummariesByKey{}, schedules ? **schedules : CardSchedulesByKey{},
                   count("SELECT COUNT(*) FROM card_first_seen")};
  };
  // With history under card:1 there is nothing to move, and what was read ahead can be used. With
  // history under the content key the opening writes first, so the reading beside it has seen the
  // rows under their old key and must be dropped.
  for (const std::string& history_key : {std::string("card:1"), content_key("Q1", "A1")}) {
    SCOPED_TRACE(history_key);
    std::filesystem::remove(db_path());
    arrange_database(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, "
        "recall_feedback) VALUES ('" +
        history_key + "', 1700000000, 2, 3), ('" + history_key +
        "', 1700000600, 1, 1), ('card:2', 1700000100, 3, 4);"
        "INSERT INTO card_first_seen VALUES ('card:2', 1700000000)");
    // The opening changes the database by adding first-seen rows and moving history. Putting these
    // bytes back gives the second opening the same start; without that it would find the work of
    // the first already done.
    const std::string pristine = read_file_bytes(db_path());
    const Opening beside = open_and_read(true);
    write_file_bytes(db_path(), pristine);
    const Opening own = open_and_read(false);
    EXPECT_EQ(beside, own);
    const auto& [stats, schedules, first_seen] = beside;
    ASSERT_TRUE(stats.contains("card:1"));
    EXPECT_EQ(stats.at("card:1").attempts, 2u);
    // card:2 had its first-seen row from the start and card:1 gets one from the opening. The
    // number is the same for both history keys.
    EXPECT_EQ(first_seen, 2);
  }
}

// An opening that fails after its own connection opened leaves no write-ahead log beside the file: the
// reading ahead (the check beside a started quick check, or the keys of a deck without ids, with or without
// one) has closed by the time the opening's connection closes last and folds the log in.
TEST_F(DeckOpeningTest, AnOpeningFailedBesideAReadAheadLeavesTheDatabaseFileWhole) {
  // All three decks lack a header and so need a rewrite, which is what leads the opening to its
  // backup. The first has ids; the other two need their ids assigned, and so the keys in use have
  // to be read from the database first.
  const struct {
    const char* reading;
    const char* deck;
    bool started_check;
  } cases[] = {
      {"the check", "Q1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n", true},
      {"the keys beside a started check", "Q1\n---\nA1\n===\n\nQ2\n---\nA2\n===\n", true},
      {"the keys alone", "Q1\n---\nA1\n===\n\nQ2\n---\nA2\n===\n", false},
  };
  // With a plain file at the folder's path no backup can be written, so each opening fails after
  // its connection to the database is open.
  write_file_in_new_folders(backup_dir(), "a file where the folder should be");
  for (const auto& [reading, deck, started_check] : cases) {
    SCOPED_TRACE(reading);
    write_deck(deck);
    std::filesystem::remove(db_path());
    arrange_database(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, "
        "recall_feedback) VALUES ('card:1', 1700000000, 2, 3)");
    {
      // The block ends the life of `ahead` before the side files are looked for, so a reading that
      // it still owns cannot be what keeps them there.
      OpeningAhead ahead;
      if (started_check) {
        ASSERT_TRUE(ahead.check_database(db_path()));
      }
      ASSERT_FALSE(open_deck(deck_path(), db_path(), Language::English, {}, services_, &ahead));
    }
    // SQLite removes both files when the last connection to a database in write-ahead mode closes
    // cleanly. One left behind would mean that committed changes may still be outside the main
    // file.
    for (const char* side : {"-wal", "-shm"}) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(db_path()) += side)) << side;
    }
  }
}

// Another connection (a second window) that commits after the reading ahead read the tables makes what it
// read older than what the opening's own connection sees, so the opening checks again itself.
TEST_F(DeckOpeningTest, AReadAheadOvertakenByAnotherConnectionsCommitIsNotTaken) {
  // Empty SQL: only the schema is wanted, so that card:1 has no first-seen row when the reading
  // starts.
  arrange_database("");
  const std::vector<Datum> cards = {Datum{.id = 1, .prompt = "Q1", .response = "A1"}};
  CheckAhead ahead(db_path(), cards, CalibrationRecallRule::Strict, clock_);
  // Long enough for the reading of a near-empty database to be over; a slower one reads the commit too.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RawDb(db_path()).exec("INSERT INTO card_first_seen VALUES ('card:1', 1700000000)");
  auto store = expect_ok(open_review_store(db_path()));
  // Both outcomes of the race are accepted. Either the reading came before the commit and take()
  // hands out nothing, or it saw the commit too and card:1 does not count as unseen. What must not
  // happen is a result that still lists card:1 as unseen.
  if (const auto taken = ahead.take(store)) {
    EXPECT_FALSE(taken->unseen_keys.contains("card:1"));
  }
}

TEST_F(DeckOpeningTest, UnreadableAndUnparsableDecksNameTheDeckAndCreateNothing) {
  const std::string read_advice =
      "\n\nNo deck data were loaded. Check that the file exists, that you have permission to read it, and "
      "that "
      "it is not locked by another program.";
  const std::string path = deck_path().native();
  // No deck has been written yet, so the file is missing.
  auto missing = open();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "Could not read deck file " + path + ": No such file or directory (os error 2)" + read_advice);

  // The byte 0xFF cannot occur in UTF-8, so this fails as a read error and does not reach the
  // parser.
  write_deck("Q\n---\nA\xff\n===\n");
  auto not_utf8 = open();
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error(),
            "Could not read deck file " + path + ": stream did not contain valid UTF-8" + read_advice);

  write_deck("Q\n---\nA\n=0x=\n");
  // The expected detail comes from the parser itself, so this test fixes the text around it and
  // stays valid if the parser's wording changes.
  const auto parse_error = parse_deck("Q\n---\nA\n=0x=\n");
  ASSERT_FALSE(parse_error);
  auto unparsable = open();
  ASSERT_FALSE(unparsable);
  EXPECT_EQ(unparsable.error(), "Could not parse deck file " + path + ": " +
                                    deck_parse_error_text(parse_error.error()) +
                                    "\n\nThe deck file was not changed. Check the deck text, especially "
                                    "prompt/response separators and card terminators.");
  // None of the three failures got as far as creating the database: the deck has to be read and
  // parsed first.
  EXPECT_FALSE(std::filesystem::exists(db_path()));
}

TEST_F(DeckOpeningTest, AFailedBackupOrWriteLeavesTheDeckFileAsItWas) {
  write_deck(kTwoCardsWithoutIds);
  write_file_in_new_folders(backup_dir(), "a file where the folder should be");
  auto backup_failed = open();
  ASSERT_FALSE(backup_failed);
  EXPECT_TRUE(backup_failed.error().starts_with("Could not write " + deck_path().native() + ": could not "))
      << backup_failed.error();
  EXPECT_TRUE(backup_failed.error().ends_with(kWriteAdvice));
  EXPECT_EQ(deck_text(), kTwoCardsWithoutIds);

  FailingFileSystem fs;
  fs.fail_at(FsCall::Rename, 1, IoError{IoErrorKind::StorageFull, "No space left on device (os error 28)"});
  services_.fs = &fs;
  // The plain file still blocks the backup folder, so backups must be off here. Otherwise the
  // opening would fail at the copy again and never come to the rename that is set to fail.
  auto write_failed = open(no_deck_backups());
  ASSERT_FALSE(write_failed);
  EXPECT_EQ(write_failed.error(), "Could not write " + deck_path().native() + ": could not replace file " +
                                      deck_path().native() + ": No space left on device (os error 28)" +
                                      kWriteAdvice);
  EXPECT_EQ(deck_text(), kTwoCardsWithoutIds);
}

TEST_F(DeckOpeningTest, AClockBefore1970SkipsThePurgeAndFirstSeenAndWarnsForTheDailyBackup) {
  write_deck(kTwoCardsWithIds);
  // The flag's time of 5 is long past at kTestNow, so a working purge removes the row. It survives
  // the opening at -1 and is gone after the one at kTestNow, which shows that the purge was put
  // off and not lost.
  arrange_database("INSERT INTO card_states VALUES ('card:1', 'flag', 5)");
  clock_.set(-1);
  const AppState state = opened(daily_full_backups());
  const std::string warning =
      "Warning: could not write the automatic full deck backup for " + deck_path().native() + " to " +
      backup_dir().native() +
      ": second time provided was later than self\n\nThe deck opened, but the daily full "
      "backup was not refreshed.";
  // The warning is both shown as the status text and kept in startup_warnings; the deck itself
  // opens normally.
  EXPECT_EQ(state.status_text, warning);
  EXPECT_EQ(state.startup_warnings, std::vector<std::string>{warning});
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_states"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_first_seen"), 0);

  clock_.set(kTestNow);
  opened();
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_states"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_first_seen"), 2);
}

TEST_F(DeckOpeningTest, TheDailyBackupIsWrittenAndItsFailureOnlyWarnsAfterTheDuplicateWarning) {
  const SettingsSection daily = daily_full_backups();
  write_deck(kTwoCardsWithIds);
  const AppState state = opened(daily);
  EXPECT_EQ(state.status_text, "");
  EXPECT_TRUE(std::filesystem::exists(backup_dir() / "automatic-deck-bundle-index.txt"));

  // Replaces the folder written by the first opening with a plain file, so that the next daily
  // backup fails.
  std::filesystem::remove_all(backup_dir());
  write_file_bytes(backup_dir(), "not a folder");
  // The prompts differ only in a trailing space or line ending, and all three count as duplicates
  // of each other. Header and ids are present, so the opening needs no rewrite; a rewrite would
  // need its own backup and turn the blocked folder into an error instead of a warning.
  write_deck("deck_version=2\n:::\n\nQ\n---\nA1\n=1=\n\nQ \n---\nA2\n=2=\n\nQ\r\n---\nA3\n=3=\n");
  const AppState warned = opened(daily);
  ASSERT_EQ(warned.startup_warnings.size(), 1u);
  const std::string& backup_warning = warned.startup_warnings[0];
  EXPECT_TRUE(backup_warning.starts_with("Warning: could not write the automatic full deck backup for " +
                                         deck_path().native() + " to " + backup_dir().native() +
                                         ": could not"))
      << backup_warning;
  // The status text joins both warnings with the duplicates first, while startup_warnings holds
  // just the one about the backup.
  EXPECT_EQ(
      warned.status_text,
      "Warning: this deck has 3 cards with duplicate prompts. Use the duplicate prompts filter to find and "
      "edit them. " +
          backup_warning);
}

TEST_F(DeckOpeningTest, ReopenFindsTheDatabaseBesideTheDeckInTheGivenLanguage) {
  write_deck(kTwoCardsWithIds);
  SettingsSection minimum_of_seven;
  minimum_of_seven.minimum_cards_per_session = 7;
  // No database path is passed: reopening derives it from the deck's path, and creates the
  // database there as none exists yet.
  const AppState state = must_open(reopen_deck(deck_path(), Language::Spanish, minimum_of_seven, services_));
  EXPECT_EQ(state.review_db_path, db_path());
  EXPECT_EQ(state.language, Language::Spanish);
  EXPECT_EQ(state.options.minimum_cards_per_session, 7u);
  EXPECT_TRUE(std::filesystem::exists(db_path()));
}

// Reopening with the quick check started first gives what reopen_deck gives: the same deck and statistics,
// and the same refusal of a damaged database, also when the database comes from a restore interrupted
// before its moves were done (no check is started ahead of the one that restore's finish needs).
TEST_F(DeckOpeningTest, AReopeningCheckedAheadGivesWhatReopenGives) {
  write_deck(kTwoCardsWithIds);
  arrange_database(
      "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
      "VALUES ('card:1', 1700000000, 2, 3), ('card:1', 1700000600, 1, 1), ('card:2', 1700000100, 3, 4)");
  const std::string healthy = read_file_bytes(db_path());
  using Reopening = std::tuple<std::size_t, AttemptSummariesByKey, std::string>;
  // Puts success and failure into one tuple, so that two ways of reopening can be compared with a
  // single check. A failure gives 0 cards, no statistics and the error text in place of the status
  // text.
  const auto reopen_with = [&](auto reopen) -> Reopening {
    auto state = reopen(deck_path(), Language::English, no_deck_backups(), services_);
    if (!state) return {0, {}, state.error()};
    auto stats = state->review_read_cache.load_review_stats(state->review_store, state->deck.items(),
                                                            CalibrationRecallRule::Strict);
    return {state->deck.cards().size(), stats ? **stats : AttemptSummariesByKey{}, state->status_text};
  };
  const Reopening opened = reopen_with(reopen_deck_checking_ahead);
  // Puts the database back as it was before the first reopening, so that both start from the same
  // bytes.
  write_file_bytes(db_path(), healthy);
  EXPECT_EQ(opened, reopen_with(reopen_deck));
  EXPECT_EQ(std::get<1>(opened).at("card:1").attempts, 2u);

  std::string damaged = healthy;
  ASSERT_GT(damaged.size(), 3 * 4096u);
  // Damages bytes 8192 to 12287, the third block of 4096, and leaves the SQLite header in the
  // first block whole.
  for (std::size_t i = 2 * 4096; i < 3 * 4096; ++i) damaged[i] = static_cast<char>(0xA5);
  const auto staging = dir_ / "decks" / ".brelin-restore-77-0.tmp";
  // Sets up a restore that stopped halfway: a healthy database in place, the damaged one waiting
  // in the staging folder, and a journal that lists it as still to be moved. A check of the file
  // in place would pass, so only a check made after the move can find the damage.
  const auto interrupt_restore_of_damaged_database = [&] {
    write_file_bytes(db_path(), healthy);
    write_file_in_new_folders(staging / "deck.reviews.sqlite3", damaged);
    ASSERT_OK(write_file_atomically(
        install_journal_path(staging),
        encode_install_journal({"deck.brelin-deck", std::nullopt, {{"deck.reviews.sqlite3", false}}})));
  };
  interrupt_restore_of_damaged_database();
  // The opening finishes the restore before it reads the database; a check started ahead would read the
  // file that the restore replaces.
  OpeningAhead ahead;
  EXPECT_FALSE(start_deck_database_check(ahead, deck_path(), services_));
  const std::string refusal =
      "Could not open review database " + db_path().native() + ": review database integrity check failed: ";
  for (const auto reopen : {&reopen_deck_checking_ahead, &reopen_deck}) {
    // Set up anew for each way of reopening, because the opening finishes the restore and so uses
    // up the staging folder. The damaged bytes found at the database's path afterwards show that
    // the move was done before the check refused the file.
    interrupt_restore_of_damaged_database();
    const auto [cards, stats, error] = reopen_with(*reopen);
    EXPECT_TRUE(error.starts_with(refusal)) << error;
    EXPECT_EQ(read_file_bytes(db_path()), damaged);
  }
}

// The deck snapshot an opening checked ahead hands on, made beside the quick check where it can be, is the
// one reopen_deck makes, with its marks, whatever the opening itself changes of the cards or the reversals.
TEST_F(DeckOpeningTest, AReopeningCheckedAheadMakesTheDeckReopenMakes) {
  // Cards 1 and 3 share the prompt Q1, which gives the repeated-text marks something to show.
  // Their responses A1 and A3 differ, so both cards may be reversed without breaking the
  // consistency rule.
  const std::string three_cards =
      "deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n\nQ1\n---\nA3\n=3=\n";
  const std::string reversed_pair = "INSERT INTO card_reversals (datum_key) VALUES ('card:1'), ('card:3')";
  // The cases vary what a snapshot made early could get wrong: reversals that the opening drops or
  // that match no card, cards that it marks non-reversible or gives ids, and a database that is
  // not in write-ahead mode.
  const struct {
    const char* name;
    std::string deck;
    std::string database;
  } cases[] = {
      {"reversals stored", three_cards, reversed_pair},
      {"a stored reversal of a card the deck makes non-reversible",
       "deck_version=2\n:::\n\nQ1\n---\nA1\n=1i=\n\nQ2\n---\nA2\n=2=\n\nQ1\n---\nA3\n=3=\n", reversed_pair},
      {"a stored reversal of no card in the deck",
       "deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n",
       "INSERT INTO card_reversals (datum_key) VALUES ('card:2'), ('card:9')"},
      {"legacy exclusions", three_cards,
       "CREATE TABLE legacy_card_reversal_exclusions (datum_key TEXT PRIMARY KEY);"
       "INSERT INTO legacy_card_reversal_exclusions VALUES ('card:3');" +
           reversed_pair},
      {"cards that get ids", "Q1\n---\nA1\n===\n\nQ2\n---\nA2\n===\n", ""},
      {"a rollback journal", "deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n",
       "INSERT INTO card_reversals (datum_key) VALUES ('card:2'); PRAGMA journal_mode = DELETE"},
  };
  using Opened = std::tuple<std::vector<Datum>, DatumKeySet, std::vector<StudyItem>, DeckCardMarks,
                            std::vector<bool>, std::vector<bool>, std::string, std::vector<std::string>>;
  // Besides the snapshot and its marks this takes the deck text and the stored reversals, so a
  // difference in what the opening wrote is caught as well as one in memory.
  const auto open_with = [&](auto reopen) -> Opened {
    const AppState state = must_open(reopen(deck_path(), Language::English, no_deck_backups(), services_));
    const DeckItems& deck = state.deck;
    return {deck.cards(),
            deck.reversed_keys(),
            deck.items(),
            deck.card_marks(),
            deck.repeated_texts()->repeated(ItemSide::Prompt),
            deck.repeated_texts()->repeated(ItemSide::Response),
            deck_text(),
            RawDb(db_path()).column("SELECT datum_key FROM card_reversals ORDER BY datum_key")};
  };
  for (const auto& [name, deck, database] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(dir_ / "decks");
    write_deck(deck);
    arrange_database(database);
    const std::string arranged = read_file_bytes(db_path());
    const Opened ahead = open_with(reopen_deck_checking_ahead);
    // The first reopening may have rewritten the deck with ids or i marks, so the second needs the
    // original text again.
    write_deck(deck);
    // A write-ahead log left from the first reopening could be applied to the restored database
    // and bring back its changes, so the side files go before the bytes are written. remove_all
    // does not fail when they are absent.
    std::filesystem::remove_all(dir_ / "decks" / "deck.reviews.sqlite3-wal");
    std::filesystem::remove_all(dir_ / "decks" / "deck.reviews.sqlite3-shm");
    write_file_bytes(db_path(), arranged);
    EXPECT_EQ(ahead, open_with(reopen_deck));
  }
}

TEST_F(DeckOpeningTest, StartupPrefersTheConfiguredPathWheneverSomethingIsThere) {
  const auto default_path = dir_ / "decks" / "deck.brelin-deck";
  EXPECT_EQ(choose_startup_deck_path(default_path, dir_ / "gone.brelin-deck"), default_path);
  // A folder counts as something being there, although it cannot be a deck. The opening then fails
  // with an error that names the configured path, where falling back to the default would have
  // hidden the wrong setting.
  EXPECT_EQ(choose_startup_deck_path(default_path, dir_.path()), dir_.path());
  auto folder = open_deck(dir_.path(), db_path(), Language::English, {}, services_);
  ASSERT_FALSE(folder);
  EXPECT_TRUE(
      folder.error().starts_with("Could not read deck file " + dir_.path().native() + ": not a regular file"))
      << folder.error();
}

}  // namespace
}  // namespace brelin::test
