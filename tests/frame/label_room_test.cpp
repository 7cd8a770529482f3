// Every button, check box and choice of every dialog and of the main window, in the three languages, is at
// least as wide as its label needs: a longer translation is never cut.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "dialogs/card_batch_dialog.h"
#include "dialogs/card_editor_dialog.h"
#include "dialogs/deck_properties_editor_dialog.h"
#include "dialogs/dialog_fixtures.h"
#include "dialogs/duplicate_prompt_dialog.h"
#include "dialogs/exam_dialogs.h"
#include "dialogs/learning_dashboard_dialog.h"
#include "dialogs/modal_driver.h"
#include "dialogs/options_dialog.h"
#include "dialogs/remote_decks_dialog.h"
#include "dialogs/report_dialogs.h"
#include "frame/frame_fixture.h"
#include "frame/wx_ui_port.h"
#include "settings/messages.h"

namespace brelin::test {
namespace {

// Measures live windows against what GTK asks for: a recursive walk compares each labelled
// control's own width, and the part of it that its parents leave visible, with its natural width.
// One table of openers feeds the dialog test, which queues a driver before each modal call because
// that call returns only after the driver has closed the dialog. The main window is started from a
// settings file in a fresh folder for each language. The last tests use a very long deck name and
// compare message boxes, the recent-decks submenu and the summary text with the room they have.
// Sizes count only after pending events have run, so each measurement follows a few rounds of
// wxYield.
constexpr Language kLanguages[] = {Language::English, Language::Spanish, Language::Galician};

// The casts go by wx class information, so a class derived from one of the three passes too. Other
// windows, such as panels and text boxes, are only walked through.
bool shows_a_label(const wxWindow& control) {
  return wxDynamicCast(&control, wxButton) != nullptr || wxDynamicCast(&control, wxCheckBox) != nullptr ||
         wxDynamicCast(&control, wxChoice) != nullptr;
}

// A choice shows its selected entry rather than a label of its own; the string is empty when
// nothing is selected. The result serves only the failure message.
wxString shown_label(const wxWindow& control) {
  if (const auto* choice = wxDynamicCast(&control, wxChoice)) return choice->GetStringSelection();
  return control.GetLabel();
}

// The width GTK would give the control for its whole label. GTK answers at least the size wx last set, so a
// control with room to spare measures as wide as it is, and a cut one as wide as its label needs.
int natural_width(wxWindow& control) {
  int least = 0;
  int natural = 0;
  // GTK fills in both widths, but only the natural one is used: the minimum of a control that may
  // shorten its text can be far below what the whole label takes.
  gtk_widget_get_preferred_width(control.GetHandle(), &least, &natural);
  return natural;
}

// The right edge, on the screen, of what can be seen of `control`: each window it sits in shows only its
// client area, which a scroll bar narrows. A control wide enough for its label is still cut where a parent
// hides its right end.
int visible_right_edge(const wxWindow& control) {
  // GetRight names the last pixel inside the rectangle, so one is added to get an exclusive edge.
  // A control at x 100 that is 80 wide gives 179 + 1 = 180, and 180 - 100 is its width again.
  int right = control.GetScreenRect().GetRight() + 1;
  for (const wxWindow* parent = control.GetParent(); parent != nullptr; parent = parent->GetParent()) {
    // The client area's left edge on the screen plus its width is again an exclusive edge. A
    // client area from 90 that is 60 wide ends at 150, so the control that reached 180 shows only
    // 50 px.
    right = std::min(right, parent->ClientToScreen(wxPoint(0, 0)).x + parent->GetClientSize().x);
    // The top-level window still clips, so the loop stops after taking it into account. The parent
    // of a dialog is another window on the screen and hides nothing of it.
    if (parent->IsTopLevel()) break;
  }
  return right;
}

void expect_room_for_labels(wxWindow& root, const std::string& where) {
  for (wxWindow* control : root.GetChildren()) {
    // IsShown tells of the window's own flag, not of its parents. The skip therefore comes before
    // the descent, or the children of a hidden panel would be measured without a real layout.
    if (!control->IsShown()) continue;
    expect_room_for_labels(*control, where);
    if (!shows_a_label(*control)) continue;
    const int needed = natural_width(*control);
    const std::string name =
        control->GetName().utf8_string() + " \"" + shown_label(*control).utf8_string() + "\"";
    EXPECT_GE(control->GetSize().x, needed)
        << where << ": " << name << " is " << control->GetSize().x << " px wide and needs " << needed;
    // This catches a control that is wide enough but runs past a parent's client area. The
    // difference turns negative when the control lies wholly beyond the edge, which fails the
    // check as well.
    const int seen = visible_right_edge(*control) - control->GetScreenRect().GetLeft();
    EXPECT_GE(seen, needed) << where << ": " << name << " shows " << seen << " px of the " << needed
                            << " it needs";
  }
}

// Opens one dialog in `language`; the driver inspects and closes it.
using Opener = std::function<void(wxWindow* parent, Language language)>;

// The rows are static because the remote decks dialog is given their address, which has to stay
// valid while the dialog is open.
const std::vector<RemoteDeckEntry>& remote_rows() {
  static const std::vector<RemoteDeckEntry> rows{RemoteDeckEntry::shared(
      RemoteDeck{"223e4567-e89b-12d3-a456-426614174000", "r1", DeckVisibility::Public, "@me@example.org",
                 "sha256:aa", {}})};
  return rows;
}

std::vector<std::pair<std::string, Opener>> every_dialog() {
  // The opener that uses this answer captures it by value, since the table outlives this
  // function's locals.
  const ExamAnswer answer{"card:1", "perro", "dog", "Dog"};
  return {
      {"card editor", [](wxWindow* parent, Language language) { show_card_editor_dialog(parent, {language}); }},
      {"card batch", [](wxWindow* parent, Language language) { show_card_batch_dialog(parent, {language, {}}); }},
      {"deck properties",
       [](wxWindow* parent, Language language) {
         const VoiceList voices{{"onecore", {{"onecore", "Bea (Spanish)", "bea"}}}};
         show_deck_properties_editor_dialog(parent, {language, {}}, voices);
       }},
      {"duplicate prompt",
       [](wxWindow* parent, Language language) {
         show_duplicate_prompt_dialog(parent, {language, {"same", "same", {{"card:1", "one", 1}, {"card:2", "two", 2}}}});
       }},
      {"exam setup", [](wxWindow* parent, Language language) { show_exam_setup_dialog(parent, {language, 9, true}); }},
      {"quiz setup", [](wxWindow* parent, Language language) { show_quiz_setup_dialog(parent, {language, 9, true}); }},
      {"exam question",
       [](wxWindow* parent, Language language) {
         run_exam_question_dialog(parent, {language, kQuestion, 1, 2, nullptr, {}}, {});
       }},
      {"quiz question",
       [](wxWindow* parent, Language language) {
         run_quiz_question_dialog(parent, {language, quiz_question(), 1, 2});
       }},
      {"exam grade page",
       [answer](wxWindow* parent, Language language) { show_answer_page_dialog(parent, exam_grade_page(language, answer)); }},
      {"exam notice",
       [](wxWindow* parent, Language language) {
         show_exam_notice_dialog(parent, exam_finished_notice(language, 2), {});
       }},
      {"exam summary",
       [](wxWindow* parent, Language language) {
         show_exam_summary_dialog(parent, exam_summary_dialog(language, "Score: 1 of 2.", {}));
       }},
      {"quiz summary",
       [](wxWindow* parent, Language language) {
         show_exam_summary_dialog(parent, quiz_summary_dialog(language, "Score: 1 of 2.", {}));
       }},
      {"session summary",
       [](wxWindow* parent, Language language) { show_session_summary_dialog(parent, {language, {}, {}, {}}); }},
      {"card details",
       [](wxWindow* parent, Language language) {
         show_text_report_dialog(parent, card_details_report(language, "Prompt: perro"));
       }},
      {"learning dashboard",
       [](wxWindow* parent, Language language) {
         // The clipboard is a local of the opener, so it lives until the modal call returns.
         NoClipboard clipboard;
         show_learning_dashboard_dialog(parent, {language, {{"Summary", "Cards: 2 total."}}, {}}, clipboard);
       }},
      {"options",
       [](wxWindow* parent, Language language) {
         OptionsDialogInput input;
         input.language = language;
         // The language is set both for the dialog and in the values it edits, so the two agree.
         input.values.language = language;
         show_options_dialog(parent, input);
       }},
      {"remote decks",
       [](wxWindow* parent, Language language) { show_remote_decks_dialog(parent, {language, &remote_rows(), {}}); }},
  };
}

using LabelRoomTest = DialogTest;

TEST_F(LabelRoomTest, EveryDialogGivesEachLabelTheWidthItNeeds) {
  for (const Language language : kLanguages) {
    for (const auto& [name, open] : every_dialog()) {
      const std::string where = name + " (" + std::string(language_code(language)) + ")";
      // The driver has to be in place before the dialog opens, because the opening call blocks. It
      // keeps its own copy of the place name for the messages.
      user_.drive([where](wxDialog& dialog) {
        for (int round = 0; round < 5; ++round) wxYield();
        expect_room_for_labels(dialog, where);
        // Ends the modal loop; without it the opener would never return and the test would hang.
        dialog.EndModal(wxID_CANCEL);
      });
      open(parent_, language);
    }
  }
}

TEST(MainWindowLabelRoomTest, EveryControlOfTheReadyScreenGivesItsLabelTheWidthItNeeds) {
  for (const Language language : kLanguages) {
    ProgramFolder folder;
    // The start takes its language from this file, so it is written before the start.
    folder.write("brelin.ini", "[settings]\nlanguage = " + std::string(language_code(language)) + "\n");
    ScriptedUiPort ui;
    auto started = folder.start(ui);
    ASSERT_TRUE(started);
    wxFrame& window = *(*started)->frame.frame.get();
    window.Show();
    for (int round = 0; round < 10; ++round) wxYield();
    expect_room_for_labels(window, "main window (" + std::string(language_code(language)) + ")");
  }
}

// ---- Long paths ----

// A deck file whose name takes 240 bytes, as a file system allows.
const std::string kLongDeckName = std::string(228, 'd') + ".brelin-deck";

// The width of the whole first display, not of the area that panels leave free.
int screen_width() { return wxDisplay(0U).GetGeometry().GetWidth(); }

// The width GTK gives a shown box, once it has laid it out.
int shown_width(wxDialog& box) {
  for (int round = 0; round < 10; ++round) wxYield();
  return gtk_widget_get_allocated_width(box.GetHandle());
}

// Gives the borrow probe an object that is never borrowed, so the port can be built without a
// wired frame.
struct FakeCell {
  bool is_borrowed() const { return false; }
};

TEST_F(LabelRoomTest, BoxesThatNameALongDeckPathStayOnTheScreen) {
  parent_->Show();  // wx parents a box only to a shown window
  FakeCell cell;
  WxUiPort port(parent_, borrow_probe_of(cell));
  // The path exists only as text, 16 + 240 = 256 characters, and its run of 228 equal letters
  // offers no space to break a line at.
  const std::filesystem::path deck = "/home/ana/decks" / std::filesystem::path(kLongDeckName);
  const std::string bundle = deck.string() + ".zip";
  const std::vector<std::pair<std::string, std::string>> boxes{
      {"exported", message_exported_deck_bundle(Language::English, bundle, 3)},
      {"exported with history", message_exported_deck_bundle_with_history(Language::Spanish, bundle, 3)},
      {"full backup", message_wrote_full_deck_backup(Language::Galician, bundle, 3)},
      {"restored",
       message_restored_deck_bundle(Language::English, deck.string(), 4, 0, "",
                                    message_backup_of_overwritten_deck(Language::English, bundle))},
      {"restore question",
       message_restore_deck_bundle_question(Language::English, bundle, kLongDeckName, 4, 0, 5, "", "")},
      {"downloaded",
       message_downloaded_and_restored_deck(Language::English, deck.string(), "r1", true, bundle)},
      {"missing deck", message_create_missing_deck_question(Language::English, deck.string())},
      {"last deck gone", message_last_open_deck_not_found(Language::English, deck)},
      {"no deck open", message_no_deck_open(Language::English, "gone", deck, deck.string() + ".sqlite")},
  };
  for (const auto& [name, text] : boxes) {
    user_.drive([name = name](wxDialog& box) {
      EXPECT_LE(shown_width(box), screen_width()) << name;
      // The box is a native GTK dialog, so it is closed by a GTK response, which lets the call
      // that shows it return.
      gtk_dialog_response(GTK_DIALOG(box.GetHandle()), GTK_RESPONSE_OK);
    });
    show_info_message(port, "Deck Exported", text);
  }
}

TEST(LongPathRoomTest, TheRecentDecksMenuAndTheSummaryShowALongPathWithinTheScreen) {
  ProgramFolder folder;
  const std::filesystem::path deck = folder / "decks" / kLongDeckName;
  const std::filesystem::path other = folder / "decks" / ("e" + kLongDeckName);
  folder.write("decks/" + kLongDeckName, "Q1\n---\nA1\n");
  // The open deck is left out of the recent entries, so the other long path and the short one
  // remain. Two entries are needed here: a single one would stand in the File menu itself, without
  // a submenu to measure.
  folder.write("brelin.ini", "[state]\nlast_open_deck = " + deck.string() +
                                 "\nrecent_deck = " + deck.string() + "\nrecent_deck = " + other.string() +
                                 "\nrecent_deck = /x/one.brelin-deck\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const MainFrame& frame = (*started)->frame;
  frame.frame.get()->Show();
  for (int round = 0; round < 10; ++round) wxYield();

  wxMenuItem* first_deck = frame.frame.get()->GetMenuBar()->FindItem(XRCID("menu_recent_deck_1"));
  ASSERT_NE(first_deck, nullptr);
  int least = 0;
  int natural = 0;
  // The menu's widget can be asked for its natural width without being popped up.
  gtk_widget_get_preferred_width(first_deck->GetMenu()->m_menu, &least, &natural);
  EXPECT_LE(natural, screen_width()) << "the Recent Decks submenu";

  // No character of the summary is laid out beyond the right edge of the box that shows it.
  wxTextCtrl& summary = *frame.text_cycle_summary.get();
  // Makes sure the long name is really in the text; otherwise the count below would be zero
  // without proving anything.
  EXPECT_NE(summary.GetValue().utf8_string().find("ddd"), std::string::npos)
      << "the summary names the database";
  // A multi-line text control's handle is the scrolled window, and the text view is its child.
  GtkTextView* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(summary.GetHandle())));
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(view, &visible);
  GtkTextIter at;
  gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(view), &at);
  int beyond = 0;
  // The visible rectangle and the character places are both in buffer coordinates, so they compare
  // directly. The first character is checked before the first move, and the loop ends when the
  // move reaches the end of the text.
  do {
    GdkRectangle place;
    gtk_text_view_get_iter_location(view, &at, &place);
    // With a visible area from 0 to 400, a character at 396 that is 8 wide ends at 404 and counts
    // as cut.
    if (place.x + place.width > visible.x + visible.width) ++beyond;
  } while (gtk_text_iter_forward_char(&at));
  EXPECT_EQ(beyond, 0) << "characters cut at the right edge of a box " << visible.width << " px wide";
  destroy_frame(*started);
}

}  // namespace
}  // namespace brelin::test
