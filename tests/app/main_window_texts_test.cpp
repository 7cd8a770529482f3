// The main window's own texts as a value: the recent-decks entry in its three forms, the labels the
// language decides and the login item.
#include "app/main_window_texts.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/menu_commands.h"

namespace brelin::test {
namespace {

// These tests build the window's texts as plain values and compare them, so no window is opened.
// Recent paths become one of three variant forms, and the full set of texts is built from a
// language and a login flag, with the menu items checked against the command table. Expected
// strings keep their ampersands: a single one marks an access key, while one inside a path is
// doubled so that it shows as a character.
TEST(RecentDeckLabelsTest, FormsFollowTheNumberOfPaths) {
  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(recent_deck_menu_labels(Paths{}), RecentDeckLabels{NoRecentDecks{}});
  // A lone path carries no number, unlike the paths of a longer list.
  EXPECT_EQ(recent_deck_menu_labels(Paths{"/d/A&B.brelin-deck"}),
            RecentDeckLabels{SingleRecentDeck{"/d/A&&B.brelin-deck"}});
  Paths nine;
  for (int i = 1; i <= 9; ++i) nine.push_back("/d/" + std::to_string(i) + ".brelin-deck");
  // std::get throws if the labels hold another form, so this line also checks that nine paths give
  // the numbered one.
  const auto numbered = std::get<NumberedRecentDecks>(recent_deck_menu_labels(nine));
  EXPECT_EQ(numbered.labels[0], "1. /d/1.brelin-deck");
  EXPECT_EQ(numbered.labels[7], "8. /d/8.brelin-deck");
  const auto two = std::get<NumberedRecentDecks>(recent_deck_menu_labels(Paths{"/a", "/b&c"}));
  EXPECT_EQ(two.labels[1], "2. /b&&c");
  // Slots past the given paths exist but stay empty: two paths fill slots 0 and 1.
  EXPECT_FALSE(two.labels[2]);
}

TEST(MainWindowTextsTest, TheLanguageDecidesEveryLabel) {
  const MainWindowTexts english = build_main_window_texts(Language::English, {}, false);
  EXPECT_EQ(english.labels.title, "Brelin Review");
  EXPECT_EQ(english.labels.menu_titles[3], "St&udy");
  EXPECT_EQ(english.labels.recent_decks_submenu, "&Recent Decks");
  EXPECT_EQ(english.labels.controls.edit_card, "&Edit Selected");
  EXPECT_EQ(english.labels.controls.grades[3], "4. Easy");
  // The size is asserted, not just expected, so a wrong count ends the test before the first
  // element is read.
  ASSERT_EQ(english.labels.controls.filter_choice.size(), 15U);
  EXPECT_EQ(english.labels.controls.filter_choice[0], "All cards");

  const MainWindowTexts spanish = build_main_window_texts(Language::Spanish, {}, false);
  EXPECT_EQ(spanish.labels.controls.start_exam, "Iniciar e&xamen");
  // One differing label is enough to pass here; the line above pins an actual Spanish text.
  EXPECT_NE(spanish.labels, english.labels);
  EXPECT_EQ(spanish.recent_decks, english.recent_decks);
}

// Every labelled command has its item label, in table order, and the two submenus follow.
TEST(MainWindowTextsTest, TheMenuItemsAreTheCommandTablesLabelsAndTheSubmenus) {
  using Item = std::pair<std::string_view, std::string>;
  std::vector<Item> expected;
  for (const CommandRow& row : command_table()) {
    // Rows without a label are left out of the expected items.
    if (!row.label.empty()) expected.emplace_back(row.xrc_name, std::string(row.label));
  }
  expected.emplace_back("menu_recent_decks", "&Recent Decks");
  expected.emplace_back("menu_sync", "&Sync");
  // Vector equality also compares order, so the submenus must come after the table's items.
  EXPECT_EQ(build_main_window_texts(Language::English, {}, false).labels.menu_items, expected);
}

// Only the third argument differs between the two builds, so it alone decides the item's text and
// flag.
TEST(MainWindowTextsTest, TheLoginItemFollowsTheStoredLogin) {
  EXPECT_EQ(build_main_window_texts(Language::English, {}, false).login,
            (SyncLoginItem{"&Log In...", false}));
  EXPECT_EQ(build_main_window_texts(Language::English, {}, true).login, (SyncLoginItem{"Log &Out", true}));
}

}  // namespace
}  // namespace brelin::test
