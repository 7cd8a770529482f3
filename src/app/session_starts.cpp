#include "app/session_starts.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/ready_list_order.h"
#include "app/review_db_maintenance.h"
#include "app/session_items.h"
#include "app/session_start_steps.h"
#include "app/status_text.h"
#include "engine/seeded_shuffle.h"
#include "engine/study_queue.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

using session_start::begin_start;
using session_start::no_cards_text;
using session_start::report_queue_failure;

// The positions of a new session's queue in the deck's study items.
struct SessionQueue {
  std::vector<std::size_t> positions;
};

// The item positions an unscheduled session asks, from the deck's items at a time.
using ListItems = Result<std::vector<std::size_t>, std::string> (*)(AppState&, std::span<const StudyItem>,
                                                                    std::int64_t);

std::string no_flagged_cards_text(Language language) {
  return translate_message(language, "No flagged cards are available to study.");
}

// The scheduler's queue over the sessionable items, as positions in the deck's study items.
Result<SessionQueue, std::string> build_scheduled_queue(AppState& state, const ClockReading& clock) {
  const std::vector<StudyItem>& items = state.deck.items();
  // Each item's schedule is looked up once while the schedules are kept, not on every start.
  auto schedules = state.review_read_cache.load_item_schedules(state.review_store, items);
  if (!schedules) return fail(std::move(schedules).error());
  auto sessionable = list_sessionable_study_items(state, items, clock.unix_seconds);
  if (!sessionable) return fail(std::move(sessionable).error());
  return SessionQueue{order_study_queue((*schedules)->by_item, *sessionable, clock.unix_seconds,
                                        clock.unix_nanoseconds, state.options.minimum_cards_per_session)};
}

// The shuffled queue of an unscheduled session over the positions that `list` gives.
Result<SessionQueue, std::string> build_unscheduled_queue(AppState& state, const ClockReading& clock,
                                                          ListItems list) {
  auto positions = list(state, state.deck.items(), clock.unix_seconds);
  if (!positions) return fail(std::move(positions).error());
  seeded_shuffle(std::span<std::size_t>(*positions), clock.unix_nanoseconds);
  return SessionQueue{std::move(*positions)};
}

// Starts the session over a queue that holds at least one card, takes the review-database backup of a
// session start and sets the status from `started` and the backup's warning.
void begin_study_session(AppState& state, SessionQueue queue, SessionKind kind, std::int64_t started_at,
                         const std::string& started, const SessionStartBackup::Ended& backup_ended) {
  session_start::begin_session(state, queue.positions, kind, started_at);
  state.pending_warning = back_up_review_database_on_session_start(state, started, backup_ended);
  state.status_text = join_status_texts(started, state.pending_warning);
}

// How the forced and the flagged start differ: their texts and the items they ask.
struct UnscheduledStart {
  session_start::ClockFailureText clock_failure;
  std::string (*nothing_available)(Language);
  ListItems list;
  std::string (*started)(Language, std::uint64_t);
};

// A failure after the purge keeps the running session.
void start_unscheduled_session(AppState& state, const UnscheduledStart& start,
                               const SessionStartBackup::Ended& backup_ended) {
  const auto clock = begin_start(state, start.clock_failure, start.nothing_available);
  if (!clock) return;
  auto queue = build_unscheduled_queue(state, *clock, start.list);
  if (!queue) return report_queue_failure(state, queue.error(), false);
  if (queue->positions.empty()) {
    state.status_text = start.nothing_available(state.language);
    return;
  }
  const std::string started = start.started(state.language, queue->positions.size());
  begin_study_session(state, std::move(*queue), SessionKind::SessionUnscheduled, clock->unix_seconds, started,
                      backup_ended);
}

}  // namespace

void start_scheduled_review(AppState& state, const SessionStartBackup::Ended& backup_ended) {
  const auto clock = begin_start(state, message_could_not_start_scheduled_session, no_cards_text);
  if (!clock) return;
  auto queue = build_scheduled_queue(state, *clock);
  if (!queue) return report_queue_failure(state, queue.error(), true);
  if (queue->positions.empty()) {
    drop_review_session(state.session);
    state.status_text = message_no_cards_scheduled(state.language, state.options.minimum_cards_per_session);
    return;
  }
  const std::string started = message_started_study_session(state.language, queue->positions.size());
  begin_study_session(state, std::move(*queue), SessionKind::SessionScheduled, clock->unix_seconds, started,
                      backup_ended);
}

void force_start_session(AppState& state, const SessionStartBackup::Ended& backup_ended) {
  start_unscheduled_session(state,
                            {message_could_not_start_scheduled_session, no_cards_text,
                             list_sessionable_study_items, message_force_started_study_session},
                            backup_ended);
}

void start_flagged_review(AppState& state, const SessionStartBackup::Ended& backup_ended) {
  start_unscheduled_session(state,
                            {message_could_not_build_study_queue, no_flagged_cards_text,
                             list_flagged_available_items, message_started_flagged_study_session},
                            backup_ended);
}

}  // namespace brelin
