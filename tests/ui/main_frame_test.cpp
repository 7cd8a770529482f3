/*
 * The main window is checked in three stages: the embedded XRC text, the windows and menu items
 * the loader finds in it, and the MainFrame record that build_main_frame makes from them. One
 * macro list of windows is expanded in several ways, so that names, classes and loaded pointers
 * come out in the same order and can be compared by index. The fixture loads a hidden frame for
 * each of its tests and destroys it afterwards. The death tests feed altered copies of the text to
 * the same loader and match the message it ends with.
 */
#include "ui/main_frame.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>

#include "ui/main_window_xrc.h"
#include "ui/xrc_document.h"
#include "ui/xrc_resource.h"
#include "ui/xrc_texts.h"

namespace brelin {
namespace {

using test::named_objects_in_document;
using test::XrcObject;

// The class is kept twice: as text to compare with the document, and as wx class information to
// check the type of the loaded window.
struct ExpectedWindow {
  std::string name;
  std::string class_name;
  wxClassInfo* class_info;
};

// A pair such as (wxPanel, panel_root) becomes ExpectedWindow{"panel_root", "wxPanel",
// wxCLASSINFO(wxPanel)} with a trailing comma, so the expanded list can stand directly between the
// braces of an initializer.
#define EXPECTED_WINDOW(cls, name) ExpectedWindow{#name, #cls, wxCLASSINFO(cls)},

const std::vector<ExpectedWindow> kWindows = {BRELIN_MAIN_WINDOW_WINDOWS(EXPECTED_WINDOW)};

// The names of the document's menu items, in document order.
std::vector<std::string> document_menu_items() {
  // The names come from the text and not from the loaded menus, so a test that walks them notices
  // an item the loader failed to create.
  std::vector<std::string> items;
  for (const XrcObject& object : named_objects_in_document(xrc_texts::main_window)) {
    if (object.class_name == "wxMenuItem") items.push_back(object.name);
  }
  return items;
}

// The main window loaded afresh for each test; the record owns the frame and destroys it at the end.
class MainWindowTest : public ::testing::Test {
 protected:
  // Assigning an empty record gives up the owned frame. wx deletes a destroyed top-level window
  // only in idle time, so the idle pass is run by hand to have it gone before the next test loads
  // its own.
  void TearDown() override {
    window_ = MainWindowXrc();
    wxTheApp->ProcessIdle();
  }

  // The pointers come from the same macro list as kWindows, so entry i here belongs to
  // kWindows[i].
  std::vector<wxWindow*> loaded_windows() const {
    std::vector<wxWindow*> windows;
#define COLLECT_WINDOW(cls, name) windows.push_back(window_.name);
    BRELIN_MAIN_WINDOW_WINDOWS(COLLECT_WINDOW)
#undef COLLECT_WINDOW
    return windows;
  }

