// The texts of the main window's status line, status bar and deck summary, composed from the application
// state. Pure over the state and the reads they are given, except the two that read for themselves (they take
// the state exclusively); nothing fails: a failed read chooses its own text.
//
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <string>

#include "app/app_state.h"
#include "app/ready_list.h"
#include "common/result.h"

namespace brelin {

using ReadyQueueResult = Result<ReadyQueueCounts, std::string>;

// The status line of a running pass: "{last_status} Card {n} of {total}. {instruction}", or "Loaded {cards}
// cards. {instruction}" when `status_text` is empty; the instruction names guesses before the response is
// shown and feedback after. Requires a session.
std::string session_status_line(const AppState& state);

// The status line of the ready view: `status_text` and "Ready." (or "Add a card to start." for a deck without
// cards), or "Loaded {cards} cards. Ready." when `status_text` is empty; a failed `queue` appends its warning.
std::string ready_status_line(const AppState& state, const ReadyQueueResult& queue);

// The status bar of a running pass: the progress line of its kind (answers of queue length). Requires a
// session.
std::string session_progress_text(const AppState& state);

// The status bar of the ready view: the due count over the study items, or the time until the next review,
// or "no review scheduled", or "schedule unavailable" when the clock or a read fails.
std::string ready_status_bar_text(AppState& state);

// The same text from what `list` has read already, for a list computed with the filter counts; without the
// counts, ready_status_bar_text(state).
std::string ready_status_bar_text(AppState& state, const ReadyList& list);

// The same from a list computed with the filter counts; reads nothing.
std::string counted_list_status_bar_text(const AppState& state, const ReadyList& list);

// The deck summary with the warnings above it (duplicate prompts, the start-up warnings, a failed `queue`),
// separated by blank lines.
std::string ready_summary_text(const AppState& state, const ReadyQueueResult& queue);

// The same with the number of cards with a duplicate prompt counted by the caller
// (count_duplicate_prompt_cards of the state's cards).
std::string ready_summary_text(const AppState& state, const ReadyQueueResult& queue,
                               std::uint64_t duplicate_prompt_cards);

}  // namespace brelin
