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

#include "app/ready_list.h"
#include "app/ready_rows.h"
#include "app/review_audio.h"
#include "app/session_items.h"
#include "deck_view/card_list.h"
#include "deck_view/card_menu.h"
#include "deck_view/ready_view_steps.h"
#include "settings/translations.h"

namespace brelin::ready_view {
namespace {

// Writes the summary only when it changed (CR LF in the control counted as LF), keeping the caret of a
// reader who has the focus there.
void write_summary(wxTextCtrl& control, const std::string& text) {
  if (normalize_crlf_for_ready_list(control.GetValue().utf8_string()) == text) return;
  const wxString value = wxString::FromUTF8(text);
  long caret = 0;
  if (control.HasFocus())
    caret = std::min<long>(control.GetInsertionPoint(), static_cast<long>(value.length()));
  control.ChangeValue(value);
  control.SetInsertionPoint(caret);
}

void check_sort_items(const MainFrame& frame, const AppState& state) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  const auto check = [menu_bar](const MenuItemHandle& item, bool on) {
    if (menu_bar->FindItem(item.id()) != nullptr) menu_bar->Check(item.id(), on);
  };
  const ReadyCardSort sort = state.ready_card_sort;
  check(frame.menu_sort_deck_order, sort == ReadyCardSort::DeckOrder);
  check(frame.menu_sort_next_scheduled, sort == ReadyCardSort::NextScheduledReview);
  check(frame.menu_sort_last_reviewed, sort == ReadyCardSort::LastReviewed);
  check(frame.menu_sort_prompt_text, sort == ReadyCardSort::PromptText);
  check(frame.menu_sort_response_text, sort == ReadyCardSort::ResponseText);
  check(frame.menu_sort_estimated_recall, sort == ReadyCardSort::EstimatedRecall);
  check(frame.menu_sort_ascending, state.ready_card_sort_direction == SortDirection::Ascending);
  check(frame.menu_sort_descending, state.ready_card_sort_direction == SortDirection::Descending);
}

void enable_start_buttons(const MainFrame& frame, const AppState& state, const ReadyViewData& data) {
  const bool has_cards = !state.deck.cards().empty();
  enable(frame.button_start_cycle.get(), data.queue ? data.queue->scheduled_cards > 0 : has_cards);
  const StartCounts counts = start_counts(state, data);
  const bool any_active = counts.active ? *counts.active > 0 : has_cards;
  enable(frame.button_force_start_cycle.get(), any_active);
  enable(frame.button_start_exam.get(), any_active);
  enable(frame.button_start_quiz.get(), any_active);
  enable(frame.button_review_flagged_cards.get(), counts.flagged && *counts.flagged > 0);
}

void reset_text(wxTextCtrl* text) {
  if (text == nullptr) return;
  text->Hide();
  if (!text->IsEmpty()) text->ChangeValue(wxString());
}

void reset_review_controls(const MainFrame& frame, const AppState& state) {
  show(frame.label_prompt_heading.get(), false);
  set_label(frame.label_prompt_heading.get(), translate_message(state.language, "Prompt"));
  reset_text(frame.text_prompt.get());
  show(frame.label_response_heading.get(), false);
  set_label(frame.label_response_heading.get(), translate_message(state.language, "Response"));
  reset_text(frame.text_response.get());
  show_enabled(frame.button_review_audio.get(), false);
  show(frame.panel_guess_ratings.get(), false);
  show(frame.label_ready_card_text_filter.get(), true);
  show(frame.text_ready_card_filter.get(), true);
  show(frame.label_ready_card_filter.get(), true);
  show(frame.choice_ready_card_filter.get(), true);
  show(frame.panel_feedback_ratings.get(), false);
  for (const auto& button : frame.guess_buttons) enable(button.get(), false);
  for (const auto& button : frame.feedback_buttons) enable(button.get(), false);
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

StartCounts start_counts(const AppState& state, const ReadyViewData& data) {
  if (data.list) {
    const ActiveItemCounts counts = count_active_items(*data.list);
    return {counts.active, counts.flagged};
  }
  auto active = list_active_study_items(state);
  auto flagged = list_flagged_study_items(state);
  return {active ? std::optional(*active) : std::nullopt, flagged ? std::optional(*flagged) : std::nullopt};
}

void render_ready_view(const MainFrame& frame, const AppState& state, const ReadyViewData& data) {
  show(frame.panel_start_cycle.get(), true);
  show(frame.label_ready_cards_heading.get(), false);
  if (wxTextCtrl* summary = frame.text_cycle_summary.get()) {
    write_summary(*summary, ready_summary_text(state, data.queue, data.duplicate_prompt_cards));
  }
  rebuild_ready_items(frame, state, data);
  sync_filter_text_control(frame, state);
  update_filter_choice_counts(frame, state, data);
  check_sort_items(frame, state);
  update_ready_card_button_states(frame, state, data);
  enable_start_buttons(frame, state, data);
  reset_review_controls(frame, state);
}

}  // namespace brelin::ready_view
