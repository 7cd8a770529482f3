#include "app/session_start_steps.h"

#include <utility>

#include "app/review_db_maintenance.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin::session_start {

std::string no_cards_text(Language language) {
  return translate_message(language, "No cards are available to start a study session.");
}

std::optional<ClockReading> begin_start(AppState& state, ClockFailureText clock_failure,
                                        std::string (*no_cards)(Language)) {
  auto clock = read_clock_unix_seconds(*state.services.clock);
  if (!clock) {
    state.status_text = clock_failure(state.language, clock_error_text(clock.error()));
    return std::nullopt;
  }
  state.pending_warning.reset();
  if (state.deck.cards().empty()) {
    state.status_text = no_cards(state.language);
    return std::nullopt;
  }
  if (auto purged = purge_ended_card_states_of_deck(state, clock->unix_seconds); !purged) {
    report_queue_failure(state, purged.error(), true);
    return std::nullopt;
  }
  return *clock;
}

void report_queue_failure(AppState& state, std::string_view error, bool drop_session) {
  if (drop_session) drop_review_session(state.session);
  state.status_text = message_could_not_build_study_queue(state.language, error);
}

void begin_session(AppState& state, std::span<const std::size_t> positions, SessionKind kind,
                   std::int64_t started_at) {
  auto session = new_session_queue(item_keys_at(state.deck.items(), positions), kind, started_at);
  // Every caller has checked that its queue holds a card, so the constructor cannot refuse it.
  state.session = std::move(*session);
  state.due_count_baseline.reset();
  // The kept view shares the kept schedules and statistics, which the pass's answers then change in place
  // instead of copying them whole.
  state.review_read_cache.keep_ready_view_memo(nullptr);
}

}  // namespace brelin::session_start
