/*
 * Carries a study pass from the guess through the grade to its stored summary. Each card needs a
 * guess before a grade is accepted; the answer is written to the store first and only then counted
 * in the session, which moves the cursor on. A pass is summarized when its last card is answered
 * or deferred, or when it is ended early. The summary is a copy, so it can still be stored after
 * the session is dropped, and a failure to store it becomes a warning in the summary and the
 * status text.
 */
#include "app/session_answers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "app/card_state_toggles.h"
#include "app/ready_list_order.h"
#include "app/session_items.h"
#include "app/status_text.h"
#include "common/numbers.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_passes.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// The session's counters and log as a summary ending at `end_time` (never before the start).
SessionSummary summarize_session(const ReviewSession& session, std::int64_t end_time, bool ended_early) {
  SessionSummary summary;
  summary.log = session.log;
  summary.grade_counts = session.grade_counts;
  summary.answers = session.answers;
  summary.unique_items = session.unique_items;
  summary.guess_counts = session.guess_counts;
  summary.total_questions = session.queue.size();
  summary.total_cards = session.total_cards;
  summary.started_at = session.started_at;
  // A clock set back during the pass cannot give a negative length: a start of 1000 and an end of
  // 990 give a finish of 1000 and a duration of 0.
  summary.finished_at = std::max(end_time, session.started_at);
  // finished_at is not before started_at, so the difference fits the unsigned range.
  summary.duration_seconds =
      static_cast<std::uint64_t>(summary.finished_at) - static_cast<std::uint64_t>(summary.started_at);
  summary.ended_early = ended_early;
  summary.was_scheduled = session.kind == SessionKind::SessionScheduled;
  return summary;
}

NewReviewPass review_pass_of(const SessionSummary& summary) {
  NewReviewPass pass;
  pass.started_at = summary.started_at;
  pass.finished_at = summary.finished_at;
  pass.was_scheduled = summary.was_scheduled;
  pass.ended_early = summary.ended_early;
  // The stored initial count comes from total_cards and the stored total from the queue's length
  // at the end; deferrals during the pass have already been taken out of both.
  pass.initial_questions = static_cast<std::int64_t>(summary.total_cards);
  pass.total_questions = static_cast<std::int64_t>(summary.total_questions);
  pass.unique_cards_reviewed = static_cast<std::int64_t>(summary.unique_items);
  pass.items.reserve(summary.log.size());
  for (const SessionLogEntry& entry : summary.log) {
    pass.items.push_back(
        {entry.review_event_id, static_cast<std::int64_t>(entry.position), entry.was_repeat});
  }
  return pass;
}

// Stores the summary's pass and keeps the warning, if any, in the summary too.
void store_summary(AppState& state, SessionSummary& summary) {
  summary.warning = record_study_session_summary(state, summary);
}

// Counts a stored answer at the cursor and moves to the next card; returns the answered 1-based position.
std::uint64_t count_answer(ReviewSession& session, std::int64_t review_event_id, RecallFeedback grade) {
  // The insert fails when this queue entry was answered before, which marks the answer as a
  // repeat; repeats raise `answers` but not `unique_items`.
  const bool repeat = !session.seen.insert(session.queue[session.cursor]).second;
  if (!repeat) ++session.unique_items;
  ++session.answers;
  ++session.guess_counts[session.guess];
  // Grades count from 1 and the slots from 0, so a grade of 1 lands in slot 0 and a grade of 4 in
  // slot 3.
  ++session.grade_counts[static_cast<std::size_t>(grade) - 1];
  const std::uint64_t position = session.cursor + 1;
  session.log.push_back({review_event_id, position, repeat});
  // Wraps after the last card: with five cards and the cursor at 4, the position returned is 5 and
  // the cursor goes back to 0. record_feedback recognizes the end of the pass by that position,
  // not by the cursor.
  session.cursor = (session.cursor + 1) % session.queue.size();
  // Cleared so that the next card needs a guess of its own before it can be graded.
  session.guess = kNoGuessYet;
  return position;
}

// Ends the session whose last card was just deferred; a summary only when something was answered.
std::optional<SessionSummary> end_after_last_deferral(AppState& state, std::int64_t now) {
  std::optional<SessionSummary> summary;
  // Taken before the session is dropped, since it copies the counters and the log. The pass counts
  // as complete, not ended early, because no card is left after the deferred one.
  if (state.session->answers > 0) summary = summarize_session(*state.session, now, false);
  drop_review_session(state.session);
  if (summary) store_summary(state, *summary);
  const std::optional<std::string> warning = summary ? summary->warning : std::nullopt;
  state.status_text =
      join_status_texts(translated_text(state.language, "Card deferred until tomorrow."), warning);
  // The pass may have hidden the selected card; the flows after a pass draw the screen as it is.
  carry_selection_to_current_list(state);
  return summary;
}

}  // namespace

void reveal_response_with_guess(AppState& state, PromptGuess guess) {
  // The guess held here lets record_feedback accept a grade and stops the card from being
  // deferred. Without a session only the status text changes.
  if (state.session) state.session->guess = static_cast<std::uint8_t>(guess);
  state.status_text = translated_text(state.language, "Response shown.");
}

