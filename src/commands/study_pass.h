// The handlers of a study pass in the main window: starting a pass, the guess that reveals the response,
// the grade, deferring the current card, ending the pass early and closing a finished pass with its summary.
// The review keys reach them through dispatch_review_action.
//
// Every handler borrows the state only around the one session operation it calls and releases it before the
// port opens a window; the operations write their own status texts, the handlers decide what the window
// does next (refresh, a box, the summary, the focus).
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "app/review_keys.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "engine/scheduler.h"
#include "settings/app_config.h"
#include "settings/study_summaries.h"

namespace brelin {

// Start a scheduled pass, a pass over every active card, or a pass over the flagged cards; then refresh and
// show a warning the start left behind (show_pending_warning). The start's backup copy, when it runs on a
// thread of its own, comes back through the screen's poster to on_session_start_backup_ended.
void start_scheduled_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);
void force_start_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);
void review_flagged_cards_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The GUI thread's side of a session start's backup copy that is over: finishes it
// (take_ended_session_start_backup) and, when a warning is pending (its failure, or that of a copy an earlier
// step finished), redraws the status line and shows it (show_pending_warning).
void on_session_start_backup_ended(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// Takes the pending warning out of the state and, when there was one, shows it in the information box
// "Warning", so each warning is shown once.
void show_pending_warning(const AppStateCell& cell, UiPort& ui);

// While the pass waits for a guess: reveals the response without a guess (0) and refreshes; true. Otherwise
// nothing; false (the key goes on to the focused control).
bool on_reveal_response(const AppStateCell& cell, ScreenPort& screen);

// The guess buttons 1 to 4 and the digit keys while the pass waits for a guess: reveals the response with
// `guess`, then refreshes (also without a session, when the status says "Response shown.").
void on_prompt_guess(const AppStateCell& cell, ScreenPort& screen, PromptGuess guess);

// Runs the action of a key of the main window (app/review_keys.h map_frame_key); false when it did nothing
// with the key, so that the key goes on to the focused control (NoAction, a digit without a session or above
// 3, audio that did not play, a reveal or an end that did not apply). F5 recounts the due cards and redraws
// the ready screen; Ctrl+F and the card list's keys run their command's flow (settings is brelin.ini).
bool dispatch_review_action(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage& settings, ReviewAction action);

// Plays or stops the pass's current card or the selected card; a playback failure goes to the status line
// and the screen is drawn again.
enum class AudioTarget : std::uint8_t { CurrentCard, SelectedCard };
void on_card_audio(const AppStateCell& cell, ScreenPort& screen, AudioTarget target);

// Records `grade` for the current card; the next card, or the summary after the last card. A refused answer
// (no guess yet, the database failed) only refreshes: the status line says why.
void on_feedback_grade(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, RecallFeedback grade);

// Defers the current card until tomorrow. The pass goes on; or it ends with the summary; or, with no answer
// given, with the box "No Cards Studied" and the focus on the deck summary. A failure shows "Could not edit
// card" and refreshes.
void on_defer_session_card(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// Stops the review audio and ends the pass early with its summary; true when a summary was shown. Without a
// session: status "No cards are available to study.", a refresh, false.
bool on_end_session(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// How on_end_session ended: no pass ran, or the user went on from the summary, or its modal loop ended
// otherwise (the frame was asked to close).
enum class PassEnd : std::uint8_t { NoPass, WentOn, LeftOtherwise };
PassEnd end_session_early_with_summary(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The end of a pass: the summary cue or silence, the summary dialog (its Save Report writes a study session
// report), then on Continue the session ends, the ready screen is refreshed and the focus goes to the card
// list (true); otherwise the main frame is asked to close and the session stays (false).
bool finish_session_step(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, SessionSummary summary);

}  // namespace brelin
