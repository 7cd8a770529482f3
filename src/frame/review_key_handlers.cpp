// The key map (app/review_keys.h) on every focusable window of the frame, and the review buttons that run no
// command of the table.
#include <utility>

#include <wx/button.h>
#include <wx/frame.h>

#include "app/review_keys.h"
#include "commands/card_commands.h"
#include "commands/study_pass.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

void on_frame_key(FrameContext& context, KeySource source, wxKeyEvent& event) {
  // The borrow is a temporary that ends with this statement, so no borrow of the state is held
  // here when the dispatch or a menu command below runs and takes its own.
  const ReviewPhase phase = current_review_phase(*context.cell->borrow());
  const FrameKey key = read_key_press(event);
  const ReviewAction action = map_frame_key(source, phase, key.character, key.key_code, key.ctrl);
  // The && and || give an order: during a session neither helper is tried, and between passes the
  // shortcut is tried only when no button took the key.
  if (action.kind == ReviewAction::Kind::NoAction) {
    // Between passes a menu shortcut or a ready button's Alt key goes to its command before the focused
    // control (or the toolkit's mnemonic) can take it.
    const bool used =
        phase == ReviewPhase::NoSession &&
        (click_ready_button_by_mnemonic(context.frame, event) || run_menu_shortcut(context.frame, event));
    // Skip(true) lets the key go on to the focused control, Skip(false) ends it here. An unmapped
    // key during a session is thus passed on, which keeps typing and navigation working.
    event.Skip(!used);
    return;
  }
  // The action runs first and its result then decides about the key: when the dispatch returns
  // false, the control still gets it.
  event.Skip(!dispatch_review_action(context.cell, context.ui, context.screen, context.settings, action));
}

// A handle whose window is gone is passed over. Key events do not travel up to parent windows in
// wxWidgets, so each window that can hold the focus needs a binding of its own.
template <class Window>
void bind_frame_key(const FrameContextRef& context, const WindowHandle<Window>& handle, KeySource source) {
  if (Window* window = handle.get()) {
    // The handler keeps its own copy of the context reference, because it runs long after the
    // parameter here has ended.
    window->Bind(wxEVT_KEY_DOWN,
                 [context, source](wxKeyEvent& event) { on_frame_key(*context, source, event); });
  }
}

// Stores a copy of `flow` in the click handler and calls it with the frame context on each click.
// Flows may therefore capture small values, but no references to locals of the binding function.
template <class Flow>
void bind_button(const FrameContextRef& context, const WindowHandle<wxButton>& handle, Flow flow) {
  if (wxButton* button = handle.get()) {
    button->Bind(wxEVT_BUTTON, [context, flow](wxCommandEvent& event) {
      // The click ends here; a skipped button event would travel on to the handlers of the parent
      // windows.
      event.Skip(false);
      flow(*context);
    });
  }
}

}  // namespace

// Reads character and key code separately, since some keys have only the latter. F1 has no Unicode
// character, so `character` keeps its default and only `key_code` is set; for Ctrl+A both hold 65
// and `ctrl` is true.
FrameKey read_key_press(const wxKeyEvent& event) {
  FrameKey key;
  const wxChar character = event.GetUnicodeKey();
  if (character != WXK_NONE) key.character = static_cast<std::uint32_t>(character);
  const int code = event.GetKeyCode();
  // Tested before the cast, as a negative code would turn into a huge unsigned number.
  if (code > 0) key.key_code = static_cast<std::uint32_t>(code);
  key.ctrl = event.ControlDown();
  return key;
}

bool is_ctrl_letter(const FrameKey& key, char letter) {
  return is_ctrl_letter(key.character, key.key_code, key.ctrl, letter);
}

