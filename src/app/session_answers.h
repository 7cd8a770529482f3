// The road of one answer and the ends of a study session: the confidence guess that reveals the response,
// the recall grade stored in the review database, the deferral of the current card, and the summary of the
// session, stored as one review pass.
//
// Texts go to `status_text` in the state's language unless an operation returns them as its error. Every
// operation that writes under the current card's key finds that card with current_session_study_item.
//
// Threads: the GUI thread, with the application state borrowed exclusively; the review database is written
// synchronously inside that borrow.
#pragma once

#include <optional>
#include <string>

#include "app/app_state.h"
#include "common/result.h"
#include "engine/scheduler.h"
#include "settings/study_summaries.h"

namespace brelin {

// Shows the response of the current card after `guess` (NotAnswered for a reveal without a guess); the
// status reads "Response shown." also without a session. The caller offers it only while the session waits
// for a guess.
void reveal_response_with_guess(AppState& state, PromptGuess guess);

// Stores `grade` with the pending guess for the current card, counts the answer and moves to the next card;
// status "Recorded attempt {review_id} for card {completed_index} of {total_cards}.". After the last card of
// the queue the result is the session's summary, already stored as a review pass (status "Recorded attempt
// {review_id} and completed all {total_cards} cards." joined with the pass's warning, if any); the session
// then stays, its cursor back at 0, until the caller ends it with end_study_session.
// Failures leave the session as it was and set the status: "No datum is available to record." (no current
// card), "Prompt guess required before feedback." (no guess yet), "Could not record the answer in review
// database {review_db_path}: {error}..." (the store refused the answer, or the reversed-card keys could not
// be read to find the card).
std::optional<SessionSummary> record_feedback(AppState& state, RecallFeedback grade);

// Stores the summary as a review pass with one item per logged answer. None when stored; else the warning
// "Warning: could not record the study session summary in {review_db_path}: {error}...".
std::optional<std::string> record_study_session_summary(AppState& state, const SessionSummary& summary);

// Ends the running session before its last card: drops it, stores its summary (also with no answer) and
// returns it; status "Ended the session early after studying {reviewed_cards} of {total_cards} cards."
// joined with the pass's warning. A clock before 1970 ends it at its start time. Without a session: none,
// status "No cards are available to study.".
std::optional<SessionSummary> end_study_session_early(AppState& state);

// Drops the session, carries the selection over to the card list and sets the status "Ready to start a new
// study session through {total_cards} cards.".
void end_study_session(AppState& state);

// Ends the session as the program ends: one in its middle as end_study_session_early (its pass is stored);
// one whose last card was answered, whose pass is already stored, as end_study_session. Nothing without one.
void end_study_session_on_close(AppState& state);

// What a deferral of the current card left behind.
struct SessionDeferral {
  // False when the deferred card was the last of the queue and the session has ended.
  bool session_continues = true;
  // The summary of an ended session in which at least one answer was recorded, stored as a review pass.
  std::optional<SessionSummary> summary;
};

// Defers the current card, which still waits for its guess, until 24 hours from now and takes it out of the
// queue; the next card becomes current ("Card deferred until tomorrow."), or the session ends when it was
// the last one. Errors (nothing changed): "Prompt guess required before feedback." without a session or
// with the response shown; "No datum is available to record."; the clock's text before 1970; the review
// store's text when the deferral or the reversed-card keys cannot be read.
[[nodiscard]] Result<SessionDeferral, std::string> defer_current_session_card(AppState& state);

}  // namespace brelin