  // googletest builds a new fixture object for each test, so this initializer loads a new frame
  // each time. The true makes the record the frame's owner.
  MainWindowXrc window_ = load_xrc_main_window(nullptr, true);
};

TEST(MainWindowDocument, HoldsTheFrameWithItsMenusItemsAndWindowsInDocumentOrder) {
  const std::string_view text = xrc_texts::main_window;
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
  EXPECT_TRUE(text.ends_with("</resource>\n"));

  std::vector<XrcObject> windows;
  std::vector<std::string> menus;
  std::vector<std::string> items;
  for (const XrcObject& object : named_objects_in_document(text)) {
    if (object.class_name == "wxMenu") {
      menus.push_back(object.name);
    } else if (object.class_name == "wxMenuItem") {
      items.push_back(object.name);
    } else {
      windows.push_back(object);
    }
  }
  // The frame and its menu bar are not in the macro list, so they are put in front by hand.
  std::vector<XrcObject> expected_windows = {{"wxFrame", "window"}, {"wxMenuBar", "menu_main"}};
  for (const ExpectedWindow& window : kWindows) {
    expected_windows.push_back({window.class_name, window.name});
  }
  EXPECT_EQ(windows, expected_windows);
  // The recent decks follow Open Deck; the command table's test covers the other items.
  ASSERT_GE(items.size(), 1 + kRecentDeckItemNames.size());
  EXPECT_EQ(items.front(), "menu_open_deck");
  // The first item is Open Deck, hence the offset of one. The size check above keeps this range
  // inside the vector.
  EXPECT_TRUE(std::equal(kRecentDeckItemNames.begin(), kRecentDeckItemNames.end(), items.begin() + 1));
  EXPECT_EQ(menus,
            (std::vector<std::string>{"menu_file", "menu_recent_decks", "menu_deck", "menu_sync",
                                      "menu_cards", "menu_study", "menu_tools", "menu_view", "menu_help"}));
  // The fixed totals catch a window that was added to or dropped from both the document and the
  // macro list, which the comparison above would let through.
  EXPECT_EQ(kWindows.size(), 44u);
  EXPECT_EQ(items.size(), 64u);
}

TEST_F(MainWindowTest, LoaderFindsEveryNamedWindowAndMenuItemOfAHiddenFrame) {
  ASSERT_NE(window_.frame, nullptr);
  EXPECT_EQ(window_.frame->GetName(), "window");
  EXPECT_EQ(window_.frame->GetTitle(), "Brelin Review");
  EXPECT_EQ(window_.frame->GetSize(), wxSize(820, 760));
  EXPECT_FALSE(window_.frame->IsShown());
  EXPECT_EQ(window_.menu_bar, window_.frame->GetMenuBar());
  EXPECT_EQ(window_.resource, wxXmlResource::Get());
  EXPECT_EQ(window_.choice_ready_card_filter->GetCount(), 5u);
  // The filter has its five entries but none is selected yet after loading.
  EXPECT_EQ(window_.choice_ready_card_filter->GetSelection(), wxNOT_FOUND);

  const std::vector<wxWindow*> windows = loaded_windows();
  for (std::size_t i = 0; i < kWindows.size(); ++i) {
    ASSERT_NE(windows[i], nullptr) << kWindows[i].name;
    EXPECT_EQ(windows[i]->GetName(), kWindows[i].name);
    EXPECT_TRUE(windows[i]->IsKindOf(kWindows[i].class_info)) << kWindows[i].name;
  }
  for (const std::string& name : document_menu_items()) {
    const MenuItemHandle item = window_.menu_item(name);
    // The id must be the one wx assigns to the name, since that id is what ties the handle to the
    // real menu item checked below.
    EXPECT_EQ(item.id(), wxXmlResource::GetXRCID(name.c_str())) << name;
    EXPECT_EQ(item.frame(), window_.frame);
    ASSERT_NE(item.item(), nullptr) << name;
    EXPECT_EQ(item.item()->GetId(), item.id());
  }
}

TEST_F(MainWindowTest, MenusCarryTheirLabelsAcceleratorsHelpTextsAndCheckMarks) {
  wxMenuBar& bar = *window_.menu_bar;
  const std::vector<std::string> titles = {"&File", "&Deck", "&Card", "St&udy", "T&ools", "&View", "&Help"};
  ASSERT_EQ(bar.GetMenuCount(), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(bar.GetMenuLabel(i), titles[i]);
  }

  struct ItemCase {
    const char* name;
    const char* label;
    const char* help;
  };
  const std::vector<ItemCase> cases = {
      {"menu_open_deck", "&Open Deck\tCtrl-O", "Open a different deck file"},
      {"menu_recent_deck_8", "Recent deck 8", "Open a recently used deck"},
      {"menu_export_deck_bundle_with_study_history", "Export Full Deck with Study &History...",
       "Export the deck file, sidecar files, and review database as a zip archive"},
      {"menu_sync_auth", "&Log In...", "Log in to or out of the configured sync server"},
      {"menu_remove_card", "&Remove Selected Card\tDelete", "Remove the selected prompt and response pair"},
      {"menu_card_details", "Card De&tails\tAlt-Enter", "Show details and statistics for the selected card"},
      {"menu_toggle_card_deferral", "&Defer Selected Card until Tomorrow\tCtrl-D",
       "Temporarily defer the selected card"},
      {"menu_sort_descending", "Descendin&g", "Sort the ready list in descending order"},
      {"menu_about", "&About Brelin", "Show authorship and support information"},
  };
  for (const ItemCase& row : cases) {
    wxMenuItem* item = window_.menu_item(row.name).item();
    ASSERT_NE(item, nullptr) << row.label;
    // The label is compared in its raw form, with the & of the mnemonic and the accelerator after
    // the tab.
    EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(row.label));
    EXPECT_EQ(item->GetHelp(), wxString::FromUTF8(row.help));
  }

