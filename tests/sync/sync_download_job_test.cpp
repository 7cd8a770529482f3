// The download job against the fake sync server: where the deck lands, the state it stores, and that a bad
// answer or a bundle that does not match the request changes no local file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>

#include "backups/zip_archive.h"
#include "engine/review_store.h"
#include "sync/sync_job_fixtures.h"

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin::test {
namespace {

namespace fs = std::filesystem;

// The bytes of one archive entry, from memory.
class TextEntry final : public ZipEntryData {
 public:
  explicit TextEntry(std::string bytes) : bytes_(std::move(bytes)) {}
  // The size is that of the whole entry and does not shrink as read() moves on.
  Result<std::uint64_t, FileOpError> size() override { return bytes_.size(); }
  Result<void, FileOpError> open() override { return Ok{}; }
  Result<std::size_t, FileOpError> read(std::span<char> buffer) override {
    // offset_ never passes the end of the bytes, so the subtraction cannot wrap. At the end the
    // count is 0, which tells the reader that the entry is finished.
    const std::size_t count = std::min(buffer.size(), bytes_.size() - offset_);
    std::copy_n(bytes_.data() + offset_, count, buffer.data());
    offset_ += count;
    return count;
  }
  void close() override {}

 private:
  std::string bytes_;
  std::size_t offset_ = 0;
};

// A ZIP archive holding the given (name, bytes) entries under any names, unsafe ones included.
std::string zip_bytes(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Every call uses the same file name, and create_new_file needs it to be free, so the archive of
  // an earlier call is removed first.
  const fs::path path = dir / "made.zip";
  fs::remove(path);
  auto file = system_file_system().create_new_file(path);
  EXPECT_TRUE(file);
  auto writer = ZipWriter::create(*file, system_file_system());
  EXPECT_TRUE(writer);
  for (const auto& [name, bytes] : entries)
    EXPECT_TRUE(writer->add_file(name, std::make_unique<TextEntry>(bytes)));
  // The directory of a ZIP archive stands at its end, so the file can be read back only after
  // finish().
  EXPECT_TRUE(writer->finish());
  return read_file_bytes(path);
}

// The server is filled by a real upload job, so the bundles downloaded here have the form the
// program itself produces. Tests for bad answers then override the route with altered bytes or
// headers.
class SyncDownloadJobTest : public SyncJobTest {
 protected:
  // The server holds the study history of a deck uploaded from elsewhere; that deck's files are gone here.
  void publish_deck(const std::string& uuid = kDeckUuid, const std::string& prompt = "remote") {
    // The folder is deleted when the function returns, which leaves the server with the only copy
    // of the deck.
    TempDir elsewhere;
    const fs::path deck = write_deck(elsewhere.path(), "verbs", uuid, prompt);
    SyncUploadJob job = upload_job(deck, uuid);
    // The upload stores its sync state too. A settings file of its own keeps that state out of the
    // settings that the download tests inspect.
    job.settings.path = elsewhere / "brelin.ini";
    auto outcome = run_sync_upload(std::move(job), recording_sink());
    ASSERT_TRUE(outcome) << failure_of(outcome);
    // The reports of the upload are dropped, so that progress_.front() is the first report of the
    // download.
    progress_.clear();
  }

  // Answers the next download with these bytes and headers.
  void serve_download(std::string body, std::vector<std::pair<std::string, std::string>> headers,
                      const std::string& kind = "owner-study-history") {
    // The query names the kind of bundle: by default the owner's study history, and "shared" for a
    // job that asks for the shared deck.
    api_.overrides["GET /api/v1/decks/" + std::string(kDeckUuid) + "/download?kind=" + kind] =
        http_answer(200, std::move(body), std::move(headers));
  }
  // A complete set of headers whose hash fits the body. A test that spoils one header, or only the
  // body's contents, thus knows which check has to refuse it.
  std::vector<std::pair<std::string, std::string>> good_headers(const std::string& body,
                                                                const std::string& includes = "true") {
    return {{"X-Brelin-Revision", "r7"},
            {"X-Brelin-Visibility", "private"},
            {"X-Brelin-Bundle-Hash", sync_bundle_hash(body)},
            {"X-Brelin-Includes-Review-Database", includes}};
  }

  SyncJobResult<SyncDownloadOutcome> download(SyncDownloadJob job) {
    return download_and_restore_sync_bundle(std::move(job), recording_sink());
  }
};

TEST_F(SyncDownloadJobTest, RestoresIntoTheOpenDeckWithASafetyBackupAndStoresTheState) {
  // The local file is called "open" while the published one is "verbs", so the path shows whether
  // the deck was matched by its UUID or placed by name.
  const fs::path open = write_deck(decks(), "open", std::string(kDeckUuid), "local");
  // The stored state has an old revision and the hash of an earlier upload but no study-history
  // hash. The download must replace the first, keep the second and fill in the third.
  ASSERT_TRUE(store_sync_deck_state(
      settings(), DeckSyncState{kDeckUuid, server_url(), kOwner, "r0", "sha256:uploaded", std::nullopt},
      Language::English));
  publish_deck();
  SyncDownloadJob job = download_job();
  job.current_deck_uuid = kDeckUuid;
  auto outcome = download(std::move(job));
  ASSERT_TRUE(outcome) << failure_of(outcome);

  EXPECT_EQ(outcome->deck_path, open);
  // The local prompt has been replaced by the remote one.
  EXPECT_EQ(read_file_bytes(open), deck_text(std::string(kDeckUuid), "remote"));
  EXPECT_TRUE(outcome->review_database_restored);
  // A file was overwritten, so a backup must exist; a download that creates a new deck has none.
  ASSERT_TRUE(outcome->backup_path);
  EXPECT_EQ(outcome->backup_path->parent_path(), backups());
  EXPECT_TRUE(fs::is_regular_file(*outcome->backup_path));
  EXPECT_EQ(outcome->revision, "r1");
  EXPECT_EQ(outcome->bundle_hash, sync_bundle_hash(*api_.bundles.at(kDeckUuid).study_history));
  const DeckSyncState expected{kDeckUuid, server_url(),      kOwner,
                               "r1",      "sha256:uploaded", outcome->bundle_hash};
  EXPECT_EQ(outcome->sync_state, expected);
  EXPECT_EQ(outcome->sync_state_error, std::nullopt);
  // The state is read back from the settings file as well, to show that the outcome reports what
  // was really stored.
  EXPECT_EQ(*load_deck_sync_state(settings(), kDeckUuid, server_url(), std::string(kOwner)), expected);
  // The downloaded bundle passes through the temporary folder and must be gone after success too.
  EXPECT_TRUE(folder_contents(temp_folder()).empty());

  EXPECT_EQ(progress_.front(), (SyncProgress{50, kSyncPhaseStarting}));
  EXPECT_EQ(progress_[1], (SyncProgress{300, kSyncPhaseDownloading}));
  // The last reports are counted from the end, because the number of steps between 300 and 750
  // depends on the pieces in which the body arrives.
  EXPECT_EQ(progress_[progress_.size() - 3], (SyncProgress{750, kSyncPhaseDownloading}));
  EXPECT_EQ(progress_[progress_.size() - 2], (SyncProgress{800, kSyncPhaseRestoring}));
  EXPECT_EQ(progress_.back(), (SyncProgress{900, kSyncPhaseSavingState}));
}

TEST_F(SyncDownloadJobTest, FindsTheLocalDeckByItsUuid) {
  publish_deck();
  TempDir elsewhere;
  // This deck lies outside the decks folder, so it can be found only through the list of recent
  // paths.
  const fs::path recent = write_deck(elsewhere.path(), "mine", std::string(kDeckUuid), "local");
  const fs::path unparsable = decks() / "broken.brelin-deck";
  write_file_bytes(unparsable, "deck_version=9\n:::\n");
  SyncDownloadJob job = download_job();
  // The broken and the missing file come before the match, so the search must pass over both to
  // reach it.
  job.recent_deck_paths = {unparsable, elsewhere / "missing.brelin-deck", recent};
  auto outcome = download(std::move(job));
  ASSERT_TRUE(outcome) << failure_of(outcome);
  EXPECT_EQ(outcome->deck_path, recent);

  // In the decks folder the same unparsable file ends the search.
  auto failed = download(download_job());
  // Only the start is compared, since the parser's own message follows the path.
  EXPECT_TRUE(failure_of(failed).starts_with("could not parse local deck file " + unparsable.string() + ": "))
      << failure_of(failed);
  // As long as this file is there, every search through the decks folder fails, the next one
  // included.
  fs::remove(unparsable);

  const fs::path capital = write_deck(decks(), "CAPS", std::string(kDeckUuid), "local");
  // The search accepts the extension in capitals, and the restored deck keeps the path it was
  // found under.
  fs::rename(capital, decks() / "CAPS.BRELIN-DECK");
  auto found = download(download_job());
  ASSERT_TRUE(found) << failure_of(found);
  EXPECT_EQ(found->deck_path, decks() / "CAPS.BRELIN-DECK");
}

TEST_F(SyncDownloadJobTest, NewDecksGetANameThatOverwritesNothing) {
  publish_deck();
  // The whole folder is removed, so the job has to create it before it can place the deck.
  fs::remove_all(decks());
  auto first = download(download_job());
  ASSERT_TRUE(first) << failure_of(first);
  EXPECT_EQ(first->deck_path, decks() / "verbs.brelin-deck");
  // Nothing was overwritten, so there is nothing to back up.
  EXPECT_EQ(first->backup_path, std::nullopt);

  // The natural name now holds a deck of another UUID.
  write_file_bytes(decks() / "verbs.brelin-deck", deck_text(std::string(kOtherDeckUuid)));
  // Once the natural name is taken, the name is built from the UUID.
  const std::string synced = std::string("synced-") + kDeckUuid;
  auto second = download(download_job());
  ASSERT_TRUE(second) << failure_of(second);
  EXPECT_EQ(second->deck_path, decks() / (synced + ".brelin-deck"));

  // This replaces the deck just downloaded with another one, so the requested UUID is no longer in
  // the folder and both names are taken. The counter then starts at 2.
  write_file_bytes(decks() / (synced + ".brelin-deck"), deck_text(std::string(kOtherDeckUuid)));
  auto third = download(download_job());
  ASSERT_TRUE(third) << failure_of(third);
  EXPECT_EQ(third->deck_path, decks() / (synced + "-2.brelin-deck"));
  EXPECT_EQ(read_file_bytes(decks() / "verbs.brelin-deck"), deck_text(std::string(kOtherDeckUuid)));
}

// Every refusal leaves the decks folder, the temporary folder and the settings exactly as they were.
TEST_F(SyncDownloadJobTest, BadAnswersChangeNoLocalFile) {
  // This deck already has the natural name of the published one but another UUID, so a deck
  // installed in spite of a refusal would change the folder listing.
  write_deck(decks(), "verbs", std::string(kOtherDeckUuid), "local");
  // The settings file exists but is empty, so any state stored after a refusal shows up as
  // content.
  write_file_bytes(settings_path(), "");
  publish_deck();
  // The genuine bundle is the body of most header cases, so nothing but the altered header is
  // wrong with them.
  const std::string bundle = *api_.bundles.at(kDeckUuid).study_history;
  const std::string other_deck =
      zip_bytes(program_, {{"verbs.brelin-deck", deck_text(std::string(kOtherDeckUuid))}});
  const std::string no_uuid = zip_bytes(program_, {{"verbs.brelin-deck", deck_text(std::nullopt)}});
  const std::string unsafe =
      zip_bytes(program_, {{"verbs.brelin-deck", deck_text(std::string(kDeckUuid))}, {"../evil.opus", "x"}});
  // Returns the good headers less the one of this name; the name must be spelled exactly as in
  // good_headers().
  auto without = [&](const std::string& name) {
    auto headers = good_headers(bundle);
    std::erase_if(headers, [&](const auto& header) { return header.first == name; });
    return headers;
  };
  // The old header is removed before the new one is added, so the answer does not carry the name
  // twice.
  auto with = [&](const std::string& name, const std::string& value) {
    auto headers = without(name);
    headers.emplace_back(name, value);
    return headers;
  };
  // The two cases about length need an answer written by hand: it announces the full size but
  // carries half the bundle, or five bytes more than the bundle.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bundle.size()) + "\r\n";
  std::string announced;
  for (const auto& [name, value] : good_headers(bundle)) announced += name + ": " + value + "\r\n";
  // When raw is set it is sent as it stands and the row's body and headers are not used. An empty
  // text means that only the beginning of the error is compared. The rows with an empty body, no
  // ZIP, an unsafe entry or the wrong deck have a fitting hash, so they pass that check and are
  // refused for what they contain.
  const struct {
    const char* name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<ScriptedAnswer> raw;
    std::string text;
  } cases[] = {
      {"wrong hash",
       bundle,
       with("X-Brelin-Bundle-Hash", sync_bundle_hash("other")),
       {},
       "sync bundle hash mismatch: declared " + sync_bundle_hash("other") + ", actual " +
           sync_bundle_hash(bundle)},
      {"missing revision",
       bundle,
       without("X-Brelin-Revision"),
       {},
       "sync HTTP protocol error: server response is missing x-brelin-revision header"},
      {"missing hash",
       bundle,
       without("X-Brelin-Bundle-Hash"),
       {},
       "sync HTTP protocol error: server response is missing x-brelin-bundle-hash header"},
      {"flag yes",
       bundle,
       with("X-Brelin-Includes-Review-Database", "yes"),
       {},
       "sync HTTP protocol error: server response has invalid x-brelin-includes-review-database"},
      {"visibility",
       bundle,
       with("X-Brelin-Visibility", "Public"),
       {},
       "sync HTTP protocol error: server response has unknown visibility Public"},
      {"empty body", "", good_headers(""), {}, "bytes must not be empty"},
      {"cut off",
       {},
       {},
       ScriptedAnswer{{head + announced + "\r\n" + bundle.substr(0, bundle.size() / 2)}},
       "sync HTTP protocol error: server response body length does not match Content-Length"},
      {"longer than announced",
       {},
       {},
       ScriptedAnswer{{head + announced + "\r\n" + bundle + "extra"}},
       "sync HTTP protocol error: server response body length does not match Content-Length"},
      {"not a zip", "not a zip", good_headers("not a zip"), {}, ""},
      {"unsafe entry", unsafe, good_headers(unsafe), {}, "archive entry has an unsafe path: ../evil.opus"},
      {"another deck",
       other_deck,
       good_headers(other_deck),
       {},
       std::string("the downloaded bundle holds deck ") + kOtherDeckUuid + ", not the requested deck " +
           kDeckUuid},
      {"no uuid",
       no_uuid,
       good_headers(no_uuid),
       {},
       std::string("the downloaded bundle holds a deck without a deck UUID, not the requested deck ") +
           kDeckUuid},
  };
  // Taken after publish_deck() and before the first case, and compared after each one, so the row
  // that changed something is named.
  const auto decks_before = folder_contents(decks());
  for (const auto& row : cases) {
    if (row.raw) {
      api_.overrides["GET /api/v1/decks/" + std::string(kDeckUuid) + "/download?kind=owner-study-history"] =
          *row.raw;
    } else {
      serve_download(row.body, row.headers);
    }
    auto outcome = download(download_job());
    if (row.text.empty()) {
      EXPECT_TRUE(failure_of(outcome).starts_with("could not read deck bundle "))
          << row.name << ": " << failure_of(outcome);
    } else {
      EXPECT_EQ(failure_of(outcome), row.text) << row.name;
    }
    // The job sends a bearer token, which must not appear in a text shown to the user.
    EXPECT_EQ(failure_of(outcome).find(kToken), std::string::npos) << row.name;
    EXPECT_EQ(folder_contents(decks()), decks_before) << row.name;
    EXPECT_TRUE(folder_contents(temp_folder()).empty()) << row.name;
    // The backup folder is not even created, so a refusal comes before any preparation for
    // overwriting a deck.
    EXPECT_FALSE(fs::exists(backups())) << row.name;
    EXPECT_EQ(read_file_bytes(settings_path()), "") << row.name;
  }
}

TEST_F(SyncDownloadJobTest, RefusedDownloadsNameTheirCause) {
  // The deck belongs to another token than the one the job sends, so the server refuses it.
  api_.bundles[kDeckUuid] = FakeDeckBundles{"token-9", "r1", "public", std::nullopt, "history"};
  auto forbidden = download(download_job());
  EXPECT_EQ(failure_of(forbidden), "sync download is not allowed");
  // The server has no bundle for this UUID, which gives a different cause from a deck that exists
  // but is not allowed.
  auto missing = download(download_job(kOtherDeckUuid));
  EXPECT_EQ(failure_of(missing), "remote deck was not found");
  api_.overrides["GET /api/v1/decks/" + std::string(kDeckUuid) + "/download?kind=shared"] =
      http_answer(500, std::string(100'000, 'e'));
  auto server = download(download_job(kDeckUuid, false));
  // The error carries the server's text in full, all 100'000 characters; this job does not shorten
  // it.
  EXPECT_EQ(failure_of(server), "sync server error: " + std::string(100'000, 'e'));
  // The temporary folder does not exist at all, so it is created only once an answer has been
  // accepted.
  EXPECT_FALSE(fs::exists(temp_folder()));
}

TEST_F(SyncDownloadJobTest, SharedDownloadMayNotInstallAReviewDatabase) {
  write_deck(decks(), "verbs", std::string(kOtherDeckUuid), "local");
  publish_deck();
  const std::string bundle = *api_.bundles.at(kDeckUuid).study_history;
  // The header denies the review database that the bundle really holds. The job must judge by the
  // contents, because the header and the hash fit each other and raise no objection.
  serve_download(bundle, good_headers(bundle, "false"), "shared");
  const auto before = folder_contents(decks());
  auto outcome = download(download_job(kDeckUuid, false));
  EXPECT_EQ(failure_of(outcome),
            "the downloaded shared deck bundle holds a review database, which only the owner's study-history "
            "download may restore");
  // The refusal comes before the installation, so the deck that is already there stays as it was.
  EXPECT_EQ(folder_contents(decks()), before);
}

TEST_F(SyncDownloadJobTest, AFailedStateWriteAfterTheRestoreIsAWarning) {
  publish_deck();
  // The settings have a file system of their own here, so the failure strikes the state write
  // while the deck is restored normally. It is set after publish_deck(), so the upload does not
  // use up the first rename.
  FailingFileSystem settings_files;
  settings_files.fail_at(FsCall::Rename, 1,
                         IoError{IoErrorKind::StorageFull, "No space left on device (os error 28)"});
  settings_fs_ = &settings_files;
  auto outcome = download(download_job());
  ASSERT_TRUE(outcome) << failure_of(outcome);
  EXPECT_EQ(outcome->deck_path, decks() / "verbs.brelin-deck");
  EXPECT_TRUE(fs::exists(outcome->deck_path));
  // The outcome holds either the stored state or the error text. The download still counts as a
  // success, since the deck is already in place.
  EXPECT_EQ(outcome->sync_state, std::nullopt);
  ASSERT_TRUE(outcome->sync_state_error);
  EXPECT_TRUE(outcome->sync_state_error->starts_with("Could not write " + settings_path().string()))
      << *outcome->sync_state_error;
}

TEST_F(SyncDownloadJobTest, AWriteFailureOfTheBundleLeavesNothingBehind) {
  publish_deck();
  // The upload in publish_deck() may already have written through files_, so the failing call is
  // given relative to the count so far: the next write, the first one of the download.
  files_.fail_at(FsCall::WriteSome, files_.count(FsCall::WriteSome) + 1,
                 IoError{IoErrorKind::StorageFull, "No space left on device (os error 28)"});
  auto outcome = download(download_job());
  // The temporary name goes on after this prefix with a part the test does not fix, so only the
  // start is compared.
  EXPECT_TRUE(failure_of(outcome).starts_with("could not write downloaded sync bundle " +
                                              (temp_folder() / ".download.zip.").string()))
      << failure_of(outcome);
  // The partly written bundle is removed again, although the failure came in the middle of writing
  // it.
  EXPECT_TRUE(folder_contents(temp_folder()).empty());
  EXPECT_FALSE(fs::exists(decks() / "verbs.brelin-deck"));
}

}  // namespace
}  // namespace brelin::test
