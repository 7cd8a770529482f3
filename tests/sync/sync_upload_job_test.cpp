// The upload job against the fake sync server: the bundle it sends, the state it stores, the texts of its
// failures and what it leaves behind.
#include <gtest/gtest.h>

#include "sync/sync_job_fixtures.h"

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin::test {
namespace {

namespace fs = std::filesystem;

// Adds access to the stored sync record to the shared job fixture. Both helpers use the same deck
// UUID, server address and owner, so a record written by one is the record read by the other. The
// test framework builds a new fixture for each test, so the deck is written afresh each time.
class SyncUploadJobTest : public SyncJobTest {
 protected:
  // nullopt means either that no record exists or that loading failed; in the second case the
  // EXPECT has already marked the test as failed.
  std::optional<DeckSyncState> stored_state() {
    auto state = load_deck_sync_state(settings(), kDeckUuid, server_url(), std::string(kOwner));
    EXPECT_TRUE(state) << failure_of(state);
    return state ? *state : std::nullopt;
  }
  // Leaves the last uploaded hash empty. A failed ASSERT here returns from this helper but does
  // not stop the test that called it.
  void store_state(std::optional<std::string> last_seen, std::optional<std::string> last_downloaded) {
    ASSERT_TRUE(store_sync_deck_state(
        settings(), DeckSyncState{kDeckUuid, server_url(), kOwner, last_seen, std::nullopt, last_downloaded},
        Language::English));
  }
  // Runs after the base fixture is constructed, which it relies on for decks() and write_deck.
  fs::path deck_ = write_deck(decks(), "verbs", std::string(kDeckUuid));
};

TEST_F(SyncUploadJobTest, UploadsTheStudyHistoryBundleAndStoresTheNewState) {
  const SyncUploadOutcome outcome = upload(deck_);

  // The upload is the last request the server received, whatever came before it.
  const auto request = server_.requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, std::string("/api/v1/decks/") + kDeckUuid + "/upload");
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  // The exact list also proves what is absent: a first upload has no revision to expect, so
  // X-Brelin-Expected-Revision is not sent.
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Connection", "Content-Length", "X-Brelin-Visibility",
                                             "Authorization", "X-Brelin-Study-History-Hash",
                                             "X-Brelin-Study-History-Length", "X-Brelin-Device-Name"}));
  EXPECT_EQ(request.header("X-Brelin-Visibility"), "unlisted");
  EXPECT_EQ(request.header("X-Brelin-Device-Name"), kDeviceName);
  // The announced hash must match the bytes that actually arrived, not just a value the job
  // reports.
  EXPECT_EQ(request.header("X-Brelin-Study-History-Hash"), sync_bundle_hash(request.body));

  const auto& stored = api_.bundles.at(kDeckUuid);
  ASSERT_TRUE(stored.study_history);
  EXPECT_FALSE(stored.content);
  EXPECT_EQ(outcome.revision, "r1");
  EXPECT_EQ(outcome.bundle_hash, sync_bundle_hash(*stored.study_history));
  EXPECT_EQ(outcome.content_bundle_hash, std::nullopt);
  // The new record takes the revision from the server and the hash from the upload. The downloaded
  // hash stays empty because nothing has been downloaded yet.
  const DeckSyncState expected{kDeckUuid, server_url(), kOwner, "r1", outcome.bundle_hash, std::nullopt};
  EXPECT_EQ(outcome.sync_state, expected);
  // Reads the record back from the settings, so a job that returned the right state without saving
  // it would fail here.
  EXPECT_EQ(stored_state(), expected);

  // The temporary folder itself remains after the job; the bundle file in it must be gone.
  EXPECT_TRUE(fs::is_directory(temp_folder()));
  EXPECT_TRUE(folder_contents(temp_folder()).empty());
  // Guards the indexing below. The number of upload steps between 300 and 750 is left open, which
  // is why the last two entries are addressed from the end.
  ASSERT_GE(progress_.size(), 5u);
  EXPECT_EQ(progress_[0], (SyncProgress{50, kSyncPhaseStarting}));
  EXPECT_EQ(progress_[1], (SyncProgress{250, kSyncPhasePreparingBundle}));
  EXPECT_EQ(progress_[2], (SyncProgress{300, kSyncPhaseUploading}));
  EXPECT_EQ(progress_[progress_.size() - 2], (SyncProgress{750, kSyncPhaseUploading}));
  EXPECT_EQ(progress_.back(), (SyncProgress{900, kSyncPhaseSavingState}));
}

