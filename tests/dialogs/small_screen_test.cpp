// The tall dialogs on a 1366 x 768 screen with a window manager (run_on_small_screen.sh): the buttons that end
// them lie on the screen and a real pointer click on them ends the dialog.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "dialogs/learning_dashboard_dialog.h"
#include "dialogs/dialog_fixtures.h"
#include "dialogs/modal_driver.h"
#include "dialogs/options_dialog.h"

namespace brelin::test {
namespace {

using SmallScreenTest = DialogTest;

// Lets the window manager place and frame the dialog.
void settle() {
  for (int round = 0; round < 40; ++round) {
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void expect_on_screen(wxWindow& control) {
  const wxRect screen = wxDisplay(0U).GetGeometry();
  const wxRect rect = control.GetScreenRect();
  EXPECT_TRUE(control.IsShownOnScreen()) << control.GetName();
  EXPECT_TRUE(screen.Contains(rect)) << control.GetName() << " at " << rect.GetTop() << ".."
                                     << rect.GetBottom() << " on a screen " << screen.GetHeight() << " high";
}

// A pointer click in the middle of `button`; true when it ended the modal dialog.
bool click_with_pointer(wxDialog& dialog, wxWindow& button) {
  wxUIActionSimulator pointer;
  const wxRect rect = button.GetScreenRect();
  pointer.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
  pointer.MouseClick();
  for (int round = 0; round < 200 && dialog.IsModal(); ++round) {
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !dialog.IsModal();
}

ModalDriver::Script press_on_screen(const char* name, const char* other) {
  return [name, other](wxDialog& dialog) {
    settle();
    EXPECT_LE(dialog.GetScreenRect().GetBottom(), wxDisplay(0U).GetGeometry().GetBottom());
    expect_on_screen(child<wxWindow>(dialog, other));
    wxWindow& button = child<wxWindow>(dialog, name);
    expect_on_screen(button);
    if (!click_with_pointer(dialog, button)) {
      ADD_FAILURE() << "a click on " << name << " did not end the dialog";
      dialog.EndModal(wxID_CANCEL);
    }
  };
}

TEST_F(SmallScreenTest, OptionsKeepsOkAndCancelOnTheScreenAndTheyAnswerThePointer) {
  OptionsDialogInput input;
  input.language = Language::Spanish;
  user_.drive(press_on_screen("button_options_cancel", "button_options_ok"));
  EXPECT_EQ(show_options_dialog(parent_, input), std::nullopt);
  user_.drive(press_on_screen("button_options_ok", "button_options_cancel"));
  EXPECT_NE(show_options_dialog(parent_, input), std::nullopt);
}

// The rows scroll here, and the scroll bar takes its width from beside them: every choice still shows its
// whole selected label, the longest of them in Spanish.
TEST_F(SmallScreenTest, OptionsShowsEachChoiceWhole) {
  OptionsDialogInput input;
  input.language = Language::Spanish;
  input.values.language = Language::Spanish;
  input.values.calibration_recall_rule = CalibrationRecallRule::Lenient;
  user_.drive([](wxDialog& dialog) {
    settle();
    auto& rows = child<wxWindow>(dialog, "scroll_options_rows");
    const int rows_right = rows.ClientToScreen(wxPoint(0, 0)).x + rows.GetClientSize().x;
    for (wxWindow* control : rows.GetChildren()) {
      auto* choice = wxDynamicCast(control, wxChoice);
      if (choice == nullptr) continue;
      int least = 0;
      int natural = 0;
      gtk_widget_get_preferred_width(choice->GetHandle(), &least, &natural);
      const int shown =
          std::min(choice->GetScreenRect().GetRight() + 1, rows_right) - choice->GetScreenRect().x;
      EXPECT_GE(shown, natural) << choice->GetName() << " \"" << choice->GetStringSelection().utf8_string()
                                << "\"";
    }
    dialog.EndModal(wxID_CANCEL);
  });
  show_options_dialog(parent_, input);
}

TEST_F(SmallScreenTest, DashboardKeepsCloseOnTheScreen) {
  NoClipboard clipboard;
  std::vector<DashboardSection> sections;
  for (int index = 1; index <= 8; ++index) {
    sections.push_back({"Section " + std::to_string(index), std::string(12, 'x') + "\nline\nline\nline\nline"});
  }
  user_.drive(press_on_screen("button_learning_dashboard_close", "button_learning_dashboard_copy_report"));
  show_learning_dashboard_dialog(parent_, {Language::Galician, sections, {}}, clipboard);
}

}  // namespace
}  // namespace brelin::test
