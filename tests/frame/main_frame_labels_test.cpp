// The main window's labels: the recent-decks entry of the File menu in its three forms, its rebuild, and the
// language switch of the control labels.
#include "frame/main_frame_labels.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "frame/frame_fixture.h"

namespace brelin::test {
namespace {

// Checks the recent-decks labels first as plain values and then as they appear in a started
// frame's File menu, which is read back as a list of strings. The menu tests rewrite the settings
// file and rebuild the menu, so the list follows the file and not what was read at the start. The
// last test switches the language twice on one frame.
TEST(RecentDeckLabelsTest, FormsFollowTheNumberOfPaths) {
  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(recent_deck_menu_labels(Paths{}), RecentDeckLabels{NoRecentDecks{}});
  // A single ampersand in a menu label marks the access key, so one that belongs to a path is
  // doubled.
  EXPECT_EQ(recent_deck_menu_labels(Paths{"/d/A&B.brelin-deck"}),
            RecentDeckLabels{SingleRecentDeck{"/d/A&&B.brelin-deck"}});
  Paths nine;
  for (int i = 1; i <= 9; ++i) nine.push_back("/d/" + std::to_string(i) + ".brelin-deck");
  // std::get throws if the labels came in another form, so this also checks that nine paths give
  // the numbered one.
  const auto numbered = std::get<NumberedRecentDecks>(recent_deck_menu_labels(nine));
  EXPECT_EQ(numbered.labels[0], "1. /d/1.brelin-deck");
  EXPECT_EQ(numbered.labels[7], "8. /d/8.brelin-deck");
  const auto two = std::get<NumberedRecentDecks>(recent_deck_menu_labels(Paths{"/a", "/b&c"}));
  EXPECT_EQ(two.labels[1], "2. /b&&c");
  // Places beyond the given paths stay empty.
  EXPECT_FALSE(two.labels[2]);
}

// The File menu's entries between Open Deck and the first export item, as labels ("[sub] ..." for a submenu).
std::vector<std::string> recent_entry(const MainFrame& frame) {
  wxMenu* file = frame.frame.get()->GetMenuBar()->GetMenu(0);
  std::vector<std::string> entry;
  // Position 0 is Open Deck, so the walk starts after it. With no recent decks the export item
  // comes next and the list stays empty.
  for (std::size_t position = 1; position < file->GetMenuItemCount(); ++position) {
    wxMenuItem* item = file->FindItemByPosition(position);
    if (item->GetId() == XRCID("menu_export_deck_bundle")) break;
    // The item label keeps its ampersands, so the expected texts contain them.
    std::string label = item->GetItemLabel().utf8_string();
    if (item->IsSubMenu())
      label = "[sub] " + label + " (" + std::to_string(item->GetSubMenu()->GetMenuItemCount()) + ")";
    entry.push_back(label);
  }
  return entry;
}

TEST(RecentDeckMenuTest, RebuildsLeaveOneEntryAndNeverListTheOpenDeck) {
  ProgramFolder folder;
  const auto open = folder / "decks/deck.brelin-deck";
  folder.write("brelin.ini", "[state]\nlast_open_deck = " + open.string() +
                                 "\nrecent_deck = " + open.string() + "\nrecent_deck = /x/one.brelin-deck\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const MainFrame& frame = (*started)->frame;
  // The file lists two decks, but one of them is open, which leaves one entry and so no submenu.
  EXPECT_EQ(recent_entry(frame), std::vector<std::string>{"/x/one.brelin-deck"});

  folder.write("brelin.ini", "[state]\nlast_open_deck = " + open.string() +
                                 "\nrecent_deck = " + open.string() +
                                 "\nrecent_deck = /x/one.brelin-deck\nrecent_deck = /x/two.brelin-deck\n");
  build_recent_decks_menu(frame, Language::English, open, *folder.app().program);
  // The same rebuild runs twice on purpose: if the old entry were not removed first, the list
  // would hold two submenus.
  build_recent_decks_menu(frame, Language::English, open, *folder.app().program);
  EXPECT_EQ(recent_entry(frame), std::vector<std::string>{"[sub] &Recent Decks (2)"});

  folder.write("brelin.ini", "[state]\nlast_open_deck = " + open.string() + "\n");
  build_recent_decks_menu(frame, Language::English, open, *folder.app().program);
  // Only the open deck is left, so the rebuild has to take the entry away altogether.
  EXPECT_TRUE(recent_entry(frame).empty());
  destroy_frame(*started);
}

TEST(MainFrameLabelsTest, SwitchingTheLanguageRelabelsAndKeepsTheSelectedFilter) {
  ProgramFolder folder;
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const MainFrame& frame = (*started)->frame;
  wxChoice* choice = frame.choice_ready_card_filter.get();
  // A selection other than the first shows that relabelling restores it; refilling a choice would
  // otherwise lose it.
  choice->SetSelection(5);
  apply_main_frame_labels(frame, Language::Spanish, std::span<const std::filesystem::path>{});
  EXPECT_EQ(choice->GetSelection(), 5);
  EXPECT_EQ(frame.button_start_exam.get()->GetLabel().utf8_string(), "Iniciar e&xamen");
  // Switching back shows that labels are set anew from the language each time.
  apply_main_frame_labels(frame, Language::English, std::span<const std::filesystem::path>{});
  EXPECT_EQ(frame.button_start_exam.get()->GetLabel().utf8_string(), "Start E&xam");
  EXPECT_EQ(frame.frame.get()->GetMenuBar()->GetMenuLabel(3).utf8_string(), "St&udy");
  EXPECT_EQ(choice->GetString(0).utf8_string(), "All cards");
  destroy_frame(*started);
}

}  // namespace
}  // namespace brelin::test