TEST_F(SyncUploadJobTest, ExpectsTheLastSeenRevisionAndKeepsTheLastDownloadedHash) {
  upload(deck_);
  // Puts a downloaded hash into the record, as an earlier download would. The next upload has to
  // send r1 as its expected revision and carry this hash over while the revision moves to r2.
  store_state("r1", "sha256:downloaded");
  const SyncUploadOutcome outcome = upload(deck_);
  EXPECT_EQ(server_.requests().back().header("X-Brelin-Expected-Revision"), "r1");
  EXPECT_EQ(outcome.revision, "r2");
  EXPECT_EQ(stored_state()->last_downloaded_remote_bundle_hash, "sha256:downloaded");
  EXPECT_EQ(stored_state()->last_seen_remote_revision, "r2");
}

TEST_F(SyncUploadJobTest, ContentBundleGoesWithoutTheReviewDatabase) {
  SyncUploadJob job = upload_job(deck_);
  // Switches the job to the content bundle: the hash then travels in X-Brelin-Content-Hash, the
  // study history header disappears, and the outcome fills content_bundle_hash, which a study
  // history upload leaves empty.
  job.include_study_history = false;
  auto outcome = run_sync_upload(std::move(job), recording_sink());
  ASSERT_TRUE(outcome) << failure_of(outcome);
  const auto request = server_.requests().back();
  EXPECT_EQ(request.header("X-Brelin-Content-Hash"), sync_bundle_hash(request.body));
  EXPECT_EQ(request.header("X-Brelin-Study-History-Hash"), std::nullopt);
  EXPECT_EQ(outcome->content_bundle_hash, sync_bundle_hash(request.body));
}

// The server holds the deck at r1 from another installation; the settings here know nothing of it.
TEST_F(SyncUploadJobTest, ConflictsAndRefusalsBecomeUserTextsAndStoreNothing) {
  upload(deck_);
  write_file_bytes(settings_path(), "");
  // Snapshot for a byte comparison after each failure, so even a rewrite with harmless changes
  // would be noticed.
  const std::string settings_before = read_file_bytes(settings_path());
  // With last_seen and no stored record there is nothing to expect, which leads to the "not
  // downloaded" text; a given revision leads to the text naming both revisions. The "other owner"
  // row gives the correct r1, so ownership is what fails there and not the revision.
  const struct {
    const char* name;
    UploadExpectedRevision expected;
    std::string token;
    std::string text;
  } cases[] = {
      {"not downloaded", UploadExpectedRevision::last_seen(), kToken,
       "sync conflict: the server already has revision r1 for this deck, but this Brelin installation has "
       "not "
       "downloaded it yet. Download Synced Deck first, then upload again if this local copy should replace "
       "it."},
      {"other revision", UploadExpectedRevision::given("r0"), kToken,
       "sync conflict: expected remote revision r0, but the server has revision r1. Download Synced Deck "
       "first if you want to adopt the current remote state before uploading again."},
      {"other owner", UploadExpectedRevision::given("r1"), "token-9",
       "sync ownership mismatch: the server already has this deck UUID under a different sync owner. If this "
       "is test data, clear the sync server storage or use a fresh storage directory. Otherwise, log in as "
       "the account that originally uploaded the deck before replacing it."},
      {"logged out", UploadExpectedRevision::given("r1"), "token-0",
       "sync HTTP protocol error: unexpected HTTP status 401: login required"},
  };
  // Makes this token a valid login, so its row gets as far as the ownership check. token-0 is not
  // added, and its row ends with status 401.
  api_.valid_tokens.insert("token-9");
  for (const auto& row : cases) {
    SyncUploadJob job = upload_job(deck_);
    job.expected_revision = row.expected;
    job.bearer_token = SecretText(row.token);
    auto outcome = run_sync_upload(std::move(job), recording_sink());
    EXPECT_EQ(failure_of(outcome), row.text) << row.name;
    // The failure text is shown to the user and must not repeat the login token.
    EXPECT_EQ(failure_of(outcome).find(row.token), std::string::npos) << row.name;
    EXPECT_TRUE(folder_contents(temp_folder()).empty()) << row.name;
    EXPECT_EQ(read_file_bytes(settings_path()), settings_before) << row.name;
  }
  // None of the four attempts replaced the server's copy.
  EXPECT_EQ(api_.bundles.at(kDeckUuid).revision, "r1");
}

