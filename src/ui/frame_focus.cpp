/*
 * Finds which main-window control has the keyboard focus and gives it back later by the same name.
 * The ready screen does this through one ordered array of window pointers, the answer area through
 * explicit comparisons and a matching switch. Both resolve the weak handles on every call, so a
 * window destroyed in between is passed over.
 */
#include "ui/frame_focus.h"

#include <array>
#include <cstddef>

namespace brelin {
namespace {

// The ready-screen controls in ReadyFocus order (Summary ... Quit).
std::array<wxWindow*, 14> ready_controls(const MainFrame& f) {
  // The position is the meaning: the functions below cast between index and ReadyFocus, so a
  // control moved here without the enum would send the focus to the wrong window.
  return {f.text_cycle_summary.get(),       f.list_ready_cards.get(),         f.text_ready_card_filter.get(),
          f.choice_ready_card_filter.get(), f.button_ready_add_card.get(),    f.button_ready_edit_card.get(),
          f.button_ready_remove_card.get(), f.button_ready_audio.get(),       f.button_start_cycle.get(),
          f.button_force_start_cycle.get(), f.button_review_flagged_cards.get(), f.button_start_exam.get(),
          f.button_start_quiz.get(),        f.button_start_quit.get()};
}

bool has_focus(wxWindow* window) { return window != nullptr && window->HasFocus(); }

void give_focus(wxWindow* window) {
  if (window != nullptr) window->SetFocus();
}

}  // namespace

ReadyFocus focused_ready_control(const MainFrame& frame) {
  const auto controls = ready_controls(frame);
  for (std::size_t index = 0; index < controls.size(); ++index) {
    if (has_focus(controls[index])) return static_cast<ReadyFocus>(index);
  }
  return ReadyFocus::Keep;
}

void focus_ready_control(const MainFrame& frame, ReadyFocus focus, bool deck_has_study_items) {
  // Keep names no control, so it must leave before the cast; other values index the array
  // unchecked and must be below 14.
  if (focus == ReadyFocus::Keep) return;
  if (focus == ReadyFocus::CardList && !deck_has_study_items) focus = ReadyFocus::Summary;
  give_focus(ready_controls(frame)[static_cast<std::size_t>(focus)]);
}

FeedbackFocus focused_feedback_control(const MainFrame& frame) {
  using Kind = FeedbackFocus::Kind;
  if (has_focus(frame.text_response.get())) return {Kind::ResponseText};
  if (has_focus(frame.button_review_audio.get())) return {Kind::ReviewAudio};
  if (has_focus(frame.button_feedback_0.get())) return {Kind::Grade0};
  for (std::size_t index = 0; index < frame.feedback_buttons.size(); ++index) {
    if (has_focus(frame.feedback_buttons[index].get())) {
      // Index 0 is grade 1: with the focus on button_feedback_3 this gives index 2, which
      // focus_feedback_control turns back into the same button.
      return {Kind::Grade, static_cast<std::uint8_t>(index)};
    }
  }
  if (has_focus(frame.button_feedback_flag_card.get())) return {Kind::FeedbackFlag};
  if (has_focus(frame.button_feedback_edit_card.get())) return {Kind::FeedbackEdit};
  return {Kind::None};
}

void focus_feedback_control(const MainFrame& frame, FeedbackFocus focus) {
  using Kind = FeedbackFocus::Kind;
  switch (focus.kind) {
    case Kind::ResponseText: return give_focus(frame.text_response.get());
    case Kind::ReviewAudio: return give_focus(frame.button_review_audio.get());
    case Kind::Grade0: return give_focus(frame.button_feedback_0.get());
    case Kind::Grade:
      // The index comes from the caller, and one of 4 or more would read past the array.
      if (focus.grade_index < frame.feedback_buttons.size()) {
        give_focus(frame.feedback_buttons[focus.grade_index].get());
      }
      return;
    case Kind::FeedbackFlag: return give_focus(frame.button_feedback_flag_card.get());
    case Kind::FeedbackEdit: return give_focus(frame.button_feedback_edit_card.get());
    case Kind::None: return;
  }
}

}  // namespace brelin
