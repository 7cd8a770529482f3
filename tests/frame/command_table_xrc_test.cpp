// The command table against the main window's embedded XRC: a row's XRC name is what frame/ binds the row's
// flow and label to, so a misspelt or removed item would leave a command silently unreachable.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "commands/command_table.h"
#include "ui/main_window_xrc.h"
#include "ui/xrc_document.h"
#include "ui/xrc_texts.h"

namespace brelin {
namespace {

std::multiset<std::string> xrc_menu_item_names() {
  std::multiset<std::string> names;
  for (const test::XrcObject& object : test::named_objects_in_document(xrc_texts::main_window)) {
    if (object.class_name == "wxMenuItem") names.insert(object.name);
  }
  return names;
}

TEST(CommandTableXrc, EveryNamedRowIsAMenuItemOfTheLoadedMainWindow) {
  const std::multiset<std::string> items = xrc_menu_item_names();
  ASSERT_FALSE(items.empty());
  MainWindowXrc window = load_xrc_main_window(nullptr, true, menu_item_names());
  ASSERT_NE(window.menu_bar, nullptr);

  std::set<std::string> named_by_rows;
  for (const CommandRow& row : command_table()) {
    if (row.xrc_name.empty()) continue;
    const std::string name(row.xrc_name);
    EXPECT_TRUE(named_by_rows.insert(name).second) << name << " is named by two rows";
    EXPECT_TRUE(items.contains(name)) << name << " is no menu item of the XRC";
    EXPECT_NE(window.menu_bar->FindItem(wxXmlResource::GetXRCID(name.c_str())), nullptr)
        << name << " is missing from the loaded menu bar";
  }
  EXPECT_FALSE(named_by_rows.empty());

  // The other way round: an item named by no row would be loaded and shown but never bound.
  std::multiset<std::string> bound(named_by_rows.begin(), named_by_rows.end());
  bound.insert(kRecentDeckItemNames.begin(), kRecentDeckItemNames.end());
  EXPECT_EQ(bound, items);

  window = MainWindowXrc();
  wxTheApp->ProcessIdle();
}

}  // namespace
}  // namespace brelin
