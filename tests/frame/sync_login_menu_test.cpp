// The Sync menu's login items follow the login stored in brelin.ini each time a menu opens.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "frame/frame_fixture.h"
#include "settings/app_config.h"

namespace brelin::test {
namespace {

struct LoginItems {
  std::string label;
  bool invalidate_enabled = false;
  bool invalidate_all_enabled = false;

  friend bool operator==(const LoginItems&, const LoginItems&) = default;
};

LoginItems login_items_after_menu_open(const MainFrame& frame) {
  wxMenuEvent open(wxEVT_MENU_OPEN);
  open.SetEventObject(frame.frame.get());
  frame.frame.get()->GetEventHandler()->ProcessEvent(open);
  return {frame.menu_item("menu_sync_auth").item()->GetItemLabel().utf8_string(),
          frame.menu_item("menu_sync_invalidate_token").item()->IsEnabled(),
          frame.menu_item("menu_sync_invalidate_all_tokens").item()->IsEnabled()};
}

TEST(SyncLoginMenuTest, MenuOpenRelabelsFromTheStoredLogin) {
  ProgramFolder folder;
  folder.write("brelin.ini", "[sync]\nsync_server_url=http://127.0.0.1:9/\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const MainFrame& frame = (*started)->frame;
  EXPECT_EQ(login_items_after_menu_open(frame), (LoginItems{"&Log In...", false, false}));

  ASSERT_TRUE(save_sync_login((*started)->settings, "http://127.0.0.1:9/", "@me@example.org",
                              SecretText("token-1"), Language::English));
  EXPECT_EQ(login_items_after_menu_open(frame), (LoginItems{"Log &Out", true, true}));

  folder.write("brelin.ini", "[sync]\nsync_server_url=off\n");  // a login without a server does not count
  EXPECT_EQ(login_items_after_menu_open(frame), (LoginItems{"&Log In...", false, false}));
  destroy_frame(*started);
}

}  // namespace
}  // namespace brelin::test
