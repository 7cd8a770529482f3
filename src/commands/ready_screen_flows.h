// The flows that draw the main window again after the state changed: each takes the state exclusively for
// the state changes that go with the drawing (app/ready_screen_updates.h) and the card's automatic audio,
// builds the screen's model, releases the state and hands the model to the port.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <functional>
#include <optional>

#include "app/app_state.h"
#include "app/ready_screen_updates.h"
#include "commands/screen_port.h"

namespace brelin {

// The screen as it is now (the selection left alone).
void refresh_ready_screen(const AppStateCell& cell, ScreenPort& screen);

// The screen as it is, with the selection carried over to the list it draws (the top row when its item is
// not shown); the focus stays.
void refresh_ready_screen_keeping_selection_shown(const AppStateCell& cell, ScreenPort& screen);

// After a change of the deck or a card: the selection kept by item key (else the top row), the due count
// recorded as the baseline, the focus to the card list.
void refresh_ready_screen_after_change(const AppStateCell& cell, ScreenPort& screen);

// The same first steps, then the focus to `focus` unless it is Keep.
void refresh_ready_screen_and_focus(const AppStateCell& cell, ScreenPort& screen, ReadyFocus focus);

// After the text filter (`text_changed`) or the card filter changed in the state: during a pass the whole
// screen; otherwise the selection moves to a shown row and the card list is drawn again.
void refresh_card_list_filter(const AppStateCell& cell, ScreenPort& screen, bool text_changed);

// After the selection moved in an unchanged list: the parts of the last drawn model that follow it.
void refresh_card_selection(const AppStateCell& cell, ScreenPort& screen);

// The card menus from the state as it is (a menu opens).
void refresh_card_menus(const AppStateCell& cell, ScreenPort& screen);

// F5: nothing during a pass; otherwise the baseline becomes the due count (empty when the queue cannot be
// built), never with a tone, and the screen is drawn as after a change without moving the focus.
void recount_due_cards(const AppStateCell& cell, ScreenPort& screen);

// What the 60-second recount reaches outside the state; tests put doubles in.
struct ReadyRefreshHooks {
  // Plays the due-review tone; `more_reviews_due` chooses the two-note tone.
  std::function<void(bool more_reviews_due)> play_due_tone;
  // Whether the resident tray icon is visible.
  std::function<bool()> tray_icon_visible;
};

// Whether a rise of the due count may sound now under `policy`.
bool due_tone_allowed(SoundNotificationPolicy policy, bool frame_visible, bool tray_icon_visible);

// One timer step: nothing while a placeholder review store stands in, and during a pass only the copy of the
// review database's log into its file (checkpoint_review_log); otherwise the recount (the tone before the
// screen is drawn) and that copy, then the screen as after a change without moving the focus. A queue
// that cannot be built leaves the baseline and sounds nothing, and the screen is drawn all the same.
// The recount takes the ready view's kept reads while nothing they were read from changed.
void ready_refresh_tick(const AppStateCell& cell, ScreenPort& screen, const ReadyRefreshHooks& hooks);

}  // namespace brelin
