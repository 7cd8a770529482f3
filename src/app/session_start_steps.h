// Steps that every session start shares (study, flagged, exam and quiz starts). Internal to src/app.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Reads the clock and clears `pending_warning`. On failure only `status_text` changes (the text from
// `failure_text`) and the result is none.
std::optional<ClockReading> read_start_clock(AppState& state, ClockFailureText failure_text);

// Deletes the card states that have ended by `now`. On failure the running session is dropped, the status
// says "Could not build the study queue: {error}" and the result is false.
bool purge_ended_card_states(AppState& state, std::int64_t now);

// "Could not build the study queue: {error}" as the status, dropping the running session when asked.
void report_queue_failure(AppState& state, std::string_view error, bool drop_session);

// Makes a session over the non-empty `queue` the running one and clears the due-count baseline.
void begin_session(AppState& state, std::vector<std::size_t> queue, std::size_t item_count, SessionKind kind,
                   std::int64_t started_at);

}  // namespace brelin::session_start
