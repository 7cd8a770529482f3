// The guess and response views of a running pass: the current card's texts and the rating panels.
#include <optional>
#include <string>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "deck_view/ready_view_steps.h"

namespace brelin::ready_view {
namespace {

// Shows the text with the caret at its start.
void show_text(wxTextCtrl* control, const std::string& text) {
  // The text is in place before the control appears, so the previous card's text is not seen for a
  // moment. ChangeValue sends no text event.
  if (control == nullptr) return;
  control->ChangeValue(wxString::FromUTF8(text));
  control->SetInsertionPoint(0);
  control->Show();
}

// Emptying the control as well as hiding it means that no response text stays in it while the user
// is still guessing.
void clear_and_hide(wxTextCtrl* control) {
  if (control == nullptr) return;
  control->ChangeValue(wxString());
  control->Hide();
}

// render_ready_view shows these again, except the cards heading, which both views keep hidden.
void hide_ready_controls(const MainFrame& frame) {
  show(frame.panel_start_cycle.get(), false);
  show(frame.label_ready_cards_heading.get(), false);
  show(frame.label_ready_card_text_filter.get(), false);
  show(frame.text_ready_card_filter.get(), false);
}

}  // namespace

// Draws either side of a card from the one flag `guessing`. Apart from the flag label, controls
// that differ between the sides are set in both cases, so the result does not depend on which view
// was drawn before. While guessing, the response is emptied and the guess panel is live;
// afterwards the response is shown and the feedback panel is live.
void render_session_view(const MainFrame& frame, const ReadyScreenModel& model, const ReviewViewModel& view) {
  const bool guessing = view.guessing;
  const bool side_has_audio = view.side_has_audio;

  hide_ready_controls(frame);
  set_label(frame.label_prompt_heading.get(), view.prompt_heading);
  show(frame.label_prompt_heading.get(), true);
  show_text(frame.text_prompt.get(), view.prompt);
  set_label(frame.label_response_heading.get(), view.response_heading);
  if (guessing) {
    show(frame.label_response_heading.get(), false);
    clear_and_hide(frame.text_response.get());
  } else {
    show(frame.label_response_heading.get(), true);
    show_text(frame.text_response.get(), view.response);
  }
  set_label(frame.button_review_audio.get(), model.audio_button_label);
  // The review audio button follows the side being shown, so it can come and go between the guess
  // and the response of one card. The ready view's own audio button is off throughout a pass.
  show_enabled(frame.button_review_audio.get(), side_has_audio);
  show_enabled(frame.button_ready_audio.get(), false);

  show(frame.panel_guess_ratings.get(), guessing);
  show(frame.panel_feedback_ratings.get(), !guessing);
  // Enabled state follows panel visibility, so the buttons of the hidden panel cannot be used.
  for (const auto& button : frame.guess_buttons) enable(button.get(), guessing);
  for (const auto& button : frame.feedback_buttons) enable(button.get(), !guessing);
  const std::string& flag_label = view.flag_label;
  enable(frame.button_reveal_response.get(), guessing);
  enable(frame.button_guess_0.get(), guessing);
  enable(frame.button_guess_defer_card.get(), guessing);
  enable(frame.button_guess_flag_card.get(), guessing);
  enable(frame.button_feedback_0.get(), !guessing);
  enable(frame.button_feedback_edit_card.get(), !guessing);
  enable(frame.button_feedback_flag_card.get(), !guessing);
  // Only the flag button of the visible panel gets the label. The other one may hold an older
  // text, which is replaced when its own side is drawn.
  set_label(guessing ? frame.button_guess_flag_card.get() : frame.button_feedback_flag_card.get(),
            flag_label);
  // A pass is already running, so neither start button may begin another.
  enable(frame.button_start_exam.get(), false);
  enable(frame.button_start_quiz.get(), false);
}

}  // namespace brelin::ready_view