  // The recent decks and the sync items sit in submenus of File and Deck.
  wxMenu* recent_decks = window_.menu_item("menu_recent_deck_1").item()->GetMenu();
  // Items 1 and 8 share one menu, and the next check shows that it is not the File menu itself.
  EXPECT_EQ(recent_decks, window_.menu_item("menu_recent_deck_8").item()->GetMenu());
  EXPECT_NE(recent_decks, bar.GetMenu(0));
  EXPECT_EQ(window_.menu_item("menu_sync_download").item()->GetMenu()->GetParent(), bar.GetMenu(1));
  // A submenu counts as one item of its parent, so the eight recent decks add one to this count.
  EXPECT_EQ(bar.GetMenu(0)->GetMenuItemCount(), 7u);

  // Only the eight sort items of the View menu carry check marks.
  for (const std::string& name : document_menu_items()) {
    // Comparing the two conditions checks both directions: a sort item without a check mark fails,
    // and so does any other item with one.
    EXPECT_EQ(window_.menu_item(name).item()->IsCheckable(), name.starts_with("menu_sort_")) << name;
  }
}

TEST_F(MainWindowTest, GuessAndGradeButtonsSitInTheirGridCells) {
  struct Cell {
    wxButton* button;
    int row;
    int column;
    int column_span;
  };
  // Guess and grade buttons sit in separate grids, so both sets start at row 0, column 0. The
  // defer button starts in column 1 and spans two columns, filling columns 1 and 2 beside the flag
  // button in column 0.
  const std::vector<Cell> cells = {
      {window_.button_guess_0, 0, 0, 1},
      {window_.button_guess_1, 0, 1, 1},
      {window_.button_guess_2, 0, 2, 1},
      {window_.button_guess_3, 1, 0, 1},
      {window_.button_guess_4, 1, 1, 1},
      {window_.button_guess_flag_card, 2, 0, 1},
      {window_.button_guess_defer_card, 2, 1, 2},
      {window_.button_feedback_0, 0, 0, 1},
      {window_.button_feedback_1, 0, 1, 1},
      {window_.button_feedback_2, 0, 2, 1},
      {window_.button_feedback_3, 1, 0, 1},
      {window_.button_feedback_4, 1, 1, 1},
      {window_.button_feedback_flag_card, 1, 2, 1},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.button->GetName().utf8_string());
    // A button in another kind of sizer gives null here, and the assertion stops the test before
    // the grid is used.
    auto* grid = dynamic_cast<wxGridBagSizer*>(cell.button->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetItemPosition(cell.button), wxGBPosition(cell.row, cell.column));
    EXPECT_EQ(grid->GetItemSpan(cell.button), wxGBSpan(1, cell.column_span));
  }
}

TEST_F(MainWindowTest, MainFrameRecordHoldsEveryHandleAndAnEmptyOneFieldStatusBar) {
  const MainFrame main_frame = build_main_frame(window_);
  EXPECT_EQ(main_frame.frame.get(), window_.frame);
  ASSERT_NE(main_frame.status_bar.get(), nullptr);
  EXPECT_EQ(main_frame.status_bar.get(), window_.frame->GetStatusBar());
  EXPECT_EQ(main_frame.status_bar.get()->GetFieldsCount(), 1);
  EXPECT_EQ(main_frame.status_bar.get()->GetStatusText(0), "");

  for (std::size_t slot = 0; slot < main_frame.recent_deck_items.size(); ++slot) {
    // Slots count from 0 and item names from 1, so slot 0 must hold menu_recent_deck_1.
    const std::string name = "menu_recent_deck_" + std::to_string(slot + 1);
    EXPECT_EQ(main_frame.recent_deck_items[slot].id(), window_.menu_item(name).id()) << "slot " << slot;
  }
  // The record's arrays leave out button 0, so index 0 stands for button 1 and index 3 for button
  // 4.
  const std::vector<wxButton*> guesses = {window_.button_guess_1, window_.button_guess_2,
                                          window_.button_guess_3, window_.button_guess_4};
  const std::vector<wxButton*> grades = {window_.button_feedback_1, window_.button_feedback_2,
                                         window_.button_feedback_3, window_.button_feedback_4};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(main_frame.guess_buttons[i].get(), guesses[i]);
    EXPECT_EQ(main_frame.feedback_buttons[i].get(), grades[i]);
  }