std::optional<SessionSummary> record_feedback(AppState& state, RecallFeedback grade) {
  const StudyItem* item = current_session_study_item(state);
  if (item == nullptr) {
    state.status_text = translated_text(state.language, "No datum is available to record.");
    return std::nullopt;
  }
  if (!state.session || state.session->guess == kNoGuessYet) {
    state.status_text = translated_text(state.language, "Prompt guess required before feedback.");
    return std::nullopt;
  }
  ReviewSession& session = *state.session;
  auto recorded = record_review_now(state.review_store, item->key, static_cast<PromptGuess>(session.guess),
                                    grade, *state.services.clock);
  // Nothing in the session has changed yet, so after a failed write the same card and guess are
  // still in place and the grade can be given again.
  if (!recorded) {
    state.status_text = message_could_not_record_answer(
        state.language, path_display_text(state.review_db_path), review_store_error_text(recorded.error()));
    return std::nullopt;
  }
  // Done right after the write, so that the kept reads can take this answer in instead of reading
  // their tables again; the position spares a search for the key.
  state.review_read_cache.note_answer(*recorded, state.deck.position_of(item->key));
  const ReviewEvent& event = recorded->event;
  const std::uint64_t position = count_answer(session, event.id, grade);
  // With five cards, positions 1 to 4 return no summary and position 5 goes on to build it. The
  // session itself is not dropped here; end_study_session does that.
  if (position != session.queue.size()) {
    state.status_text =
        message_recorded_attempt_for_card(state.language, event.id, position, session.queue.size());
    return std::nullopt;
  }
  // The pass ends at the time stored with its last answer, so no second clock reading is needed.
  SessionSummary summary = summarize_session(session, event.reviewed_at_unix_seconds, false);
  store_summary(state, summary);
  state.status_text = join_status_texts(
      message_recorded_attempt_completed_all(state.language, event.id, position), summary.warning);
  return summary;
}

// Returns the warning text when the pass could not be stored, and nothing on success; the caller
// still has its summary either way.
std::optional<std::string> record_study_session_summary(AppState& state, const SessionSummary& summary) {
  auto stored = insert_review_pass(state.review_store, review_pass_of(summary));
  if (stored) return std::nullopt;
  return message_could_not_record_session_summary_warning(
      state.language, path_display_text(state.review_db_path), review_store_error_text(stored.error()));
}

std::optional<SessionSummary> end_study_session_early(AppState& state) {
  const std::int64_t now = unix_seconds_or_zero(*state.services.clock);
  if (!state.session) {
    state.status_text = translated_text(state.language, "No cards are available to study.");
    return std::nullopt;
  }
  // Unlike a deferral of the last card, this gives a summary even when nothing was answered.
  SessionSummary summary = summarize_session(*state.session, now, true);
  drop_review_session(state.session);
  store_summary(state, summary);
  state.status_text = join_status_texts(
      message_ended_session_early(state.language, summary.answers, summary.total_questions), summary.warning);
  return summary;
}

// Drops the pass without storing it, so a pass with unstored answers has to go through
// end_study_session_early instead.
void end_study_session(AppState& state) {
  drop_review_session(state.session);
  // As after the last deferral: the selection is carried over here, not by the plain redraw that follows.
  carry_selection_to_current_list(state);
  state.due_count_baseline.reset();
  state.status_text = message_ready_to_start_study_session(state.language, state.deck.cards().size());
}

void end_study_session_on_close(AppState& state) {
  if (!state.session) return;
  // The cursor wraps back to 0 only when the last card is answered, which stores the pass.
  const bool pass_stored = state.session->answers > 0 && state.session->cursor == 0;
  // Ending this pass early would store it a second time.
  if (pass_stored) return end_study_session(state);
  (void)end_study_session_early(state);
}

Result<SessionDeferral, std::string> defer_current_session_card(AppState& state) {
  // A card can be deferred only before its guess; once a guess is made it has to be graded.
  if (!state.session || state.session->guess != kNoGuessYet) {
    return fail(translated_text(state.language, "Prompt guess required before feedback."));
  }
  const StudyItem* item = current_session_study_item(state);
  if (item == nullptr) return fail(translated_text(state.language, "No datum is available to record."));
  // An unreadable clock refuses the deferral, because the stored end of the deferral is counted
  // from this time.
  auto now = read_clock_unix_seconds(*state.services.clock);
  if (!now) return fail(std::string(clock_error_text(now.error())));
  // The sum stops at the largest 64-bit value instead of overflowing. The store is written before
  // the queue changes, so a failed write leaves the card in the pass.
  auto deferred = defer_card_until(state.review_store, item->key,
                                   saturating_add_i64(now->unix_seconds, kCardDeferralSeconds));
  if (!deferred) return fail(review_store_error_text(deferred.error()));

  ReviewSession& session = *state.session;
  // The next card slides under the cursor, so the cursor stays put: deferring at cursor 2 of five
  // cards leaves four, with the former fourth card now current.
  session.queue.erase(session.queue.begin() + static_cast<std::ptrdiff_t>(session.cursor));
  if (session.cursor < session.total_cards) --session.total_cards;
  // Deferring the last card leaves the cursor equal to the queue's length, for example 4 of 4, and
  // that ends the pass.
  if (session.cursor < session.queue.size()) {
    state.status_text = translated_text(state.language, "Card deferred until tomorrow.");
    return SessionDeferral{true, std::nullopt};
  }
  return SessionDeferral{false, end_after_last_deferral(state, now->unix_seconds)};
}

}  // namespace brelin
