// A temporary program folder for tests of the wired main frame: the executable's place, a fixed environment
// and an in-memory credential store, so a start reads and writes only inside the folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "frame/app_init.h"
#include "platform/locale.h"
#include "platform/program_location.h"
#include "settings/credential_store.h"
#include "test_support/failing_file_system.h"
#include "test_support/scripted_ui_port.h"
#include "test_support/temp_dir.h"

namespace brelin::test {

// The store the program asks, passing every call to `held`; while `refuse_asks` is set a call fails the test.
class WatchedCredentialStore final : public CredentialStore {
 public:
  explicit WatchedCredentialStore(CredentialStore& held) : held_(held) {}

  std::atomic<bool> refuse_asks = false;

  Result<std::optional<SecretText>, CredentialStoreError> read_token(
      const CredentialKey& key) const override {
    watch("read");
    return held_.read_token(key);
  }
  Result<void, CredentialStoreError> store_token(const CredentialKey& key, const SecretText& token) override {
    watch("store");
    return held_.store_token(key, token);
  }
  Result<void, CredentialStoreError> remove_token(const CredentialKey& key) override {
    watch("remove");
    return held_.remove_token(key);
  }

 private:
  void watch(const char* call) const {
    if (refuse_asks) ADD_FAILURE() << "the credential store was asked to " << call;
  }

  CredentialStore& held_;
};

class ProgramFolder {
 public:
  ProgramFolder() {
    app_.program = &location_;
    app_.fs = &fs_;
  }

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }

  void write(std::string_view relative, std::string_view text) const { folder_.write(relative, text); }

  std::string read(std::string_view relative) const {
    std::ifstream in(folder_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A start as the program makes it, with `ui` answering the start-up questions.
  std::optional<FrameContextRef> start(UiPort& ui) {
    StartupServices services;
    services.app = app_;
    services.credentials = &watched_credentials_;
    services.environment = &environment_;
    services.startup_ui = &ui;
    return run_app_init(services);
  }

  // A start with `deck_text` as the default deck and no start-up question answered.
  std::optional<FrameContextRef> start_with_deck(std::string_view deck_text) {
    write("decks/deck.brelin-deck", deck_text);
    ScriptedUiPort startup;
    return start(startup);
  }

  const AppServices& app() const { return app_; }
  CredentialStore& credentials() { return credentials_; }
  // The store as the program asks it.
  WatchedCredentialStore& watched_credentials() { return watched_credentials_; }
  // Every file call of the program goes through it; a test arms one failure.
  FailingFileSystem& failing_fs() { return fs_; }

 private:
  TempDir folder_;
  FixedProgramLocation location_{folder_ / "brelin"};
  FixedEnvironment environment_{};
  InMemoryCredentialStore credentials_{};
  WatchedCredentialStore watched_credentials_{credentials_};
  FailingFileSystem fs_{};
  AppServices app_{};
};

// Destroys a wired frame at the end of a test and lets wx finish the deletion.
inline void destroy_frame(const FrameContextRef& context) {
  if (wxFrame* frame = context->frame.frame.get()) frame->Destroy();
  wxTheApp->ProcessIdle();
}

}  // namespace brelin::test
