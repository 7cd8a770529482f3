#include "app/session_start_steps.h"

#include <utility>

#include "app/review_db_maintenance.h"
#include "settings/messages.h"

namespace brelin::session_start {

std::optional<ClockReading> read_start_clock(AppState& state, ClockFailureText failure_text) {
  auto clock = read_clock_unix_seconds(*state.services.clock);
  if (!clock) {
    state.status_text = failure_text(state.language, clock_error_text(clock.error()));
    return std::nullopt;
  }
  state.pending_warning.reset();
  return *clock;
}

bool purge_ended_card_states(AppState& state, std::int64_t now) {
  auto purged = purge_ended_card_states_of_deck(state, now);
  if (!purged) report_queue_failure(state, purged.error(), true);
  return purged.has_value();
}

void report_queue_failure(AppState& state, std::string_view error, bool drop_session) {
  if (drop_session) drop_review_session(state.session);
  state.status_text = message_could_not_build_study_queue(state.language, error);
}

void begin_session(AppState& state, std::vector<std::size_t> queue, std::size_t item_count, SessionKind kind,
                   std::int64_t started_at) {
  auto session = new_session_queue(std::move(queue), item_count, kind, started_at);
  // Every caller has checked that its queue holds a card, so the constructor cannot refuse it.
  state.session = std::move(*session);
  state.due_count_baseline.reset();
}

}  // namespace brelin::session_start
