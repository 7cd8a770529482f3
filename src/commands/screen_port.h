// ScreenPort: what a command flow does to the main window outside modal dialogs.
//
// The flows decide; the screen shows. After a flow has changed the application state it builds the screen's
// model (app/ready_screen_model.h) and asks the port to draw it, to put the keyboard focus back or to write
// the status bar. The wx implementation (frame/) calls the ready screen and frame code; the tests use
// RecordingScreenPort (tests/test_support/scripted_ui_port.h), which records the calls.
//
// Contract for every method: GUI thread only; called with no borrow of the application state held; never
// fails, never opens a modal window. Drawing reads only the model, never the state.
//
// Minimal on purpose; hiding and restoring the window for the tray go through TrayPort
// (commands/resident_tray.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "app/main_window_texts.h"
#include "app/ready_screen_model.h"
#include "ui/ready_focus.h"

namespace brelin {

// Which flag button of a running pass gets the focus back after its flag was toggled; `Keep` leaves the
// focus where the refresh put it.
enum class FlagRefocus : std::uint8_t { GuessFlagButton = 0, FeedbackFlagButton = 1, Keep = 2 };

// Queues a closure onto the GUI thread, where it runs while the main frame exists; dropped unrun otherwise.
// Any thread may call it; copies may live and die on any thread.
using MainWindowPost = std::function<void(std::function<void()>)>;

class ScreenPort {
 public:
  virtual ~ScreenPort() = default;

  // Draws the ready screen from `model` (status line, summary, card list, rating panels, menus) and
  // remembers it; the guess view gives the focus to the prompt, the response view to the response.
  virtual void draw_ready_screen(const ReadyScreenModel& model) = 0;
  // The same after the deck's cards changed, then the focus to the card list (the summary for a deck
  // without study items).
  virtual void draw_ready_screen_after_change(const ReadyScreenModel& model) = 0;
  // draw_ready_screen, then the focus to `focus` (nothing for Keep).
  virtual void draw_ready_screen_and_focus(const ReadyScreenModel& model, ReadyFocus focus) = 0;
  // The card list after a filter changed: the rows (all replaced unless `text_changed`), the text filter,
  // with `text_changed` the filter choice's labels, the card buttons and the card menu. During a pass the
  // whole screen.
  virtual void draw_card_list_filter(const ReadyScreenModel& model, bool text_changed) = 0;
  // The Edit, Remove and audio buttons and the card menu after the selection moved.
  virtual void draw_card_selection(const ReadyScreenModel& model) = 0;
  // The card menus' enable states and labels.
  virtual void draw_card_menus(const ReadyScreenModel& model) = 0;
  // The model drawn last, null before the first; shared, read-only.
  virtual std::shared_ptr<const ReadyScreenModel> last_drawn_model() = 0;
  // Whether the main frame is shown and not minimised (the due tone's policy asks).
  virtual bool main_frame_visible() = 0;

  // The ready-screen control that has the focus now, Keep when none has it.
  virtual ReadyFocus focused_ready_control() = 0;
  // Gives `focus` the keyboard focus; Keep does nothing.
  virtual void focus_ready_control(ReadyFocus focus) = 0;

  // Field 0 of the status bar (the exam and quiz progress texts); an empty text clears it.
  virtual void set_status_bar_text(std::string_view text) = 0;
  // The status line alone, for a run whose dialogs cover the screen, which is not drawn meanwhile.
  virtual void set_status_line(std::string_view text) = 0;

  // The flag button of the pass that has the focus: GuessFlagButton, FeedbackFlagButton, else Keep.
  virtual FlagRefocus focused_flag_button() = 0;
  // Gives the named flag button the focus; Keep does nothing.
  virtual void focus_flag_button(FlagRefocus button) = 0;

  // The control of the answer area that has the focus (kind None when none of them has it).
  virtual FeedbackFocus focused_feedback_control() = 0;
  // Gives that control the focus again; None does nothing.
  virtual void focus_feedback_control(FeedbackFocus focus) = 0;

  // Draws the window's own texts (title, menus, recent decks, login item, control labels); the parts equal
  // to those drawn last stay as they are. The screen model's draws go over the labels it owns, so a flow
  // that changes the language draws the screen afterwards.
  virtual void draw_window_texts(const MainWindowTexts& texts) = 0;

  // The way back to this window for a worker's outcome (the one exception to "GUI thread only" is the
  // poster it returns).
  virtual MainWindowPost main_window_poster() = 0;

  // Asks the main frame to close (not forced): its close handling runs and may refuse.
  virtual void close_main_frame() = 0;

  // The window's look while no deck is open, with `text` on the status line: every menu command off, the
  // ready and review panels hidden and emptied. The only methods start-up calls before a deck is open are
  // this one, draw_window_texts and show_main_frame.
  virtual void show_no_deck_screen(std::string_view text) = 0;
  // Shows the main frame in the middle of the screen.
  virtual void show_main_frame() = 0;

 protected:
  ScreenPort() = default;
  ScreenPort(const ScreenPort&) = default;
  ScreenPort& operator=(const ScreenPort&) = default;
};

}  // namespace brelin
