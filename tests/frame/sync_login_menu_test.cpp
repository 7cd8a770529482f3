// The Sync menu's login items show the login the start found (the token looked up once in the credential
// store) and a menu opening asks neither brelin.ini nor the store.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <functional>

#include "frame/frame_fixture.h"
#include "settings/app_config.h"

namespace brelin::test {
namespace {

constexpr char kServer[] = "http://127.0.0.1:9/";

// The three things a menu opening can change, compared as one value so that a single check covers
// them and the expected states can be written as rows.
struct LoginItems {
  std::string label;
  bool invalidate_enabled = false;
  bool invalidate_all_enabled = false;

  friend bool operator==(const LoginItems&, const LoginItems&) = default;
};

// ProcessEvent runs the handler before it returns, so the items read next are already up to date.
LoginItems login_items_after_menu_open(const MainFrame& frame) {
  wxMenuEvent open(wxEVT_MENU_OPEN);
  open.SetEventObject(frame.frame.get());
  frame.frame.get()->GetEventHandler()->ProcessEvent(open);
  return {frame.menu_item("menu_sync_auth").item()->GetItemLabel().utf8_string(),
          frame.menu_item("menu_sync_invalidate_token").item()->IsEnabled(),
          frame.menu_item("menu_sync_invalidate_all_tokens").item()->IsEnabled()};
}

TEST(SyncLoginMenuTest, AMenuOpeningShowsTheStartsLoginAskingNoFileAndNoStore) {
  const LoginItems logged_in{"Log &Out", true, true};
  const LoginItems logged_out{"&Log In...", false, false};
  const std::string server_line = std::string("sync_server_url=") + kServer + "\n";
  const struct {
    const char* name;
    std::function<void(ProgramFolder&)> set_up;
    LoginItems shown;
  } cases[] = {
      {"stored login",
       [](ProgramFolder& folder) {
         // The only case that goes through the program's own saving, which gives the store its
         // token; the other cases write brelin.ini alone and leave the store empty.
         ASSERT_TRUE(save_sync_login(SettingsStorage(folder / "brelin.ini", folder.credentials()), kServer,
                                     "@me@example.org", SecretText("token-1"), Language::English));
       },
       logged_in},
      {"server only", [&](ProgramFolder& folder) { folder.write("brelin.ini", "[sync]\n" + server_line); },
       logged_out},
      {"identity without a token in the store",
       [&](ProgramFolder& folder) {
         // An identity in the file is not enough: without its token the items must show the
         // logged-out state.
         folder.write("brelin.ini", "[sync]\n" + server_line + "sync_owner_identity=@me@example.org\n");
       },
       logged_out},
      {"login without a server",
       [](ProgramFolder& folder) {
         folder.write("brelin.ini", "[sync]\nsync_server_url=off\nsync_owner_identity=@me@example.org\n");
       },
       logged_out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    c.set_up(folder);
    ScriptedUiPort ui;
    auto started = folder.start(ui);
    ASSERT_TRUE(started);
    // Set only after the start, which has to read the settings and look up the token. From here
    // on, a file call fails the test and the store refuses to be asked.
    folder.watched_credentials().refuse_asks = true;
    folder.failing_fs().before_every_call([] { ADD_FAILURE() << "a file was asked for"; });
    // The second opening shows that the first neither changed the items nor left a lookup for
    // later.
    for (int opening = 0; opening < 2; ++opening)
      EXPECT_EQ(login_items_after_menu_open((*started)->frame), c.shown);
    // Both traps are lifted before the frame is destroyed, so file calls made while it closes do
    // not count as failures.
    folder.failing_fs().before_every_call(nullptr);
    folder.watched_credentials().refuse_asks = false;
    destroy_frame(*started);
  }
}

}  // namespace
}  // namespace brelin::test
