/*
 * Draws a ready screen model onto the main frame, as a whole or in the parts a change touches.
 * ReadyScreenView wraps the free drawing functions and keeps a shared copy of the model. Whole
 * draws and filter draws go through remember_and_draw, which also raises filling_list_ while they
 * run; a selection draw replaces the copy without raising the flag, and a menu draw leaves both
 * alone.
 */
#include "deck_view/ready_screen.h"

#include <utility>

#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "deck_view/card_list.h"
#include "deck_view/card_menu.h"
#include "deck_view/ready_view_steps.h"
#include "ui/frame_focus.h"
#include "ui/wrapping_label.h"

namespace brelin {
namespace {

// Beyond this the deck summary scrolls, so that warnings never squeeze the card list out of the window.
constexpr int kMostSummaryLines = 12;

void set_status_bar_text(const MainFrame& frame, const std::string& text) {
  if (wxStatusBar* bar = frame.status_bar.get()) bar->SetStatusText(wxString::FromUTF8(text), 0);
}

void focus_review_text(const MainFrame& frame, const ReadyScreenModel& model) {
  if (!model.review) return;
  // While guessing the prompt takes the focus, afterwards the response.
  wxTextCtrl* text = model.review->guessing ? frame.text_prompt.get() : frame.text_response.get();
  if (text != nullptr) text->SetFocus();
}

}  // namespace

void draw_ready_screen(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& shared) {
  const ReadyScreenModel& model = *shared;
  ready_view::set_label(frame.label_status.get(), model.status_line);
  set_status_bar_text(frame, model.status_bar);
  draw_card_menu_state(frame, model);
  // A review wins over a ready view if a model holds both. With neither, only the status texts,
  // the menus and the fitting below are refreshed.
  if (model.review) {
    ready_view::render_session_view(frame, model, *model.review);
  } else if (model.ready) {
    ready_view::render_ready_view(frame, shared);
  }
  // Fitting comes before Layout, so that the controls are placed by their new heights and not by
  // those of the previous text.
  if (wxStaticText* status = frame.label_status.get()) fit_wrapped_label(*status);
  if (wxTextCtrl* summary = frame.text_cycle_summary.get()) fit_text_to_lines(*summary, kMostSummaryLines);
  if (wxPanel* root = frame.panel_root.get()) root->Layout();
  focus_review_text(frame, model);
}

void draw_status_line(const MainFrame& frame, const std::string& text) {
  // The text goes to the label alone and not into a model, so the next whole draw replaces it with
  // that model's status line.
  ready_view::set_label(frame.label_status.get(), text);
  if (wxStaticText* status = frame.label_status.get()) fit_wrapped_label(*status);
  if (wxPanel* root = frame.panel_root.get()) root->Layout();
}

void draw_card_list_filter(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& shared,
                           bool text_changed) {
  const ReadyScreenModel& model = *shared;
  if (!model.ready) return draw_ready_screen(frame, shared);
  const ReadyViewModel& view = *model.ready;
  fill_ready_list(frame, shared);
  sync_filter_text_control(frame, view.filter_text);
  // Without `text_changed` the choice keeps both its labels and its selected entry; the rows and
  // the text filter are brought up to date either way.
  if (text_changed) {
    if (wxChoice* choice = frame.choice_ready_card_filter.get()) {
      update_card_filter_choice_labels(*choice, view.filter_labels);
    }
    select_current_filter(frame, view.filter_index);
  }
  draw_ready_card_buttons(frame, model);
  // The rows and the selection may have changed; the card commands follow them.
  draw_card_menu_state(frame, model);
}

ReadyScreenView::ReadyScreenView(MainFrame frame) : frame_(std::move(frame)) {
  // Wrapping is set up once here, while the fitting to the text is repeated at every whole draw.
  if (wxTextCtrl* summary = frame_.text_cycle_summary.get()) wrap_text_to_width(*summary, kMostSummaryLines);
}

template <class Draw>
void ReadyScreenView::remember_and_draw(const ReadyScreenModel& model, Draw draw) {
  // The copy is replaced before drawing, so a handler that runs during the draw and asks
  // last_drawn gets the new model. The callbacks pass last_ on, which lets the list share this
  // copy instead of depending on the caller's model.
  last_ = std::make_shared<const ReadyScreenModel>(model);
  // The flag spans the draw call alone, so selection events sent from within it can be told from
  // the user's.
  filling_list_ = true;
  draw();
  filling_list_ = false;
}

void ReadyScreenView::draw(const ReadyScreenModel& model) {
  remember_and_draw(model, [&] { draw_ready_screen(frame_, last_); });
}

void ReadyScreenView::draw_and_focus(const ReadyScreenModel& model, ReadyFocus focus) {
  // The flag is down again when draw returns, so events caused by moving the focus do not count as
  // list filling.
  draw(model);
  if (focus != ReadyFocus::Keep) focus_ready_control(frame_, focus, model.deck_has_study_items);
}

void ReadyScreenView::draw_list_filter(const ReadyScreenModel& model, bool text_changed) {
  remember_and_draw(model, [&] { draw_card_list_filter(frame_, last_, text_changed); });
}

void ReadyScreenView::draw_selection(const ReadyScreenModel& model) {
  // The rows are not filled again, so filling_list_ stays down, but the model is still remembered
  // so that last_drawn reflects the new selection.
  last_ = std::make_shared<const ReadyScreenModel>(model);
  draw_ready_card_buttons(frame_, model);
  draw_card_menu_state(frame_, model);
}

// last_ is not replaced here, so last_drawn keeps returning the model of the draw before.
void ReadyScreenView::draw_menus(const ReadyScreenModel& model) { draw_card_menu_state(frame_, model); }

}  // namespace brelin