// The macro reads the same member name from both records, so each window in the list is compared
// and a failure names it.
#define EXPECT_SAME_WINDOW(cls, name) EXPECT_EQ(main_frame.name.get(), window_.name) << #name;
  BRELIN_MAIN_FRAME_WINDOWS(EXPECT_SAME_WINDOW)
#undef EXPECT_SAME_WINDOW
  for (const std::string& name : document_menu_items()) {
    EXPECT_EQ(main_frame.menu_item(name).item(), window_.menu_item(name).item()) << name;
  }
}

TEST_F(MainWindowTest, SmallFontsAreRaisedAndOthersKept) {
  struct FontCase {
    wxWindow* window;
    int point_size_before;
    int point_size_after;  // 0: the font is left exactly as it was
  };
  // The rows put sizes on both sides of the limits: a label goes from 9 to 11 but stays at 11, and
  // the prompt text goes from 11 to 12 while the response text stays at 12.
  const std::vector<FontCase> cases = {
      {window_.label_status, 9, 11},
      {window_.label_prompt_heading, 11, 0},
      {window_.label_guess_instruction, 1, 11},
      {window_.text_prompt, 11, 12},
      {window_.text_response, 12, 0},
      {window_.list_ready_cards, 10, 12},
      {window_.choice_ready_card_filter, 11, 0},
      {window_.button_start_cycle, 10, 11},
      {window_.button_feedback_4, 12, 0},
  };
  for (const FontCase& row : cases) {
    wxFont font = row.window->GetFont();
    font.SetPointSize(row.point_size_before);
    row.window->SetFont(font);
  }
  // The fonts are read back from the windows after the sizes are set and before build_main_frame
  // changes them, so the comparison starts from what wx really applied.
  std::vector<wxFont> before;
  for (const FontCase& row : cases) {
    before.push_back(row.window->GetFont());
  }

  (void)build_main_frame(window_);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].window->GetName().utf8_string());
    const wxFont after = cases[i].window->GetFont();
    // An untouched font must be equal in every respect. A raised one may differ in size but has to
    // keep its face and weight.
    if (cases[i].point_size_after == 0) {
      EXPECT_EQ(after, before[i]);
    } else {
      EXPECT_EQ(after.GetPointSize(), cases[i].point_size_after);
      EXPECT_EQ(after.GetFaceName(), before[i].GetFaceName());
      EXPECT_EQ(after.GetWeight(), before[i].GetWeight());
    }
  }
}

TEST_F(MainWindowTest, ButtonsAreAtLeastFortyPixelsHighAndReviewButtonsTwoHundredFiftyWide) {
  (void)build_main_frame(window_);
  for (wxWindow* window : loaded_windows()) {
    // The cast gives null for a window that is not a button, which is how the loop picks the
    // buttons out of the full list.
    auto* button = wxDynamicCast(window, wxButton);
    if (button == nullptr) {
      continue;
    }
    SCOPED_TRACE(button->GetName().utf8_string());
    // Only direct children of the start panel count as ready buttons. Their minimum width of -1
    // leaves the width to wx, while the height of 40 applies to both groups.
    const bool on_ready_panel = button->GetParent() == window_.panel_start_cycle;
    EXPECT_EQ(button->GetMinSize(), wxSize(on_ready_panel ? -1 : 250, 40));
  }
}

TEST_F(MainWindowTest, HandlesResolveToNothingOnceTheFrameIsDestroyed) {
  const MainFrame main_frame = build_main_frame(window_);
  // The copy shows that handles can be passed around by value and still notice the end of the
  // frame.
  const MainFrame copy = main_frame;
  EXPECT_EQ(copy.text_prompt.get(), window_.text_prompt);
  ASSERT_NE(copy.menu_item("menu_quit").item(), nullptr);

  // This destroys the frame early, in the same two steps as TearDown, while both records still
  // hold their handles.
  window_ = MainWindowXrc();
  wxTheApp->ProcessIdle();

  EXPECT_EQ(copy.frame.get(), nullptr);
  EXPECT_EQ(copy.text_prompt.get(), nullptr);
  EXPECT_FALSE(copy.guess_buttons[2]);
  EXPECT_EQ(copy.status_bar.get(), nullptr);
  // Menu items are not windows but are deleted with the frame's menu bar, so their handles have to
  // come up empty as well.
  EXPECT_EQ(copy.menu_item("menu_quit").item(), nullptr);
  EXPECT_EQ(copy.recent_deck_items[0].frame(), nullptr);
}

