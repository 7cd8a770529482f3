/*
 * Runs the Sync menu's upload, download and status commands against the loopback fake server and
 * checks the outcome in the recorded dialogs, the deck file, the open cell and brelin.ini. A test
 * queues the dialog answers first, in the order the flow will ask for them, then calls run() and
 * reads back what was shown. Downloads need a deck that has a UUID and is known to the server, so
 * the tests usually log in, upload the open deck and list it as their own before they shape the
 * server's answers.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "backups/deck_bundle.h"
#include "commands/study_pass.h"
#include "commands/sync_flow_fixtures.h"
#include "engine/deck_paths.h"
#include "test_support/killed_restore.h"

namespace brelin::test {
namespace {

class SyncDeckTest : public SyncFlowTest {
 protected:
  // Uploads the open deck (a UUID is given to it first); gives its UUID.
  std::string upload_open_deck() {
    run(MenuCommandKind::SyncUpload);
    // EXPECT and not ASSERT, because gtest allows ASSERT only in functions returning void. After a
    // failed upload the test goes on, possibly with an empty UUID.
    EXPECT_EQ(last_call().title, "Deck Uploaded") << last_call().text;
    return open_deck_uuid();
  }
  // The server lists the deck as the account's own at `revision`.
  void list_as_own(const std::string& uuid, const std::string& revision = "r1") {
    // Replaces the whole list with this single deck. The bundle's own revision is kept apart in
    // api_.bundles, so a test that moves the server on must change both.
    api_.own_decks_json = "[" + deck_json(uuid, revision) + "]";
  }
  // The query string belongs to the target: the request hooks compare the whole string, so a
  // download asking for another kind would not match.
  std::string download_target(const std::string& uuid) const {
    return "/api/v1/decks/" + uuid + "/download?kind=owner-study-history";
  }
  // Q4 serves as a marker: a download that replaces the file must make it disappear.
  void append_card_to_deck_file() { write_deck(deck_text() + "\nQ4\n---\nA4\n=4=\n"); }
};

TEST_F(SyncDeckTest, UploadGivesTheDeckAUuidAndRemembersTheRevision) {
  log_in();
  const std::string uuid = upload_open_deck();
  ASSERT_FALSE(uuid.empty());
  // The UUID must be in the deck file itself, as a later start of the program can know it only
  // from there.
  EXPECT_NE(deck_file().find("deck_uuid=" + uuid), std::string::npos);
  EXPECT_EQ(api_.bundles.at(uuid).revision, "r1");
  EXPECT_TRUE(api_.bundles.at(uuid).study_history);
  ASSERT_EQ(stored().deck_sync_states.size(), 1u);
  EXPECT_EQ(stored().deck_sync_states[0].last_seen_remote_revision, "r1");
  EXPECT_FALSE(ui_.shown_statuses().empty());
}

// Covers two gaps in the settings, first a server switched off and then a server without a login.
// Both give the same box title, so the text of the second is checked for the advice to log in.
TEST_F(SyncDeckTest, UploadNeedsAServerAndALogin) {
  write_settings("[sync]\nsync_server_url=off\n");
  run(MenuCommandKind::SyncUpload);
  // Overwrites the settings with the fake server's address but still stores no login.
  configure_server();
  run(MenuCommandKind::SyncUpload);
  EXPECT_EQ(box_titles(),
            (std::vector<std::string>{"Deck Sync Settings Missing", "Deck Sync Settings Missing"}));
  EXPECT_NE(last_call().text.find("Log In to connect"), std::string::npos);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SyncDeckTest, TheConflictQuestionsThreeAnswers) {
  log_in();
  const std::string uuid = upload_open_deck();
  // brelin.ini still remembers r1 from the upload, so r7 on the server is what raises the conflict
  // question.
  list_as_own(uuid, "r7");
  api_.bundles.at(uuid).revision = "r7";  // another computer uploaded meanwhile

  // The order of the answers matters. Cancel and No leave the server at r7, so the next run meets
  // the same conflict. Yes overwrites the remote copy and has to come last.
  ui_.answer_yes_no_cancel(YesNoCancel::Cancel);
  run(MenuCommandKind::SyncUpload);
  EXPECT_EQ(last_call().title, "Sync Upload Conflict");
  EXPECT_NE(last_call().text.find("r7"), std::string::npos);

  ui_.answer_yes_no_cancel(YesNoCancel::No);
  ui_.answer_yes_no(false);  // the download offered instead is declined
  run(MenuCommandKind::SyncUpload);
  EXPECT_EQ(last_call().title, "Download Synced Deck?");
  EXPECT_EQ(api_.bundles.at(uuid).revision, "r7");

  ui_.answer_yes_no_cancel(YesNoCancel::Yes);
  run(MenuCommandKind::SyncUpload);
  EXPECT_EQ(last_call().title, "Deck Uploaded");
  // The fake server names the new upload r2 and not r8, so this value shows that a second upload
  // was stored in place of the r7 set by hand.
  EXPECT_EQ(api_.bundles.at(uuid).revision, "r2");
  // The upload names r7, the revision shown in the question, and not the remembered r1. With r1
  // the request would claim a state the server has already left.
  EXPECT_EQ(server_.requests().back().header("X-Brelin-Expected-Revision"), "r7");
}

TEST_F(SyncDeckTest, ADeckOfAnotherAccountIsNotUploaded) {
  log_in();
  const std::string uuid = upload_open_deck();
  // The deck is absent from the account's own list but can be looked up by UUID, which is how the
  // flow learns its owner and can name that owner in the box.
  api_.decks[uuid] = deck_json(uuid, "r1", "@other@example.org");
  run(MenuCommandKind::SyncUpload);
  EXPECT_EQ(last_call().title, "Could Not Sync Deck");
  EXPECT_NE(last_call().text.find("@other@example.org"), std::string::npos);
}

TEST_F(SyncDeckTest, DownloadReplacesTheOpenDeckWithItsRemoteCopy) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  // This change is made after the upload, so the server's copy lacks it and the download must
  // discard it.
  append_card_to_deck_file();
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncDownload);

  // The last three calls are the question, the dialog shown during the transfer and the result
  // box, so the question is third from the end.
  const UiCall& question = ui_.calls()[ui_.calls().size() - 3];
  EXPECT_EQ(question.title, "Download Synced Deck?");
  EXPECT_NE(question.text.find(deck_path().filename().string()), std::string::npos);
  EXPECT_EQ(last_call().title, "Deck Downloaded");
  EXPECT_NE(last_call().text.find("Study history: included"), std::string::npos);
  auto state = cell_->borrow();
  EXPECT_EQ(state->deck_path, deck_path());
  // Three cards are the uploaded deck. Four would mean that the local file with Q4 had been kept.
  EXPECT_EQ(state->deck.cards().size(), 3u);
  EXPECT_FALSE(state->review_store_is_placeholder);
  EXPECT_EQ(deck_text().find("Q4"), std::string::npos);
}

// A restore of the deck killed during its moves left its journal; the download finishes it before it
// touches the deck, so that the reopened deck holds the server's bundle alone.
TEST_F(SyncDeckTest, ARestoreKilledEarlierIsNeverFollowedOverADownload) {
#ifdef __SANITIZE_THREAD__
  GTEST_SKIP() << "ThreadSanitizer cannot follow the killed restore's fork beside the fake server's threads";
#endif
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  // The bundle's deck has the same file name as the open deck, so restoring it into the open
  // deck's folder aims at that very file. Five cards tell it apart from the uploaded three.
  const auto source = dir_ / "killed" / deck_path().filename();
  write_file_in_new_folders(source, numbered_deck(5));
  {
    // The inner block closes the review store before the bundle is written from its database file.
    auto store = open_review_store(review_db_path_for_deck(source));
    ASSERT_TRUE(store);
    // This review exists only in the killed bundle, so finding it at the end would show that the
    // old restore had reached the deck's history.
    ASSERT_TRUE(record_review(*store, "killed bundle", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1));
  }
  const auto killed = dir_ / "killed.zip";
  ASSERT_TRUE(write_deck_bundle(
      source, killed,
      BundleReviewDatabase{review_db_path_for_deck(source), review_db_path_for_deck(source)}));
  ASSERT_TRUE(leave_killed_restore(killed, deck_path().parent_path(), program_dir() / "backups", 0));

  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncDownload);
  EXPECT_EQ(last_call().title, "Deck Downloaded");
  EXPECT_EQ(cell_->borrow()->deck.cards().size(), 3u);
  // Opening the deck again from disk gives a leftover journal its chance to act. Were it still
  // pending, the five cards or the marker review could come back here, although the check just
  // above had passed.
  install(must_open(reopen_deck(deck_path(), Language::English, quiet_options(), services_)));
  EXPECT_EQ(cell_->borrow()->deck.cards().size(), 3u);
  auto history = load_review_history(cell_->borrow_mut()->review_store, "killed bundle");
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->empty());
}

// The deck is restored, but brelin.ini cannot take its new sync state: the download stands and says so.
TEST_F(SyncDeckTest, ADownloadWhoseSyncStateCannotBeStoredSaysSo) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  // The settings are broken only when the download request arrives, because the flow needs the
  // stored login up to then. The hook runs before the fake server answers, so the file is already
  // unusable when the bundle comes in.
  on_request_ = [this, uuid](const ReceivedRequest& request) {
    if (request.target != download_target(uuid)) return;
    std::filesystem::remove(settings_path());
    std::filesystem::create_directory(settings_path());  // the settings file can no longer be written
  };
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncDownload);

  const std::vector<std::string> titles = box_titles();
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Deck Downloaded"), titles.end());
  // The failure box comes after the success box: the deck was replaced, and only remembering its
  // revision failed.
  EXPECT_EQ(last_call().title, "Could Not Sync Deck");
  EXPECT_NE(last_call().text.find(settings_path().string()), std::string::npos) << last_call().text;
  EXPECT_FALSE(cell_->borrow_mut()->review_store_is_placeholder);
}

TEST_F(SyncDeckTest, AFailedDownloadReopensThePreviousDeck) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  // Only the download itself fails. The deck list still answers normally, so the flow gets past
  // its checks and the user's question.
  api_.overrides["GET " + download_target(uuid)] = http_answer(500, "disk full");
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncDownload);

  EXPECT_EQ(last_call().title, "Could Not Sync Deck");
  EXPECT_NE(last_call().text.find("disk full"), std::string::npos);
  auto state = cell_->borrow();
  EXPECT_EQ(state->deck_path, deck_path());
  EXPECT_FALSE(state->review_store_is_placeholder);
  EXPECT_EQ(state->deck.cards().size(), 3u);
}

// The server sends the status line and then nothing, well past the program's own 30-second limit (so this
// test takes that long): the download ends with the timeout in its box and the open deck is left as it was.
TEST_F(SyncDeckTest, ADownloadThatHangsPastTheTimeLimitEndsAndKeepsTheDeck) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  const std::string before = deck_file();
  // The 45-second gap between the two parts exceeds the 30-second limit, so the client must give
  // up before the rest of the answer arrives.
  api_.overrides["GET " + download_target(uuid)] =
      ScriptedAnswer{{"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n\r\n"}, std::chrono::seconds(45)};
  ui_.answer_yes_no(true);
  const auto started = std::chrono::steady_clock::now();
  run(MenuCommandKind::SyncDownload);

  // A lower bound of 29 seconds leaves one second of slack around the limit, yet still rules out a
  // download that failed at once for another reason.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(29));
  EXPECT_EQ(last_call().title, "Could Not Sync Deck");
  EXPECT_NE(last_call().text.find("timed out"), std::string::npos) << last_call().text;
  EXPECT_EQ(deck_file(), before);
  auto state = cell_->borrow();
  EXPECT_EQ(state->deck_path, deck_path());
  EXPECT_FALSE(state->review_store_is_placeholder);
  EXPECT_EQ(state->deck.cards().size(), 3u);
}

TEST_F(SyncDeckTest, WhenThePreviousDeckCannotBeReopenedTheUserIsAskedForADeck) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  const std::filesystem::path other = dir_ / "other.brelin-deck";
  write_file_bytes(other, numbered_deck(2));
  api_.overrides["GET " + download_target(uuid)] = http_answer(500, "disk full");
  on_request_ = [this, uuid](const ReceivedRequest& request) {
    if (request.target != download_target(uuid)) return;
    // std::filesystem::remove also deletes an empty directory, so this hook works again in the
    // second run below, when the path is already a directory.
    std::filesystem::remove(deck_path());
    std::filesystem::create_directory(deck_path());  // the deck can no longer be read
  };
  ui_.answer_yes_no(true);   // download
  ui_.answer_yes_no(false);  // "No Deck Is Open": quit
  run(MenuCommandKind::SyncDownload);
  // box_titles() collects plain messages only, so the yes/no questions are missing here. The
  // failed reopening is reported before the download error that led to it.
  EXPECT_EQ(box_titles(),
            (std::vector<std::string>{"Deck Uploaded", "Could not open deck", "Could Not Sync Deck"}));
  EXPECT_EQ(last_call().title, "No Deck Is Open");
  EXPECT_EQ(screen_kinds().back(), ScreenCallKind::CloseFrame);
  EXPECT_NE(std::find(screen_kinds().begin(), screen_kinds().end(), ScreenCallKind::NoDeckScreen),
            screen_kinds().end());

  ui_.answer_yes_no(true);  // download again: this time another deck is chosen
  // Yes to "No Deck Is Open" leads to the file chooser, which takes the answer queued next.
  ui_.answer_yes_no(true);
  ui_.answer_file(other);
  run(MenuCommandKind::SyncDownload);
  auto state = cell_->borrow();
  EXPECT_EQ(state->deck_path, other);
  EXPECT_FALSE(state->review_store_is_placeholder);
}

// As at start-up, the chooser opens in the decks folder (made when missing) and a typed new name makes a
// deck.
TEST_F(SyncDeckTest, TheDeckAskedForAfterAFailedDownloadMayBeANewOne) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  api_.overrides["GET " + download_target(uuid)] = http_answer(500, "disk full");
  on_request_ = [this, uuid](const ReceivedRequest& request) {
    if (request.target != download_target(uuid)) return;
    std::filesystem::remove(deck_path());
    std::filesystem::create_directory(deck_path());  // the deck can no longer be read
  };
  const std::filesystem::path decks = program_dir() / "decks";
  const std::filesystem::path fresh = decks / "fresh.brelin-deck";
  ui_.answer_yes_no(true);  // download
  ui_.answer_yes_no(true);  // "No Deck Is Open": choose a deck
  // No file of this name exists yet, which is why the flow goes on to ask whether to create the
  // deck.
  ui_.answer_file(fresh);
  ui_.answer_yes_no(true);  // "Create Deck"
  run(MenuCommandKind::SyncDownload);

  const auto chooser = std::find_if(ui_.calls().begin(), ui_.calls().end(),
                                    [](const UiCall& call) { return call.chooser.has_value(); });
  // ASSERT stops the test here, as the lines below dereference the iterator.
  ASSERT_NE(chooser, ui_.calls().end());
  EXPECT_EQ(chooser->chooser->start_folder, decks);
  EXPECT_EQ(chooser->chooser->file_name, "deck.brelin-deck");
  EXPECT_TRUE(std::filesystem::is_directory(decks));
  auto state = cell_->borrow();
  EXPECT_EQ(state->deck_path, fresh);
  EXPECT_FALSE(state->review_store_is_placeholder);
}

TEST_F(SyncDeckTest, ADownloadDuringAStudyPassEndsThePassFirst) {
  log_in();
  const std::string uuid = upload_open_deck();
  list_as_own(uuid);
  force_start_command(cell_, ui_, screen_);
  // Without a running pass the rest of the test would prove nothing.
  ASSERT_TRUE(cell_->borrow()->session);
  ui_.answer_yes_no(true);
  ui_.answer_session_summary();
  run(MenuCommandKind::SyncDownload);

  const std::vector<UiCall>& calls = ui_.calls();
  const auto summary = std::find_if(
      calls.begin(), calls.end(), [](const UiCall& call) { return call.kind == UiCallKind::SessionSummary; });
  // Searches from the back for the latest progress dialog, as an earlier sync may have shown one
  // too. base() points one past the element found: for a dialog at index 5 it gives 6, hence the
  // "- 1" in the comparison.
  const auto download = std::find_if(calls.rbegin(), calls.rend(), [](const UiCall& call) {
                          return call.title == "Deck Sync in Progress";
                        }).base();
  EXPECT_LT(summary, download - 1);
  EXPECT_EQ(last_call().title, "Deck Downloaded");
  EXPECT_FALSE(cell_->borrow()->session);
}

TEST_F(SyncDeckTest, DownloadRefusesADeckWithoutUuidOrNotOnTheServer) {
  log_in();
  // Logging in gives the deck no UUID, so this first download is refused for that reason.
  run(MenuCommandKind::SyncDownload);
  EXPECT_NE(last_call().text.find("This deck has no sync UUID yet."), std::string::npos);
  const std::string uuid = upload_open_deck();
  // Takes the uploaded deck off the server while the deck file keeps its UUID. The own list was
  // never filled in this test.
  api_.bundles.clear();
  run(MenuCommandKind::SyncDownload);  // neither listed as own nor known publicly
  EXPECT_EQ(last_call().text, "Not found");
}

TEST_F(SyncDeckTest, StatusShowsTheTableWithTheQuota) {
  log_in();
  // A null maximum stands for an account without a deck limit, a case the report has to cope with
  // as well as a number.
  api_.quota_json = R"({"max_decks_per_owner":null,"owner_deck_count":3})";
  run(MenuCommandKind::SyncStatus);
  EXPECT_EQ(last_call().kind, UiCallKind::TextReport);
  EXPECT_EQ(last_call().title, "Deck Sync Status");
  EXPECT_EQ(requests_to("/api/v1/quota"), 1u);
}

}  // namespace
}  // namespace brelin::test
