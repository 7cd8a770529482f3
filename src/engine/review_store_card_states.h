// Card states: flags, suspensions and deferrals in `card_states`, one row per datum key and state type.
//
// A "flag" or "suspended" row is in force while its end is NULL; ending it writes the current time into the
// row. A "deferred" row is in force while its end lies after the time of the question. Ended rows stay until
// `purge_ended_card_states` or the scrub deletes them. A reverse card's key carries its own states.
//
// Every operation takes an open store and returns its result or a ReviewStoreError: Sqlite for any failure of
// the database (a locked file after the busy timeout, a state type the table refuses), ReviewTimeBeforeEpoch
// when the clock it reads stands before 1970. Single-statement operations leave the database unchanged on
// failure; the bulk operation rolls back as a whole.
//
// Threads: on the thread that owns the store, as every store operation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "engine/review_store.h"
#include "engine/study_item.h"

namespace brelin {

inline constexpr std::string_view kCardStateFlag = "flag";
inline constexpr std::string_view kCardStateSuspended = "suspended";
inline constexpr std::string_view kCardStateDeferred = "deferred";

// On: puts (key, state type) in force, reopening an ended row; a row in force stays as it is.
// Off: writes the clock's time as the end of the row in force; no such row is no error. The clock is read
// before anything is written.
[[nodiscard]] Result<void, ReviewStoreError> set_indefinite_card_state(
    ReviewStore& store, std::string_view datum_key, std::string_view state_type, bool on,
    const Clock& clock = system_wall_clock());
[[nodiscard]] Result<void, ReviewStoreError> set_card_flagged(
    ReviewStore& store, std::string_view datum_key, bool on, const Clock& clock = system_wall_clock());
[[nodiscard]] Result<void, ReviewStoreError> set_card_suspended(
    ReviewStore& store, std::string_view datum_key, bool on, const Clock& clock = system_wall_clock());

// The same for every key of the list, in one write transaction with one prepared statement; every key ended
// gets the same end time. On any failure (the clock included) nothing of the batch remains. An empty list
// commits an empty transaction.
[[nodiscard]] Result<void, ReviewStoreError> set_indefinite_card_state_for_keys(
    ReviewStore& store, std::span<const std::string> datum_keys, std::string_view state_type, bool on,
    const Clock& clock = system_wall_clock());

// Keys whose row of that state type is in force (NULL end).
[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_indefinite_state_keys(ReviewStore& store,
                                                                               std::string_view state_type);
[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_flagged_card_keys(ReviewStore& store);
[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_suspended_card_keys(ReviewStore& store);

// Defers the card until `ended_at_unix_seconds`, replacing any earlier deferral of the key (in force or
// ended); an end in the past simply leaves the row ended.
[[nodiscard]] Result<void, ReviewStoreError> defer_card_until(ReviewStore& store, std::string_view datum_key,
                                                              std::int64_t ended_at_unix_seconds);

// Ends a deferral still in force at the clock's time; a deferral that has run out, or none, stays as it is.
[[nodiscard]] Result<void, ReviewStoreError> clear_card_deferral(
    ReviewStore& store, std::string_view datum_key, const Clock& clock = system_wall_clock());

// Keys deferred past `at_unix_seconds`; a deferral ending exactly then is not listed.
[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_deferred_card_keys(ReviewStore& store,
                                                                            std::int64_t at_unix_seconds);

// Deletes every ended row as of `now_unix_seconds` (a flag or suspension with an end, whatever its value; a
// deferral ending at or before now) and returns how many went.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> purge_ended_card_states(ReviewStore& store,
                                                                              std::int64_t now_unix_seconds);

}  // namespace brelin
