// The main window's layout under a real X server: every control of the ready and review screens stays inside
// the client area at the least size, and the list and the two review texts take the height a larger window
// gives.
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/session_starts.h"
#include "deck_view/ready_screen.h"
#include "deck_view/ready_view_fixture.h"

namespace brelin::test {
namespace {

class WindowLayoutTest : public ReadyViewTest {
 protected:
  void SetUp() override {
    open_numbered_in_cell(40);
    window().Show();
  }
  void TearDown() override {
    window().Hide();
    ReadyViewTest::TearDown();
  }

  wxFrame& window() { return *frame_.frame.get(); }

  void resize(int width, int height) {
    window().SetSize(width, height);
    window().SendSizeEvent();
    for (int round = 0; round < 10; ++round) {
      wxYield();
      wxMilliSleep(5);
    }
  }

  void show_ready() { draw_after_change(); }
  void show_response() {
    if (!cell_->borrow()->session) start_scheduled_review(*cell_->borrow_mut());
    cell_->borrow_mut()->session->guess = 3;
    draw();
  }

  // The control's rectangle in the frame's client coordinates lies inside the part of the client area the
  // status bar leaves free.
  void expect_reachable(wxWindow* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->IsShown());
    const wxPoint top_left = window().ScreenToClient(control->GetScreenPosition());
    const wxRect rect(top_left, control->GetSize());
    const wxSize client = frame_.panel_root.get()->GetSize();
    EXPECT_GE(rect.GetTop(), 0) << control->GetName();
    EXPECT_LE(rect.GetBottom(), client.y)
        << control->GetName() << " ends at " << rect.GetBottom() << " of " << client.y;
    EXPECT_LE(rect.GetRight(), client.x) << control->GetName();
  }
};

TEST_F(WindowLayoutTest, AtTheLeastSizeEveryControlStaysInsideTheWindow) {
  const wxSize least = window().GetMinSize();
  EXPECT_LE(least.x, 800);
  EXPECT_LE(least.y, 600);
  resize(least.x, least.y);
  EXPECT_EQ(window().GetSize(), least);
  show_ready();
  for (wxWindow* control :
       std::vector<wxWindow*>{frame_.list_ready_cards.get(), frame_.button_ready_add_card.get(),
                              frame_.button_start_quit.get(), frame_.choice_ready_card_filter.get()}) {
    expect_reachable(control);
  }
  show_response();
  for (wxWindow* control :
       std::vector<wxWindow*>{frame_.text_prompt.get(), frame_.text_response.get(),
                              frame_.feedback_buttons[3].get(), frame_.button_feedback_edit_card.get()}) {
    expect_reachable(control);
  }
  // A smaller window is refused.
  resize(400, 300);
  EXPECT_EQ(window().GetSize(), least);
}

TEST_F(WindowLayoutTest, AtEightHundredBySixHundredEditCardCanBeClicked) {
  resize(800, 600);
  show_response();
  expect_reachable(frame_.button_feedback_edit_card.get());
}

TEST_F(WindowLayoutTest, TheListAndTheReviewTextsTakeTheFreeHeight) {
  resize(800, 600);
  show_ready();
  const int list_small = frame_.list_ready_cards.get()->GetSize().y;
  show_response();
  const int prompt_small = frame_.text_prompt.get()->GetSize().y;
  const int response_small = frame_.text_response.get()->GetSize().y;
  resize(1280, 1024);
  draw();
  EXPECT_GT(frame_.text_prompt.get()->GetSize().y, prompt_small + 150);
  EXPECT_GT(frame_.text_response.get()->GetSize().y, response_small + 150);
  cell_->borrow_mut()->session.reset();
  show_ready();
  EXPECT_GT(frame_.list_ready_cards.get()->GetSize().y, list_small + 300);
}

// A failed write names the database and the error, then says what became of the answer.
TEST_F(WindowLayoutTest, ALongStatusWrapsAndShowsItsLastParagraph) {
  resize(800, 600);
  show_response();
  cell_->borrow_mut()->status_text =
      "Could not record the answer in review database /home/someone/a/rather/long/folder/name/for/the/"
      "review/database/deck.brelin-reviews.sqlite3: disk I/O error while writing the answer row\n\nThe answer was "
      "not recorded and the current card remains in the study session.";
  draw();
  for (int round = 0; round < 10; ++round) wxYield();
  wxStaticText& status = *frame_.label_status.get();
  EXPECT_LE(status.GetRect().GetRight(), frame_.panel_root.get()->GetClientSize().x);
  // Unwrapped it would take three lines; wrapped, the first paragraph alone takes two.
  EXPECT_GT(status.GetSize().y, 3 * status.GetCharHeight() + status.GetCharHeight() / 2);
  expect_reachable(frame_.button_feedback_edit_card.get());
}

// After a wrapped status, a one-line status gives the height back to the texts below it.
TEST_F(WindowLayoutTest, AShortStatusAfterAWrappedOneTakesOneLine) {
  resize(800, 600);
  show_response();
  wxStaticText& status = *frame_.label_status.get();
  for (const std::string& text : {std::string(400, 'w') + " end", std::string("Ready.")}) {
    cell_->borrow_mut()->status_text = text;
    draw();
    for (int round = 0; round < 10; ++round) wxYield();
    fprintf(stderr, "DBG size %d x %d min %d x %d best %d x %d\n", status.GetSize().x, status.GetSize().y, status.GetMinSize().x, status.GetMinSize().y, status.GetBestSize().x, status.GetBestSize().y);
  }
  EXPECT_LT(status.GetSize().y, 2 * status.GetCharHeight()) << status.GetLabel();
}

// The height of the summary box left empty below its last line.
int room_below_text(wxTextCtrl& summary) {
  GtkTextView* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(summary.GetHandle())));
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(gtk_text_view_get_buffer(view), &end);
  int top = 0;
  int height = 0;
  gtk_text_view_get_line_yrange(view, &end, &top, &height);
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(view, &visible);
  return visible.height - (top + height);
}

// The deck summary takes the lines its text needs at the width it ends up with, whatever width it was drawn
// at: the card list keeps the rest, in every language, at a start (drawn narrow, then widened) and after a
// status of two lines.
TEST_F(WindowLayoutTest, TheSummaryKeepsNoEmptyLinesOnceTheWindowIsWidened) {
  std::string long_warning = "Warning:";
  for (int word = 0; word < 40; ++word) long_warning += " word" + std::to_string(word);
  const std::string long_status =
      "Could not back up the review database before the session: " + std::string(120, 'x') +
      " (os error 28).";
  cell_->borrow_mut()->startup_warnings = {long_warning};
  for (const Language language : {Language::English, Language::Spanish, Language::Galician}) {
    for (const std::string& status : {std::string(), long_status}) {
      SCOPED_TRACE(testing::Message() << language_code(language) << " status \"" << status << "\"");
      {
        auto state = cell_->borrow_mut();
        state->language = language;
        state->status_text = status;
      }
      resize(window().GetMinSize().x, window().GetMinSize().y);
      show_ready();
      resize(1280, 1024);
      wxTextCtrl& summary = *frame_.text_cycle_summary.get();
      EXPECT_LT(room_below_text(summary), summary.GetCharHeight()) << summary.GetValue();
    }
  }
}

}  // namespace
}  // namespace brelin::test
