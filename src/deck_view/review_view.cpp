// The guess and response views of a running pass: the current card's texts and the rating panels.
#include <optional>
#include <string>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/card_menu_labels.h"
#include "app/review_audio.h"
#include "app/study_session.h"
#include "deck_view/ready_view_steps.h"
#include "settings/translations.h"

namespace brelin::ready_view {
namespace {

// Shows the text with the caret at its start.
void show_text(wxTextCtrl* control, const std::string& text) {
  if (control == nullptr) return;
  control->ChangeValue(wxString::FromUTF8(text));
  control->SetInsertionPoint(0);
  control->Show();
}

void clear_and_hide(wxTextCtrl* control) {
  if (control == nullptr) return;
  control->ChangeValue(wxString());
  control->Hide();
}

std::string flag_button_label(const AppState& state) {
  auto flagged = flag_target_state(state);
  return translate_message(state.language, flagged && *flagged ? "Unflag Card" : "Flag Card");
}

void hide_ready_controls(const MainFrame& frame) {
  show(frame.panel_start_cycle.get(), false);
  show(frame.label_ready_cards_heading.get(), false);
  show(frame.label_ready_card_text_filter.get(), false);
  show(frame.text_ready_card_filter.get(), false);
}

}  // namespace

void render_session_view(const MainFrame& frame, const AppState& state) {
  const bool guessing = state.session->guess == kNoGuessYet;
  const std::optional<Datum> card = current_session_card_texts(state);
  const bool side_has_audio = current_card_side_audio(state).has_value();
  const Language language = state.language;

  hide_ready_controls(frame);
  set_label(frame.label_prompt_heading.get(),
            translate_message(language, guessing && side_has_audio ? "Prompt; has audio" : "Prompt"));
  show(frame.label_prompt_heading.get(), true);
  show_text(frame.text_prompt.get(), card ? card->prompt : std::string());
  set_label(frame.label_response_heading.get(),
            translate_message(language, !guessing && side_has_audio ? "Response; has audio" : "Response"));
  if (guessing) {
    show(frame.label_response_heading.get(), false);
    clear_and_hide(frame.text_response.get());
  } else {
    show(frame.label_response_heading.get(), true);
    show_text(frame.text_response.get(), card ? card->response : std::string());
  }
  set_label(frame.button_review_audio.get(), translate_message(language, "Play/Stop Audio (Ctrl+P)"));
  show_enabled(frame.button_review_audio.get(), side_has_audio);
  show_enabled(frame.button_ready_audio.get(), false);

  show(frame.panel_guess_ratings.get(), guessing);
  show(frame.panel_feedback_ratings.get(), !guessing);
  for (const auto& button : frame.guess_buttons) enable(button.get(), guessing);
  for (const auto& button : frame.feedback_buttons) enable(button.get(), !guessing);
  const std::string flag_label = flag_button_label(state);
  enable(frame.button_reveal_response.get(), guessing);
  enable(frame.button_guess_0.get(), guessing);
  enable(frame.button_guess_defer_card.get(), guessing);
  enable(frame.button_guess_flag_card.get(), guessing);
  enable(frame.button_feedback_0.get(), !guessing);
  enable(frame.button_feedback_edit_card.get(), !guessing);
  enable(frame.button_feedback_flag_card.get(), !guessing);
  set_label(guessing ? frame.button_guess_flag_card.get() : frame.button_feedback_flag_card.get(), flag_label);
  enable(frame.button_start_exam.get(), false);
  enable(frame.button_start_quiz.get(), false);
}

}  // namespace brelin::ready_view
