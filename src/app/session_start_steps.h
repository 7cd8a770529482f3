// Steps that every session start shares (study, flagged, exam and quiz starts). Internal to src/app.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/study_session.h"
#include "platform/clock.h"
#include "settings/language.h"

namespace brelin::session_start {

// Builds the status text of a clock that reads before 1970 from the clock's error text.
using ClockFailureText = std::string (*)(Language, std::string_view);

// "No cards are available to start a study session.", translated.
std::string no_cards_text(Language language);

// The first steps of every start: reads the clock and clears `pending_warning`, refuses a deck without cards
// and deletes the card states that have ended by the clock's seconds. On a failure the status says why (the
// clock's text through `clock_failure`, `no_cards` for a deck without cards, "Could not build the study
// queue: {error}" for a failing purge, which also drops the running session) and the result is none; only a
// clock failure leaves `pending_warning` as it was.
std::optional<ClockReading> begin_start(AppState& state, ClockFailureText clock_failure,
                                        std::string (*no_cards)(Language));

// "Could not build the study queue: {error}" as the status, dropping the running session when asked.
void report_queue_failure(AppState& state, std::string_view error, bool drop_session);

// Makes a session over the items at the non-empty `positions` of the deck's study items the running one and
// clears the due-count baseline.
void begin_session(AppState& state, std::span<const std::size_t> positions, SessionKind kind,
                   std::int64_t started_at);

}  // namespace brelin::session_start