// The key source given here is what lets map_frame_key treat the same key differently on a button,
// in the card list and elsewhere. A new focusable control needs a line here, or the key map does
// not work while it has the focus.
void bind_review_key_handlers(const FrameContextRef& context) {
  constexpr KeySource kWindow = KeySource::Window;
  constexpr KeySource kButton = KeySource::Button;
  const MainFrame& f = context->frame;
  bind_frame_key(context, f.frame, kWindow);
  bind_frame_key(context, f.panel_root, kWindow);
  bind_frame_key(context, f.panel_start_cycle, kWindow);
  bind_frame_key(context, f.text_cycle_summary, kWindow);
  bind_frame_key(context, f.list_ready_cards, KeySource::CardList);
  bind_frame_key(context, f.text_ready_card_filter, kWindow);
  bind_frame_key(context, f.choice_ready_card_filter, kWindow);
  // The list holds pointers so that the handles are not copied, and its entries must all be of one
  // handle type.
  for (const auto* button :
       {&f.button_ready_add_card, &f.button_ready_edit_card, &f.button_ready_remove_card,
        &f.button_ready_audio, &f.button_start_cycle, &f.button_force_start_cycle,
        &f.button_review_flagged_cards, &f.button_start_exam, &f.button_start_quiz, &f.button_start_quit}) {
    bind_frame_key(context, *button, kButton);
  }
  bind_frame_key(context, f.text_prompt, kWindow);
  for (const auto* button :
       {&f.button_reveal_response, &f.button_guess_flag_card, &f.button_guess_defer_card}) {
    bind_frame_key(context, *button, kButton);
  }
  bind_frame_key(context, f.text_response, kWindow);
  bind_frame_key(context, f.button_review_audio, kButton);
  bind_frame_key(context, f.panel_guess_ratings, kWindow);
  bind_frame_key(context, f.panel_feedback_ratings, kWindow);
  bind_frame_key(context, f.button_feedback_edit_card, kButton);
  bind_frame_key(context, f.button_feedback_flag_card, kButton);
  for (const auto& button : f.guess_buttons) bind_frame_key(context, button, kButton);
  bind_frame_key(context, f.button_guess_0, kButton);
  for (const auto& button : f.feedback_buttons) bind_frame_key(context, button, kButton);
  bind_frame_key(context, f.button_feedback_0, kButton);
}

void bind_review_buttons(const FrameContextRef& context) {
  const MainFrame& f = context->frame;
  // Values run from 1 and array places from 0: guess 1 belongs to guess_buttons[0], guess 4 to
  // guess_buttons[3]. Each lambda copies its number, as the loop variable is gone by the time of a
  // click.
  for (std::uint8_t guess = 1; guess <= 4; ++guess) {
    bind_button(context, f.guess_buttons[guess - 1], [guess](FrameContext& c) {
      // The result is dereferenced untested, so prompt_guess_from_value must give a value for each
      // number from 1 to 4.
      on_prompt_guess(c.cell, c.screen, *prompt_guess_from_value(guess));
    });
  }
  bind_button(context, f.button_reveal_response,
              [](FrameContext& c) { on_reveal_response(c.cell, c.screen); });
  bind_button(context, f.button_guess_flag_card, [](FrameContext& c) {
    toggle_card_flag_command(c.cell, c.ui, c.screen, FlagRefocus::GuessFlagButton);
  });
  bind_button(context, f.button_guess_defer_card,
              [](FrameContext& c) { on_defer_session_card(c.cell, c.ui, c.screen); });
  bind_button(context, f.button_review_audio,
              [](FrameContext& c) { on_card_audio(c.cell, c.screen, AudioTarget::CurrentCard); });
  for (std::uint8_t grade = 1; grade <= 4; ++grade) {
    // Same numbering as for the guesses, and recall_feedback_from_value must likewise accept 1 to
    // 4.
    bind_button(context, f.feedback_buttons[grade - 1], [grade](FrameContext& c) {
      on_feedback_grade(c.cell, c.ui, c.screen, *recall_feedback_from_value(grade));
    });
  }
  // The two 0 buttons stand outside the rating arrays and carry no rating; both end the session.
  bind_button(context, f.button_guess_0, [](FrameContext& c) { on_end_session(c.cell, c.ui, c.screen); });
  bind_button(context, f.button_feedback_0, [](FrameContext& c) { on_end_session(c.cell, c.ui, c.screen); });
  bind_button(context, f.button_feedback_flag_card, [](FrameContext& c) {
    toggle_card_flag_command(c.cell, c.ui, c.screen, FlagRefocus::FeedbackFlagButton);
  });
}

}  // namespace brelin
