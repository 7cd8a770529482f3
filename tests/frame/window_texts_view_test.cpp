// The window's own texts drawn on the real frame: the recent-decks entry of the File menu and its rebuild,
// and the language switch of the control labels.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "commands/window_texts.h"
#include "frame/frame_fixture.h"
#include "settings/translations.h"

namespace brelin::test {
namespace {

// The File menu's entries between Open Deck and the first export item, as labels ("[sub] ..." for a submenu).
std::vector<std::string> recent_entry(const MainFrame& frame) {
  wxMenu* file = frame.frame.get()->GetMenuBar()->GetMenu(0);
  std::vector<std::string> entry;
  // Position 0 is Open Deck itself, so the scan starts at 1 and stops at the export item. With no
  // recent decks the export item already sits at position 1 and the result is empty.
  for (std::size_t position = 1; position < file->GetMenuItemCount(); ++position) {
    wxMenuItem* item = file->FindItemByPosition(position);
    if (item->GetId() == XRCID("menu_export_deck_bundle")) break;
    // GetItemLabel keeps the mnemonic mark, which is why the tests expect "&Recent Decks" and not
    // "Recent Decks".
    std::string label = item->GetItemLabel().utf8_string();
    if (item->IsSubMenu())
      label = "[sub] " + label + " (" + std::to_string(item->GetSubMenu()->GetMenuItemCount()) + ")";
    entry.push_back(label);
  }
  return entry;
}

// Fixes the login state to logged out, so two results differ in language and deck list alone.
MainWindowTexts texts_with_recent(Language language, std::vector<std::filesystem::path> recent) {
  return build_main_window_texts(language, recent, false);
}

TEST(RecentDeckMenuTest, RedrawsLeaveOneEntryAndNeverListTheOpenDeck) {
  ProgramFolder folder;
  const auto open = folder / "decks/deck.brelin-deck";
  // The open deck is written as a recent deck too. Of the two recent_deck lines only
  // /x/one.brelin-deck may reach the menu, and a single deck shows as a plain entry with its path
  // instead of a submenu.
  folder.write("brelin.ini", "[state]\nlast_open_deck = " + open.string() +
                                 "\nrecent_deck = " + open.string() + "\nrecent_deck = /x/one.brelin-deck\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const FrameContextRef& context = *started;
  EXPECT_EQ(recent_entry(context->frame), std::vector<std::string>{"/x/one.brelin-deck"});

  const auto two = texts_with_recent(Language::English, {"/x/one.brelin-deck", "/x/two.brelin-deck"});
  // Drawn twice with the same texts: a redraw that added its entry without taking out the old one
  // would leave two here.
  context->screen.draw_window_texts(two);
  context->screen.draw_window_texts(two);
  EXPECT_EQ(recent_entry(context->frame), std::vector<std::string>{"[sub] &Recent Decks (2)"});
  // A new language relabels the numbered entry though its decks stay.
  context->screen.draw_window_texts(
      texts_with_recent(Language::Spanish, {"/x/one.brelin-deck", "/x/two.brelin-deck"}));
  EXPECT_EQ(
      recent_entry(context->frame),
      std::vector<std::string>{"[sub] " + translate_message(Language::Spanish, "&Recent Decks") + " (2)"});

  // An empty list must take the entry out altogether, not leave an empty submenu behind.
  context->screen.draw_window_texts(texts_with_recent(Language::Spanish, {}));
  EXPECT_TRUE(recent_entry(context->frame).empty());
  destroy_frame(context);
}

TEST(WindowTextsViewTest, SwitchingTheLanguageRelabelsAndKeepsTheSelectedFilter) {
  ProgramFolder folder;
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const MainFrame& frame = (*started)->frame;
  wxChoice* choice = frame.choice_ready_card_filter.get();
  // An index other than 0 is chosen so that a relabelling which fell back to the first filter, or
  // to none, would show.
  choice->SetSelection(5);
  (*started)->screen.draw_window_texts(main_window_texts(Language::Spanish, nullptr, {}));
  EXPECT_EQ(choice->GetSelection(), 5);
  EXPECT_EQ(frame.button_start_exam.get()->GetLabel().utf8_string(), "Iniciar e&xamen");
  (*started)->screen.draw_window_texts(main_window_texts(Language::English, nullptr, {}));
  EXPECT_EQ(frame.button_start_exam.get()->GetLabel().utf8_string(), "Start E&xam");
  EXPECT_EQ(frame.frame.get()->GetMenuBar()->GetMenuLabel(3).utf8_string(), "St&udy");
  EXPECT_EQ(choice->GetString(0).utf8_string(), "All cards");
  destroy_frame(*started);
}

}  // namespace
}  // namespace brelin::test
