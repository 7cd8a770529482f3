// A program folder (decks, sync-temp, backups, brelin.ini) beside the fake sync server, for the upload and
// download job tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/credential_store.h"
#include "sync/fake_sync_api.h"
#include "sync/sync_download_job.h"
#include "sync/sync_upload_job.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

namespace brelin::test {

inline constexpr char kDeckUuid[] = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";
inline constexpr char kOtherDeckUuid[] = "1f4d3b66-0a8e-4d2f-9a9b-3c7e6f5d4c3b";
inline constexpr char kOwner[] = "acct:me@example.org";
inline constexpr char kToken[] = "token-1";
inline constexpr char kDeviceName[] = "Laptop";

// A deck file's text with the given UUID in its header (none: a deck without a UUID).
std::string deck_text(const std::optional<std::string>& uuid, const std::string& prompt = "hola");

class SyncJobTest : public ::testing::Test {
 protected:
  SyncJobTest();

  std::filesystem::path program() const { return program_.path(); }
  std::filesystem::path decks() const { return program() / "decks"; }
  std::filesystem::path temp_folder() const { return program() / "sync-temp"; }
  std::filesystem::path backups() const { return program() / "backups"; }
  std::filesystem::path settings_path() const { return program() / "brelin.ini"; }
  SettingsStorage settings() { return SettingsStorage(settings_path(), credentials_, *settings_fs_); }
  std::string server_url() const { return server_.url() + "/"; }

  // Writes "{folder}/{name}.brelin-deck" with two cards, one answer in its review database and one audio
  // file in its sidecar folder; gives the deck path.
  std::filesystem::path write_deck(const std::filesystem::path& folder, const std::string& name,
                                   const std::optional<std::string>& uuid,
                                   const std::string& prompt = "hola");
  std::filesystem::path review_db_of(const std::filesystem::path& deck) const;

  SyncUploadJob upload_job(const std::filesystem::path& deck, const std::string& uuid = kDeckUuid);
  SyncDownloadJob download_job(const std::string& uuid = kDeckUuid, bool owner_study_history = true);

  // Uploads the deck through the job and gives its outcome (failing the test on a failure).
  SyncUploadOutcome upload(const std::filesystem::path& deck);

  SyncProgressSink recording_sink() {
    return [this](SyncProgress progress) { progress_.push_back(progress); };
  }
  std::vector<SyncProgress> progress_;

  TempDir program_;
  InMemoryCredentialStore credentials_;
  FakeSyncApi api_;
  FakeSyncServer server_;
  SyncRequestExecutor executor_{SyncTrustAnchors{}};
  FailingFileSystem files_;                          // the jobs' bundle and deck files
  FileSystem* settings_fs_ = &system_file_system();  // the settings file's
};

template <class T>
std::string failure_of(const Result<T, std::string>& result) {
  return result ? std::string("(succeeded)") : result.error();
}

}  // namespace brelin::test