TEST_F(MainWindowTest, AFrameLoadedWithoutOwnershipOutlivesItsRecord) {
  // A weak reference turns null when the frame is deleted, so the test can tell whether it is
  // still alive; a plain pointer would just dangle.
  wxWeakRef<wxFrame> frame;
  {
    const MainWindowXrc unowned = load_xrc_main_window(nullptr, false);
    frame = unowned.frame;
    EXPECT_FALSE(unowned.ownership.owns_frame());
  }
  // The record has gone out of scope by now. Had it destroyed the frame, this idle pass would
  // delete it and the next check would fail.
  wxTheApp->ProcessIdle();
  ASSERT_NE(frame.get(), nullptr);
  EXPECT_NE(frame.get(), window_.frame);
  // Nothing owns this frame, so the test destroys it itself, and the idle pass in TearDown
  // completes the deletion.
  frame->Destroy();
}

// Each failure ends the process; the child process plants a faulty text under "window" before loading.
std::string main_window_text_with(std::string_view from, std::string_view to) {
  return test::replace_all(xrc_texts::main_window, from, to);
}

std::string main_window_text_without_menu_bar() {
  std::string text(xrc_texts::main_window);
  const std::size_t menu_bar = text.find("<object class=\"wxMenuBar\"");
  const std::size_t panel = text.find("<object class=\"wxPanel\" name=\"panel_root\"");
  // The cut runs from the menu bar's opening tag up to the root panel's, which leaves well-formed
  // XML because the menu bar stands directly before the panel in the document.
  return text.erase(menu_bar, panel - menu_bar);
}

void load_main_window_from(const std::string& text) {
  (void)add_xrc_document("window", text);
  // These are the items the caller asks the loader to check, so a renamed menu_about is reported.
  const std::array<std::string_view, 2> menu_items = {"menu_open_deck", "menu_about"};
  (void)load_xrc_main_window(nullptr, true, menu_items);
}

TEST(MainWindowLoaderDeathTest, EachMissingPieceEndsTheProgramWithItsOwnText) {
  // Text that does not parse and text whose frame has another name end with the same message. The
  // ^ in the pattern requires that message to be the first thing on standard error.
  EXPECT_DEATH((void)load_xrc_main_window(nullptr, true, {}, "<resource>"),
               "^Failed to load XRC root object: window\n");
  EXPECT_DEATH((void)load_xrc_main_window(nullptr, true, {},
                                          main_window_text_with("name=\"window\"", "name=\"main\"")),
               "^Failed to load XRC root object: window\n");
  EXPECT_DEATH(load_main_window_from(main_window_text_with("name=\"text_prompt\"", "name=\"text_question\"")),
               "^Failed to find XRC child: text_prompt\n");
  EXPECT_DEATH(load_main_window_from(main_window_text_without_menu_bar()),
               "^Failed to get MenuBar from Frame\n");
  EXPECT_DEATH(load_main_window_from(main_window_text_with("name=\"menu_about\"", "name=\"menu_credits\"")),
               "^Failed to find menu item: menu_about\n");
  // menu_recent_deck_3 is not among the requested items, so this shows that the loader checks the
  // recent deck items on its own.
  EXPECT_DEATH(
      load_main_window_from(main_window_text_with("name=\"menu_recent_deck_3\"", "name=\"menu_recent\"")),
      "^Failed to find menu item: menu_recent_deck_3\n");
}

TEST(MainWindowLoaderDeathTest, TheFirstMissingNameInDocumentOrderIsReported) {
  // The edit button is renamed first and the status label second, yet the label is the one
  // reported: the order in the document decides, not the order of the replacements.
  const std::string text =
      test::replace_all(main_window_text_with("name=\"button_feedback_edit_card\"", "name=\"button_edit\""),
                        "name=\"label_status\"", "name=\"label_state\"");
  EXPECT_DEATH(load_main_window_from(text), "^Failed to find XRC child: label_status\n");
}

}  // namespace
}  // namespace brelin
