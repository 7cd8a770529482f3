/*
 * Carries a study pass from its start through guesses and grades to the summary. Each handler
 * changes the AppState through the session functions, then has the screen drawn from the result.
 * Keys enter through dispatch_review_action, whose result says whether the key was used up. A pass
 * that ends with a summary, by a last grade, a deferral or an early end, goes through
 * finish_session_step, which shows the summary before it ends the session. Mutable borrows are
 * kept to a statement or a small block that is over before a redraw or a dialog, since those can
 * need the state again.
 */
#include "commands/study_pass.h"
#include "commands/ready_screen_flows.h"

#include <utility>

#include "app/review_audio.h"
#include "app/review_db_maintenance.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "commands/card_commands.h"
#include "commands/command_table.h"
#include "exams/report_files.h"
#include "settings/translations.h"

namespace brelin {
namespace {

using StartOperation = void (*)(AppState&, const SessionStartBackup::Ended&);

// Brings the end of a session start's backup copy back to the GUI thread.
SessionStartBackup::Ended backup_ended_notice(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  // Weak: the copy's thread must never be the last owner of the state that waits for it.
  return [post = screen.main_window_poster(), weak = std::weak_ptr(cell), &ui, &screen] {
    post([weak, &ui, &screen] {
      // The weak pointer is locked only inside the posted closure, so even a brief owning
      // reference stays on the GUI thread. If the state is gone by then, the notice is dropped.
      if (const AppStateCell cell = weak.lock()) on_session_start_backup_ended(cell, ui, screen);
    });
  };
}

void start_pass(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, StartOperation start) {
  start(*cell->borrow_mut(), backup_ended_notice(cell, ui, screen));
  // The borrow above was a temporary and ended with its statement. Drawing comes before the
  // warning, so the box opens over the screen of the new pass.
  refresh_ready_screen(cell, screen);
  show_pending_warning(cell, ui);
}

bool waits_for_guess(const AppStateCell& cell) {
  return current_review_phase(*cell->borrow()) == ReviewPhase::WaitingForGuess;
}

// The summary dialog's Save Report: a new study session report file per press, with the text as shown.
SaveSessionReport session_report_saver(const AppState& state, const SessionSummary& summary) {
  // Holds copies of what it needs, because the dialog calls it after the state's borrow has ended
  // and the summary has been moved. A failure comes back as text for the dialog to show, just as a
  // success does.
  return [language = state.language, deck_path = state.deck_path, review_db_path = state.review_db_path,
          started_at = summary.started_at, finished_at = summary.finished_at,
          services = state.services](std::string_view shown_text) {
    const ReportFile report = build_study_session_report(language, deck_path, review_db_path, started_at,
                                                         finished_at, shown_text, *services.program);
    auto saved = save_new_report_file(report, *services.fs);
    if (!saved) return report_not_saved_text(language, ReportKind::StudySession, saved.error());
    return report_saved_text(language, ReportKind::StudySession, *saved);
  };
}

// The audio key: plays or stops the side the pass shows; false when there is nothing to play, so the key
// goes on to the focused control.
bool toggle_session_audio(const AppStateCell& cell, ScreenPort& screen) {
  if (!current_card_side_audio(*cell->borrow())) return false;
  on_card_audio(cell, screen, AudioTarget::CurrentCard);
  return true;
}

// `digit` counts from zero: 0 to 3 become the enum values 1 to 4, so 2 gives value 3. The same
// digit is a guess before the response is revealed and a grade afterwards. A larger digit, or no
// session, returns false and leaves the key to others.
bool answer_digit(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, std::uint8_t digit) {
  if (digit > 3) return false;
  const ReviewPhase phase = current_review_phase(*cell->borrow());
  if (phase == ReviewPhase::NoSession) return false;
  if (phase == ReviewPhase::WaitingForGuess) {
    on_prompt_guess(cell, screen, static_cast<PromptGuess>(digit + 1));
  } else {
    on_feedback_grade(cell, ui, screen, static_cast<RecallFeedback>(digit + 1));
  }
  return true;
}

}  // namespace

void start_scheduled_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  start_pass(cell, ui, screen, &start_scheduled_review);
}

void force_start_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  start_pass(cell, ui, screen, &force_start_session);
}

void review_flagged_cards_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  start_pass(cell, ui, screen, &start_flagged_review);
}

void show_pending_warning(const AppStateCell& cell, UiPort& ui) {
  std::optional<std::string> warning;
  Language language;
  {
    auto state = cell->borrow_mut();
    // Takes the warning out of the state before the box opens, so it is shown once even if another
    // caller gets here while the box is up.
    warning = std::exchange(state->pending_warning, std::nullopt);
    language = state->language;
  }
  if (warning) show_info_message(ui, translate_message(language, "Warning"), std::move(*warning));
}

void on_session_start_backup_ended(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  bool warned = false;
  {
    auto state = cell->borrow_mut();
    (void)take_ended_session_start_backup(*state);
    warned = state->pending_warning.has_value();
  }
  // Without a warning nothing is redrawn, so a backup that ends quietly in the middle of a card
  // does not disturb the screen or the focus.
  if (!warned) return;
  refresh_ready_screen(cell, screen);
  show_pending_warning(cell, ui);
}

// Revealing without a guess is recorded as NotAnswered. Outside the guess phase it returns false
// and changes nothing.
bool on_reveal_response(const AppStateCell& cell, ScreenPort& screen) {
  if (!waits_for_guess(cell)) return false;
  on_prompt_guess(cell, screen, PromptGuess::NotAnswered);
  return true;
}

