/*
 * Prepares the disk and server side of a sync job test. A test writes a deck with its review
 * database and audio file, then fills a job from the shared fixture members or runs an upload at
 * once against the fake server. Upload and download jobs carry the same owner and token. The deck
 * writer and the upload job both take the database path from `review_db_of`, which keeps them in
 * step.
 */
#include "sync/sync_job_fixtures.h"

#include "engine/review_store.h"

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin::test {

namespace fs = std::filesystem;

// Only the first card takes `prompt`, so decks written with different prompts differ in their
// bytes while the title and the second card stay the same.
std::string deck_text(const std::optional<std::string>& uuid, const std::string& prompt) {
  std::string header = "deck_version=2\ntitle=Verbs\n";
  if (uuid) header += "deck_uuid=" + *uuid + "\n";
  return header + ":::\n" + prompt + "\n---\nhello\n=1=\nadios\n---\nbye\n=2=\n";
}

// The server's handler uses `api_`, which the class declares before `server_`: it is built before
// the handler can run and destroyed after the server. Swapping the two members would break that.
SyncJobTest::SyncJobTest()
    : server_([this](const ReceivedRequest& request) { return api_.answer(request); }) {
  fs::create_directories(decks());
}

fs::path SyncJobTest::review_db_of(const fs::path& deck) const {
  // `stem` drops only the last extension: verbs.brelin-deck gives verbs.reviews.sqlite3 in the
  // same folder.
  return deck.parent_path() / (deck.stem().string() + ".reviews.sqlite3");
}

fs::path SyncJobTest::write_deck(const fs::path& folder, const std::string& name,
                                 const std::optional<std::string>& uuid, const std::string& prompt) {
  fs::create_directories(folder / name);
  const fs::path deck = folder / (name + ".brelin-deck");
  write_file_bytes(deck, deck_text(uuid, prompt));
  write_file_bytes(folder / name / "1.prompt.opus", "opus bytes of " + name);
  auto store = open_review_store(review_db_of(deck));
  EXPECT_TRUE(store);
  EXPECT_TRUE(
      record_review(*store, "card:1", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1'700'000'000));
  return deck;
}

SyncUploadJob SyncJobTest::upload_job(const fs::path& deck, const std::string& uuid) {
  return SyncUploadJob{.settings = settings(),
                       .sync_server_url = server_url(),
                       .temp_folder = temp_folder(),
                       .deck_path = deck,
                       .review_db_path = review_db_of(deck),
                       .deck_uuid = uuid,
                       .owner_identity = kOwner,
                       .bearer_token = SecretText(kToken),
                       .device_name = kDeviceName,
                       .expected_revision = UploadExpectedRevision::last_seen(),
                       .include_study_history = true,
                       .visibility = DeckVisibility::Unlisted,
                       .language = Language::English,
                       .services = {executor_, files_}};
}

SyncDownloadJob SyncJobTest::download_job(const std::string& uuid, bool owner_study_history) {
  // `open.brelin-deck` is only a path here; a test that needs that deck on disk must write it. The
  // fixed `now` keeps results independent of the clock.
  return SyncDownloadJob{.settings = settings(),
                         .sync_server_url = server_url(),
                         .temp_folder = temp_folder(),
                         .deck_uuid = uuid,
                         .current_deck_path = decks() / "open.brelin-deck",
                         .recent_deck_paths = {},
                         .decks_folder = decks(),
                         .backups_folder = backups(),
                         .bearer_token = SecretText(kToken),
                         .owner_identity = kOwner,
                         .current_deck_uuid = std::nullopt,
                         .now = 1'700'000'000,
                         .owner_study_history = owner_study_history,
                         .language = Language::English,
                         .services = {executor_, files_}};
}

SyncUploadOutcome SyncJobTest::upload(const fs::path& deck) {
  auto outcome = run_sync_upload(upload_job(deck), recording_sink());
  // A non-fatal check, since gtest's ASSERT macros need a void function: after a failure the
  // caller goes on with a default outcome.
  EXPECT_TRUE(outcome) << failure_of(outcome);
  return outcome ? std::move(*outcome) : SyncUploadOutcome{};
}

}  // namespace brelin::test
