/*
 * Composes the status line, status bar and deck summary from the state, with failed reads turned
 * into text of their own instead of errors passed to the caller. The status bar can be built by
 * reading the schedules afresh or from a list that already holds the due times, and both ways end
 * in due_status_text, so they word the same situation alike. The session texts dereference the
 * session and need a running pass.
 */
#include "app/ready_screen_texts.h"

#include <limits>
#include <optional>
#include <vector>

#include "app/card_keys.h"
#include "app/ready_clock_counts.h"
#include "app/ready_list_order.h"
#include "app/session_items.h"
#include "app/status_text.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/time_format.h"
#include "settings/translations.h"

namespace brelin {
namespace {

std::string queue_warning(const AppState& state, const std::string& error) {
  return message_could_not_preview_scheduled_cards(state.language, error);
}

// Subtracts without overflowing at the top. Only a negative `earlier` can push the result past the
// maximum, and adding it to the maximum in the test cannot itself overflow. With `earlier` -10 and
// `later` 5 below the maximum, the limit is the maximum minus 10, `later` exceeds it, and the
// maximum is returned. The low end is not clamped, so `later` should not lie before `earlier`.
std::int64_t saturating_difference(std::int64_t later, std::int64_t earlier) {
  if (earlier < 0 && later > std::numeric_limits<std::int64_t>::max() + earlier) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return later - earlier;
}

std::string schedule_unavailable(const AppState& state) {
  return message_cards_schedule_unavailable(state.language, state.deck.cards().size());
}

// The status bar over the items' due times at `now`.
std::string due_status_text(const AppState& state, const ItemDueTimes& due_times, std::int64_t now) {
  const ReadyClockCounts due = count_ready_clock(due_times, now);
  const std::uint64_t total = due_times.due_at.size();
  // Items due now take precedence over the wait for the next one; the wait is shown only when
  // nothing active is due.
  if (due.active_due > 0) return message_cards_due_now_status(state.language, total, due.active_due);
  if (due.earliest_later) {
    const std::int64_t wait = saturating_difference(*due.earliest_later, now);
    return message_cards_next_review_in(state.language, total, format_duration_units(state.language, wait));
  }
  return message_cards_no_review_scheduled(state.language, total);
}

}  // namespace

std::string session_status_line(const AppState& state) {
  const ReviewSession& session = *state.session;
  const std::string instruction =
      translate_message(state.language, session.guess == kNoGuessYet ? "1-4 guess. 0 ends session."
                                                                     : "1-4 feedback. 0 ends session.");
  if (state.status_text.empty())
    return message_loaded_cards(state.language, state.deck.cards().size(), instruction);
  // The cursor counts from zero and the text from one: cursor 0 in a queue of 20 reads as card 1
  // of 20.
  return message_session_card_status(state.language, state.status_text, session.cursor + 1,
                                     session.queue.size(), instruction);
}

std::string ready_status_line(const AppState& state, const ReadyQueueResult& queue) {
  const std::string word =
      translate_message(state.language, state.deck.cards().empty() ? "Add a card to start." : "Ready.");
  const std::string sentence = state.status_text.empty()
                                   ? message_loaded_cards(state.language, state.deck.cards().size(), word)
                                   : join_status_texts(state.status_text, word);
  // A failed queue does not replace the sentence; its warning is joined after it.
  if (queue) return sentence;
  const std::string warning = queue_warning(state, queue.error());
  return join_status_texts(sentence, warning);
}

std::string session_progress_text(const AppState& state) {
  const ReviewSession& session = *state.session;
  const std::uint64_t total = session.queue.size();
  // There is no default case, so a kind outside the four falls through to the empty string below.
  switch (session.kind) {
    case SessionKind::SessionScheduled:
      return message_scheduled_session_progress(state.language, session.answers, total);
    case SessionKind::SessionUnscheduled:
      return message_unscheduled_session_progress(state.language, session.answers, total);
    case SessionKind::SessionExam:
      return message_exam_progress(state.language, session.answers, total);
    case SessionKind::SessionQuiz:
      return message_quiz_progress(state.language, session.answers, total);
  }
  return {};
}

std::string ready_status_bar_text(AppState& state) {
  auto clock = read_clock_unix_seconds(*state.services.clock);
  // The clock is tested before the empty deck, so a failing clock reports the schedule as
  // unavailable even with no items. An empty deck then returns before any schedule is loaded.
  if (!clock) return schedule_unavailable(state);
  const std::vector<StudyItem>& items = state.deck.items();
  if (items.empty()) return message_cards_no_review_scheduled(state.language, 0);
  auto schedules = load_study_item_schedules(state, items);
  auto suspended = suspended_study_item_indices(state, items);
  auto deferred = deferred_study_item_indices(state, items, clock->unix_seconds);
  // One failed read is enough to give up the whole text, since a due count made without
  // suspensions or deferrals would be wrong.
  if (!schedules || !suspended || !deferred) return schedule_unavailable(state);
  return due_status_text(state, collect_item_due_times(items, **schedules, *suspended, *deferred, {}),
                         clock->unix_seconds);
}

std::string ready_status_bar_text(AppState& state, const ReadyList& list) {
  // Both the counts and the due times must be present, because the counted variant dereferences
  // the due times unchecked.
  if (!list.filter_counts || !list.due_times) return ready_status_bar_text(state);
  return counted_list_status_bar_text(state, list);
}

std::string counted_list_status_bar_text(const AppState& state, const ReadyList& list) {
  // The clock is read only to learn whether it works. The text itself uses the time stored in the
  // list's inputs, so it agrees with the moment the list was computed for.
  if (!read_clock_unix_seconds(*state.services.clock)) return schedule_unavailable(state);
  if (list.items().empty()) return message_cards_no_review_scheduled(state.language, 0);
  return due_status_text(state, *list.due_times, list.inputs.now);
}

std::string ready_summary_text(const AppState& state, const ReadyQueueResult& queue) {
  return ready_summary_text(state, queue, state.deck.card_marks().duplicate_prompt_cards);
}

std::string ready_summary_text(const AppState& state, const ReadyQueueResult& queue,
                               std::uint64_t duplicate_prompt_cards) {
  std::optional<ScheduledNowSummary> scheduled_now;
  // Stays empty when the queue failed, so the summary is composed without scheduled numbers and
  // the failure appears among the warnings.
  if (queue) scheduled_now = ScheduledNowSummary{queue->scheduled_cards, queue->due_cards};
  const std::string summary = message_ready_screen_deck_summary(
      state.language, state.deck.cards().size(), state.options.minimum_cards_per_session, scheduled_now,
      path_display_text(state.review_db_path));
  std::vector<std::string> warnings;
  if (duplicate_prompt_cards > 0) {
    warnings.push_back(message_duplicate_prompt_warning(state.language, duplicate_prompt_cards));
  }
  warnings.insert(warnings.end(), state.startup_warnings.begin(), state.startup_warnings.end());
  if (!queue) warnings.push_back(queue_warning(state, queue.error()));
  std::string text;
  // Each warning brings its own blank line, so two warnings A and B give A, blank line, B, blank
  // line, summary, and no warnings leave the summary alone.
  for (const std::string& warning : warnings) text += warning + "\n\n";
  return text + summary;
}

}  // namespace brelin