// Tests no phase itself; the key handlers here make sure that a guess is awaited before they call
// it.
void on_prompt_guess(const AppStateCell& cell, ScreenPort& screen, PromptGuess guess) {
  reveal_response_with_guess(*cell->borrow_mut(), guess);
  refresh_ready_screen(cell, screen);
}

// True means the key is used up, even when the action ended in an error box. Audio, reveal, early
// end and digits can decline, and their handlers' answers are passed on.
bool dispatch_review_action(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage& settings, ReviewAction action) {
  using Kind = ReviewAction::Kind;
  switch (action.kind) {
    case Kind::ToggleCardFlag:
      run_command(cell, ui, screen, settings, MenuCommandKind::ToggleCardFlag);
      return true;
    case Kind::DeferSessionCard:
      on_defer_session_card(cell, ui, screen);
      return true;
    case Kind::PlayCardAudio:
      return toggle_session_audio(cell, screen);
    case Kind::EditCurrentCard:
      on_edit_session_card(cell, ui, screen);
      return true;
    case Kind::RevealResponse:
      return on_reveal_response(cell, screen);
    case Kind::EndSession:
      return on_end_session(cell, ui, screen);
    case Kind::AnswerDigit:
      return answer_digit(cell, ui, screen, action.digit);
    case Kind::RefreshReadyScreen:
      recount_due_cards(cell, screen);
      return true;
    case Kind::RunCommand:
      // The card list's keys act on the selected card whatever the phase; they always take the key.
      run_command(cell, ui, screen, settings, action.command);
      return true;
    case Kind::NoAction:
      return false;
  }
  // Reached only by a kind that no case above names; the key is then left alone.
  return false;
}

void on_card_audio(const AppStateCell& cell, ScreenPort& screen, AudioTarget target) {
  std::optional<std::string> failure;
  {
    auto state = cell->borrow_mut();
    failure = target == AudioTarget::CurrentCard ? toggle_current_card_audio(*state)
                                                 : toggle_selected_card_audio(*state);
  }
  // No text means the toggle worked, and the screen stays as drawn. A failure goes to the status
  // line under a fresh borrow, as the first one ended with its block.
  if (!failure) return;
  cell->borrow_mut()->status_text = std::move(*failure);
  refresh_ready_screen(cell, screen);
}

void on_feedback_grade(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, RecallFeedback grade) {
  // A summary comes back only when this grade ended the pass; otherwise the redraw shows how the
  // pass goes on.
  std::optional<SessionSummary> summary = record_feedback(*cell->borrow_mut(), grade);
  if (summary) {
    finish_session_step(cell, ui, screen, std::move(*summary));
    return;
  }
  refresh_ready_screen(cell, screen);
}

// There are four outcomes: an error, a pass that ended with a summary, a pass that goes on, and a
// pass that ended with nothing studied. The last one gets a plain message in place of the summary
// dialog.
void on_defer_session_card(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  Language language;
  // Only a starting value, so that the result can be assigned inside the borrow's block and read
  // after it.
  Result<SessionDeferral, std::string> deferral = SessionDeferral{};
  {
    auto state = cell->borrow_mut();
    language = state->language;
    deferral = defer_current_session_card(*state);
  }
  if (!deferral) {
    show_error_message(ui, translate_message(language, "Could not edit card"), std::move(deferral).error());
    return refresh_ready_screen(cell, screen);
  }
  if (deferral->summary) {
    finish_session_step(cell, ui, screen, std::move(*deferral->summary));
    return;
  }
  refresh_ready_screen(cell, screen);
  // With no summary and no continuation, the pass is over without a studied card; the screen is
  // already redrawn when the message appears.
  if (deferral->session_continues) return;
  show_info_message(ui, translate_message(language, "No Cards Studied"),
                    translate_message(language, "No cards were studied in this session."));
  screen.focus_ready_control(ReadyFocus::Summary);
}

bool on_end_session(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  // Also true when the summary led to closing the window: a pass was there, so the key is used up.
  return end_session_early_with_summary(cell, ui, screen) != PassEnd::NoPass;
}

PassEnd end_session_early_with_summary(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  std::optional<SessionSummary> summary;
  {
    auto state = cell->borrow_mut();
    // Stops the card's audio first, since finish_session_step starts the end-of-pass audio later.
    // This happens even when no pass turns out to be running.
    stop_review_audio(*state);
    summary = end_study_session_early(*state);
  }
  if (!summary) {
    refresh_ready_screen(cell, screen);
    return PassEnd::NoPass;
  }
  return finish_session_step(cell, ui, screen, std::move(*summary)) ? PassEnd::WentOn
                                                                    : PassEnd::LeftOtherwise;
}

// Returns false when the dialog's answer was to close the window, true when the program goes on at
// the ready screen.
bool finish_session_step(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, SessionSummary summary) {
  SessionSummaryInput input;
  {
    auto state = cell->borrow_mut();
    play_end_of_pass_audio(*state);
    input.language = state->language;
    input.save_report = session_report_saver(*state, summary);
  }
  // Copied before the next line moves the summary, after which its text could no longer be relied
  // on. The report saver above read its times from the summary for the same reason.
  input.warning = summary.warning;
  input.summary = std::move(summary);
  if (!ui.show_session_summary(input)) {
    // Nothing touches the screen or the state after this request, because the close handling may
    // already have run.
    screen.close_main_frame();
    return false;
  }
  // The session stays in the state while the dialog is open. It must end before the redraw, or the
  // screen would still be drawn for the pass.
  end_study_session(*cell->borrow_mut());
  refresh_ready_screen(cell, screen);
  // Comes after the redraw, because drawing can move the focus itself.
  screen.focus_ready_control(ReadyFocus::CardList);
  return true;
}

}  // namespace brelin