TEST_F(SyncUploadJobTest, QuotaAndServerFailuresEndTheJob) {
  // Ten bytes is too little for the bundle, so the server refuses the upload with its own message.
  api_.storage_limit_bytes = 10;
  auto outcome = run_sync_upload(upload_job(deck_), recording_sink());
  EXPECT_EQ(failure_of(outcome), "sync server error: storage quota exceeded");
  EXPECT_TRUE(folder_contents(temp_folder()).empty());
  EXPECT_EQ(stored_state(), std::nullopt);
}

TEST_F(SyncUploadJobTest, LocalFailuresLeaveNoBundleFile) {
  const IoError denied{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"};
  {
    SyncUploadJob job = upload_job(deck_);
    // Blanks count as empty, so this job ends on its input check.
    job.owner_identity = "  ";
    EXPECT_EQ(failure_of(run_sync_upload(std::move(job), recording_sink())),
              "owner_identity must not be empty");
  }
  EXPECT_TRUE(folder_contents(temp_folder()).empty());
  // Counting from the reads made so far and adding one makes the next whole-file read fail. The
  // message below shows that this read is the one of the finished bundle.
  files_.fail_at(FsCall::ReadWholeFile, files_.count(FsCall::ReadWholeFile) + 1, denied);
  auto hashed = run_sync_upload(upload_job(deck_), recording_sink());
  // The middle of the temporary name varies, so the fixed start and end of the message are
  // compared separately.
  EXPECT_TRUE(failure_of(hashed).starts_with("could not read sync bundle " +
                                             (temp_folder() / ".study-history.zip.").string()))
      << failure_of(hashed);
  EXPECT_TRUE(failure_of(hashed).ends_with(".tmp: Permission denied (os error 13)")) << failure_of(hashed);
  EXPECT_TRUE(folder_contents(temp_folder()).empty());
  // Neither failure got as far as sending a bundle.
  EXPECT_TRUE(api_.bundles.empty());
}

TEST_F(SyncUploadJobTest, UnreadableSettingsFailBeforeTheTemporaryFolderExists) {
  fs::create_directories(settings_path());  // a folder where the file should be
  auto outcome = run_sync_upload(upload_job(deck_), recording_sink());
  EXPECT_TRUE(failure_of(outcome).starts_with("Could not read " + settings_path().string() + ": "))
      << failure_of(outcome);
  // The settings are read before the temporary folder is created, so this failure leaves nothing
  // to clean up.
  EXPECT_FALSE(fs::exists(temp_folder()));
  // The job reported its start and stopped before preparing a bundle.
  EXPECT_EQ(progress_, (std::vector<SyncProgress>{{50, kSyncPhaseStarting}}));
}

TEST_F(SyncUploadJobTest, MissingReviewDatabaseIsNamed) {
  SyncUploadJob job = upload_job(deck_);
  // The folder is missing as well as the file, so even an open that may create a database cannot
  // succeed.
  job.review_db_path = program() / "no-such-folder" / "verbs.reviews.sqlite3";
  auto outcome = run_sync_upload(std::move(job), recording_sink());
  EXPECT_TRUE(failure_of(outcome).starts_with(
      "could not open review database for sync bundle " +
      (program() / "no-such-folder" / "verbs.reviews.sqlite3").string() + ": "))
      << failure_of(outcome);
  EXPECT_TRUE(folder_contents(temp_folder()).empty());
}

TEST(SyncConflictMessage, OtherErrorsKeepTheirOwnText) {
  // An error that is not a revision conflict keeps its own text.
  EXPECT_EQ(sync_conflict_message(SyncError::download(false)), "remote deck was not found");
  // With no revision on either side the general text is used and both places read "none". The "not
  // downloaded" text needs a revision on the server to name.
  EXPECT_EQ(sync_conflict_message(SyncError::remote_refusal(RevisionConflict{std::nullopt, std::nullopt})),
            "sync conflict: expected remote revision none, but the server has revision none. Download Synced "
            "Deck first if you want to adopt the current remote state before uploading again.");
}

}  // namespace
}  // namespace brelin::test
