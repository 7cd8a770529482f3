// The main window's one screen, rendered from the application state: the ready view between passes (status
// line, status bar, deck summary, card list, filters, buttons) and the guess and response views of a running
// pass (prompt, response, rating panels). Nothing is cached between refreshes.
//
// Threads: GUI thread only. No function holds a borrow of the state while another that takes one runs.
#pragma once

#include "app/app_state.h"
#include "ui/main_frame.h"
#include "ui/ready_focus.h"

namespace brelin {

// Renders the whole screen from `state`, which the caller holds borrowed (shared). Changes only
// `shown_items`, `list_refresh_in_progress` and, through the automatic playback, the audio player. The guess
// view gives the focus to the prompt, the response view to the response; the ready view leaves it.
void refresh_ready_screen(const MainFrame& frame, const AppState& state);

// After a change of the deck or a card: recomputes the shown items (selection kept by item key, else the
// first row), records the due count as the baseline (empties it when the queue cannot be computed), renders,
// and focuses the card list (the summary for a deck without study items).
void refresh_ready_screen_after_change(const MainFrame& frame, const AppStateCell& cell);

// The same first steps, then the focus to `focus` unless it is Keep.
void refresh_ready_screen_and_focus(const MainFrame& frame, const AppStateCell& cell, ReadyFocus focus);

// After the text filter (`text_changed`) or the card filter changed in the state: during a pass only
// renders; otherwise recomputes the list, moves the selection to a shown row, refills the rows (all at once
// for a new card filter, with the least change for a new text), recounts the filter choice for a new text and
// updates the card buttons.
void apply_ready_list_filter(const MainFrame& frame, const AppStateCell& cell, bool text_changed);

}  // namespace brelin
