// Fixtures of the Sync menu flow tests: an opened deck in a program folder, the loopback fake sync server
// and brelin.ini naming it, with the scripted UiPort and the recording ScreenPort.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/flow_fixtures.h"
#include "commands/menu_dispatch.h"
#include "settings/credential_store.h"
#include "settings/deck_sync_state.h"
#include "sync/fake_sync_api.h"
#include "sync/fake_sync_server.h"

namespace brelin::test {

inline constexpr char kSyncOwner[] = "@me@example.org";
inline constexpr char kSyncToken[] = "token-1";

class SyncFlowTest : public FlowTest {
 protected:
  SyncFlowTest() { open_cell(3); }

  std::filesystem::path program_dir() const { return dir_ / "program"; }
  std::filesystem::path settings_path() const { return program_dir() / "brelin.ini"; }
  std::string server_url() const { return server_.url() + "/"; }

  void write_settings(const std::string& text) { write_file_in_new_folders(settings_path(), text); }
  void configure_server() { write_settings("[sync]\nsync_server_url=" + server_url() + "\n"); }
  void log_in(const std::string& token = kSyncToken) {
    configure_server();
    ASSERT_TRUE(save_sync_login(settings_, server_url(), kSyncOwner, SecretText(token), Language::English));
  }
  // brelin.ini remembers `uuid` as a deck of this login at revision r1 on the fake server.
  void remember_deck_state(const std::string& uuid) {
    auto state = new_deck_sync_state(uuid, server_url(), std::string(kSyncOwner), std::string("r1"),
                                     std::nullopt, std::nullopt);
    ASSERT_TRUE(state);
    ASSERT_TRUE(store_sync_deck_state(settings_, *state, Language::English));
  }
  AppConfig stored() {
    auto config = load_settings(settings_);
    EXPECT_TRUE(config);
    return config ? std::move(*config) : default_app_config();
  }

  void run(MenuCommandKind kind) { frame_menu(cell_, ui_, screen_, settings_, {kind}); }

  std::string open_deck_uuid() const { return get_deck_uuid(cell_->borrow()->deck_metadata).value_or(""); }

  // The titles of the message boxes, in order.
  std::vector<std::string> box_titles() const {
    std::vector<std::string> titles;
    for (const UiCall& call : ui_.calls())
      if (call.kind == UiCallKind::Message) titles.push_back(call.title);
    return titles;
  }
  const UiCall& last_call() const { return ui_.calls().back(); }
  std::size_t requests_to(const std::string& target) const {
    std::size_t count = 0;
    for (const ReceivedRequest& request : server_.requests()) count += request.target == target;
    return count;
  }

  // A deck status object of the fake server's lists.
  static std::string deck_json(const std::string& uuid, const std::string& revision = "r1",
                               const std::string& owner = kSyncOwner,
                               const std::string& visibility = "public") {
    return R"({"deck_uuid":")" + uuid + R"(","revision":")" + revision + R"(","visibility":")" + visibility +
           R"(","owner_identity":")" + owner + R"(","content_bundle_hash":"sha256:aa","title":"Verbs"})";
  }

  FakeSyncApi api_;
  std::function<void(const ReceivedRequest&)> on_request_;
  FakeSyncServer server_{[this](const ReceivedRequest& request) {
    // Every request of the Sync menu runs behind a wait or a progress dialog, never on the window's thread.
    EXPECT_TRUE(ui_.behind_a_dialog()) << request.method << " " << request.target;
    if (on_request_) on_request_(request);
    return api_.answer(request);
  }};
  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{settings_path(), credentials_};
};

}  // namespace brelin::test
