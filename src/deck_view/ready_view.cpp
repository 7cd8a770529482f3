// The ready view of the main window: everything between study passes.
#include <algorithm>
#include <initializer_list>
#include <string>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/ready_rows.h"
#include "deck_view/card_list.h"
#include "deck_view/card_menu.h"
#include "deck_view/ready_view_steps.h"

namespace brelin::ready_view {
namespace {

// Writes the summary only when it changed (CR LF in the control counted as LF), keeping the caret of a
// reader who has the focus there.
void write_summary(wxTextCtrl& control, const std::string& text) {
  // Leaving early when the text is the same also keeps the reader's caret, selection and scroll
  // position. Both sides use LF here, because a control that hands back CR LF would otherwise look
  // changed on each render.
  if (normalize_crlf_for_ready_list(control.GetValue().utf8_string()) == text) return;
  const wxString value = wxString::FromUTF8(text);
  long caret = 0;
  // The caret has to be read before the text is replaced, since that moves it. It is cut to the
  // new length: a caret at 40 over a new text of 25 characters lands at 25. Without the focus it
  // goes to 0.
  if (control.HasFocus())
    caret = std::min<long>(control.GetInsertionPoint(), static_cast<long>(value.length()));
  // ChangeValue, unlike SetValue, sends no text event, so this write is not taken for typing.
  control.ChangeValue(value);
  control.SetInsertionPoint(caret);
}

// Brings the sort marks in the menu bar in line with the model. Without a window or a menu bar
// there is nothing to mark.
void check_sort_items(const MainFrame& frame, const ReadyViewModel& view) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  // wxMenuBar::Check asserts on an id that the bar does not hold, so the item is looked up first.
  const auto check = [menu_bar](const MenuItemHandle& item, bool on) {
    if (menu_bar->FindItem(item.id()) != nullptr) menu_bar->Check(item.id(), on);
  };
  const ReadyCardSort sort = view.sort;
  // Each item is told on or off, which also clears the previous mark. With LastReviewed only the
  // third call passes true and the other five pass false; the direction pair below works the same
  // way.
  check(frame.menu_item("menu_sort_deck_order"), sort == ReadyCardSort::DeckOrder);
  check(frame.menu_item("menu_sort_next_scheduled"), sort == ReadyCardSort::NextScheduledReview);
  check(frame.menu_item("menu_sort_last_reviewed"), sort == ReadyCardSort::LastReviewed);
  check(frame.menu_item("menu_sort_prompt_text"), sort == ReadyCardSort::PromptText);
  check(frame.menu_item("menu_sort_response_text"), sort == ReadyCardSort::ResponseText);
  check(frame.menu_item("menu_sort_estimated_recall"), sort == ReadyCardSort::EstimatedRecall);
  check(frame.menu_item("menu_sort_ascending"), view.sort_direction == SortDirection::Ascending);
  check(frame.menu_item("menu_sort_descending"), view.sort_direction == SortDirection::Descending);
}

// Hides the control before emptying it, so the text does not visibly vanish first. An empty
// control is left alone.
void reset_text(wxTextCtrl* text) {
  if (text == nullptr) return;
  text->Hide();
  if (!text->IsEmpty()) text->ChangeValue(wxString());
}

// Undoes what render_session_view shows: headings, card texts, review audio and rating panels go
// away, and the filter controls come back. The headings still receive their labels while hidden.
void reset_review_controls(const MainFrame& frame, const ReadyViewModel& view) {
  show(frame.label_prompt_heading.get(), false);
  set_label(frame.label_prompt_heading.get(), view.prompt_heading);
  reset_text(frame.text_prompt.get());
  show(frame.label_response_heading.get(), false);
  set_label(frame.label_response_heading.get(), view.response_heading);
  reset_text(frame.text_response.get());
  show_enabled(frame.button_review_audio.get(), false);
  show(frame.panel_guess_ratings.get(), false);
  show(frame.label_ready_card_text_filter.get(), true);
  show(frame.text_ready_card_filter.get(), true);
  show(frame.label_ready_card_filter.get(), true);
  show(frame.choice_ready_card_filter.get(), true);
  show(frame.panel_feedback_ratings.get(), false);
  // Hiding the panels does not change the enabled state of their buttons, so they are disabled as
  // well. render_session_view enables the set it needs again.
  for (const auto& button : frame.guess_buttons) enable(button.get(), false);
  for (const auto& button : frame.feedback_buttons) enable(button.get(), false);
  // Naming wxWindow* as the element type lets pointers to different control classes share one
  // list; enable() passes over a null one.
  for (wxWindow* button : std::initializer_list<wxWindow*>{
           frame.button_reveal_response.get(), frame.button_guess_0.get(), frame.button_guess_flag_card.get(),
           frame.button_guess_defer_card.get(), frame.button_feedback_0.get(),
           frame.button_feedback_flag_card.get(), frame.button_feedback_edit_card.get()}) {
    enable(button, false);
  }
}

}  // namespace

void show(wxWindow* window, bool on) {
  if (window != nullptr) window->Show(on);
}

void enable(wxWindow* window, bool on) {
  if (window != nullptr) window->Enable(on);
}

// Sets the label only when it differs, which spares a redraw on renders that change nothing.
// GetLabel gives back mnemonic ampersands too, so a label such as "&Add" compares equal to itself.
void set_label(wxWindow* window, const std::string& text) {
  if (window == nullptr) return;
  const wxString label = wxString::FromUTF8(text);
  if (window->GetLabel() != label) window->SetLabel(label);
}

void show_enabled(wxWindow* window, bool on) {
  if (window == nullptr) return;
  window->Show(on);
  window->Enable(on);
}

// Both `shared` and its `ready` part are dereferenced untested, so the caller must pass a model
// that has a ready view. The function may run for any update of the ready screen, since the
// helpers in this file set states outright instead of toggling them.
void render_ready_view(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& shared) {
  const ReadyScreenModel& model = *shared;
  const ReadyViewModel& view = *model.ready;
  show(frame.panel_start_cycle.get(), true);
  show(frame.label_ready_cards_heading.get(), false);
  if (wxTextCtrl* summary = frame.text_cycle_summary.get()) write_summary(*summary, view.summary);
  fill_ready_list(frame, shared);
  sync_filter_text_control(frame, view.filter_text);
  if (wxChoice* choice = frame.choice_ready_card_filter.get()) {
    // The labels are brought up to date before the index is selected, so the selection is made
    // among the current entries.
    update_card_filter_choice_labels(*choice, view.filter_labels);
    select_current_filter(frame, view.filter_index);
  }
  check_sort_items(frame, view);
  draw_ready_card_buttons(frame, model);
  reset_review_controls(frame, view);
}

}  // namespace brelin::ready_view
