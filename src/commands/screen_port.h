// ScreenPort: what a command flow does to the main window outside modal dialogs.
//
// The flows decide; the screen shows. After a flow has changed the application state it asks the port to
// render the ready screen again, to put the keyboard focus back, to update the card menus or to write the
// status bar. The wx implementation (frame/) calls the ready screen and frame code; the tests use
// RecordingScreenPort (tests/test_support/scripted_ui_port.h), which records the calls.
//
// Contract for every method: GUI thread only; called with no borrow of the application state held (the wx
// side takes its own shared borrow to render); never fails, never opens a modal window.
//
// Minimal on purpose. What the later flows will add, one method each: apply_main_frame_labels (Options, new
// language), update_sync_login_menu_items (sync log-in and log-out), build_recent_decks_menu (deck opened),
// the feedback focus of a running pass (focused_feedback_control / focus_feedback_control), and closing or
// restoring the frame (Quit, tray).
#pragma once

#include <string_view>

#include "ui/ready_focus.h"

namespace brelin {

class ScreenPort {
 public:
  virtual ~ScreenPort() = default;

  // Renders the ready screen again from the state (status line, summary, card list, rating panels, menus).
  virtual void refresh_ready_screen() = 0;
  // The same after the deck's cards changed: the card list is rebuilt and the selection kept by item key.
  virtual void refresh_ready_screen_after_change() = 0;
  // refresh_ready_screen, then the focus to `focus` (nothing for Keep).
  virtual void refresh_ready_screen_and_focus(ReadyFocus focus) = 0;

  // The ready-screen control that has the focus now, Keep when none has it.
  virtual ReadyFocus focused_ready_control() = 0;
  // Gives `focus` the keyboard focus; Keep does nothing.
  virtual void focus_ready_control(ReadyFocus focus) = 0;

  // Recomputes the card menus' enable states and labels from the state and the selection.
  virtual void update_card_menu_state() = 0;

  // Field 0 of the status bar (the exam and quiz progress texts); an empty text clears it.
  virtual void set_status_bar_text(std::string_view text) = 0;

 protected:
  ScreenPort() = default;
  ScreenPort(const ScreenPort&) = default;
  ScreenPort& operator=(const ScreenPort&) = default;
};

}  // namespace brelin
