// The text report and session summary windows under a real X server, driven from inside their modal loops.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/modal_driver.h"
#include "dialogs/report_dialogs.h"

namespace brelin::test {
namespace {

using ReportDialogTest = DialogTest;

// The letter key and keypad Enter go to the same read-out field, and only Enter may end the
// dialog. The last press is what closes it; if it did not, the driver would report the dialog as
// left open.
TEST_F(ReportDialogTest, TextReportShowsItsTextsAndClosesOnKeypadEnter) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Deck Properties");
    EXPECT_EQ(shown_text(dialog, "label_card_details_status"), "Properties for the current deck.");
    EXPECT_EQ(shown_text(dialog, "button_card_details_close"), "Close");
    EXPECT_FALSE(child<wxButton>(dialog, "button_card_details_save_report").IsShown());
    auto& text = child<wxTextCtrl>(dialog, "text_card_details");
    EXPECT_EQ(text.GetValue(), "line 1\nline 2");
    // The caret is at the start, so a long report opens at its first line.
    EXPECT_EQ(text.GetInsertionPoint(), 0);
    EXPECT_GE(child<wxButton>(dialog, "button_card_details_close").GetMinSize().GetWidth(), 120);
    EXPECT_GE(child<wxButton>(dialog, "button_card_details_close").GetMinSize().GetHeight(), 40);
    // False means the key was skipped and goes on to the text control, so ordinary keys such as
    // those for copying are not swallowed by the dialog's key handler.
    EXPECT_FALSE(press_key(text, 'A', 'a'));
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_TRUE(press_key(text, WXK_NUMPAD_ENTER, 0));
  });
  show_text_report_dialog(parent_,
                          {"Deck Properties", "Properties for the current deck.", "Close", "line 1\nline 2"});
  EXPECT_EQ(user_.dialogs_seen(), 1);
}

TEST_F(ReportDialogTest, TextReportClosesWithItsButtonEscapeAndTheCloseBox) {
  for (const auto& close : std::vector<ModalDriver::Script>{
           [](wxDialog& dialog) { click(dialog, "button_card_details_close"); },
           [](wxDialog& dialog) { press_escape(dialog); },
           [](wxDialog& dialog) { dialog.Close(); },
       }) {
    // Each pass queues one step for one dialog. A way out that did not work would leave its dialog
    // open, which the driver reports before it ends the loop itself.
    user_.drive(close);
    show_text_report_dialog(parent_, {"T", "H", "Close", "x"});
  }
  EXPECT_EQ(user_.dialogs_seen(), 3);
}

// One input serves five dialogs in a row. The first saves twice and leaves with Escape; the others
// try the close box, Enter in the text, Continue and a foreign end of the loop, and each queues
// its own step before the window is shown.
TEST_F(ReportDialogTest, SummarySavesReportsInPlaceAndEveryWayOutContinues) {
  SessionSummaryInput input;
  input.language = Language::English;
  input.summary.answers = 2;
  // The four counts add up to the two answers set above, so the summary is consistent.
  input.summary.grade_counts = {0, 0, 2, 0};
  input.warning = "Could not record the pass.";
  std::vector<std::string> saved;
  // Stands in for writing a file: it keeps a copy of the text it was given, since the view need
  // not outlive the call, and numbers the path by how many saves there were. The second save
  // therefore reports /r/2.txt.
  input.save_report = [&](std::string_view shown) {
    saved.emplace_back(shown);
    return "Saved study session report: /r/" + std::to_string(saved.size()) + ".txt";
  };
  // Computed from the same input before the dialog opens, so the window and both saved reports can
  // be compared with one string.
  const std::string shown = session_summary_dialog_text(input);

  user_.drive([&](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Study Session Summary");
    EXPECT_EQ(shown_text(dialog, "label_stats_status"), "Study session summary.");
    EXPECT_EQ(shown_text(dialog, "button_save_report"), "Save &Report");
    EXPECT_EQ(shown_text(dialog, "button_continue"), "Continue");
    EXPECT_EQ(child<wxTextCtrl>(dialog, "text_stats_summary").GetValue().utf8_string(), shown);
    auto& save = child<wxButton>(dialog, "button_save_report");
    // Puts the focus on Save first; without this the later check that Continue has the focus could
    // pass without the save having moved it.
    save.SetFocus();
    click(dialog, "button_save_report");
    click(dialog, "button_save_report");
    EXPECT_TRUE(dialog.IsModal());
    // Enter presses the focused button, which is Continue again after a save.
    EXPECT_EQ(wxWindow::FindFocus(), &child<wxButton>(dialog, "button_continue"));
    // The status label shows what the callback returned for the latest save, replacing the opening
    // text checked above.
    EXPECT_EQ(shown_text(dialog, "label_stats_status"), "Saved study session report: /r/2.txt");
    press_escape(dialog);
  });
  // True although the dialog was left with Escape: leaving the summary this way counts as
  // continuing.
  EXPECT_TRUE(show_session_summary_dialog(parent_, input));
  // Two clicks gave two saves of the full shown text, so saving neither closes the dialog nor
  // turns the button into a single-use one.
  EXPECT_EQ(saved, (std::vector<std::string>{shown, shown}));

  user_.drive([](wxDialog& dialog) { dialog.Close(); });
  EXPECT_TRUE(show_session_summary_dialog(parent_, input));
  user_.drive(
      [](wxDialog& dialog) { press_key(child<wxTextCtrl>(dialog, "text_stats_summary"), WXK_RETURN, 13); });
  EXPECT_TRUE(show_session_summary_dialog(parent_, input));
  user_.drive([](wxDialog& dialog) { click(dialog, "button_continue"); });
  EXPECT_TRUE(show_session_summary_dialog(parent_, input));
  // Only a loop ended by something other than the dialog's own buttons answers false.
  user_.drive([](wxDialog& dialog) { dialog.EndModal(wxID_ABORT); });
  EXPECT_FALSE(show_session_summary_dialog(parent_, input));
}

}  // namespace
}  // namespace brelin::test
