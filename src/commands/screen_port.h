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
// Minimal on purpose; hiding and restoring the window for the tray go through TrayPort
// (commands/resident_tray.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "settings/language.h"
#include "ui/ready_focus.h"

namespace brelin {

// Which flag button of a running pass gets the focus back after its flag was toggled; `Keep` leaves the
// focus where the refresh put it.
enum class FlagRefocus : std::uint8_t { GuessFlagButton = 0, FeedbackFlagButton = 1, Keep = 2 };

class ScreenPort {
 public:
  virtual ~ScreenPort() = default;

  // Renders the ready screen again from the state (status line, summary, card list, rating panels, menus).
  virtual void refresh_ready_screen() = 0;
  // The same after the deck's cards changed: the card list is rebuilt and the selection kept by item key.
  virtual void refresh_ready_screen_after_change() = 0;
  // refresh_ready_screen, then the focus to `focus` (nothing for Keep).
  virtual void refresh_ready_screen_and_focus(ReadyFocus focus) = 0;

  // Between passes: recounts the due cards (the due tone's baseline, never with a tone) and draws the ready
  // screen again; nothing during a pass.
  virtual void recount_due_cards() = 0;

  // The ready-screen control that has the focus now, Keep when none has it.
  virtual ReadyFocus focused_ready_control() = 0;
  // Gives `focus` the keyboard focus; Keep does nothing.
  virtual void focus_ready_control(ReadyFocus focus) = 0;

  // Recomputes the card menus' enable states and labels from the state and the selection.
  virtual void update_card_menu_state() = 0;
  // The Edit, Remove and audio buttons and the card menu after the selection or the list changed.
  virtual void update_ready_card_buttons() = 0;
  // The card list after a filter changed; `text_changed` also recounts the filter choice's labels.
  virtual void apply_ready_list_filter(bool text_changed) = 0;

  // Field 0 of the status bar (the exam and quiz progress texts); an empty text clears it.
  virtual void set_status_bar_text(std::string_view text) = 0;

  // The flag button of the pass that has the focus: GuessFlagButton, FeedbackFlagButton, else Keep.
  virtual FlagRefocus focused_flag_button() = 0;
  // Gives the named flag button the focus; Keep does nothing.
  virtual void focus_flag_button(FlagRefocus button) = 0;

  // The control of the answer area that has the focus (kind None when none of them has it).
  virtual FeedbackFocus focused_feedback_control() = 0;
  // Gives that control the focus again; None does nothing.
  virtual void focus_feedback_control(FeedbackFocus focus) = 0;

  // Sets every menu and control label of the main frame in `language` (after the language changed).
  virtual void apply_main_frame_labels(Language language) = 0;

  // Rebuilds the recent-deck menu items from brelin.ini in `language`, leaving out `open_deck`.
  virtual void build_recent_decks_menu(Language language, const std::filesystem::path& open_deck) = 0;

  // Asks the main frame to close (not forced): its close handling runs and may refuse.
  virtual void close_main_frame() = 0;

  // The Sync menu's login items: "Log &Out" or "&Log In..." on the login item, and both token items
  // enabled only when `logged_in`.
  virtual void update_sync_login_menu_items(Language language, bool logged_in) = 0;

  // The window's look while no deck is open, with `text` on the status line: every menu command off, the
  // ready and review panels hidden and emptied. The only methods start-up calls before a deck is open are
  // this one and show_main_frame.
  virtual void show_no_deck_screen(std::string_view text) = 0;
  // Shows the main frame in the middle of the screen.
  virtual void show_main_frame() = 0;

 protected:
  ScreenPort() = default;
  ScreenPort(const ScreenPort&) = default;
  ScreenPort& operator=(const ScreenPort&) = default;
};

}  // namespace brelin
