// Flags, suspensions and deferrals of cards.
#include "engine/review_store_card_states.h"

#include <optional>
#include <utility>

#include "engine/review_store_rows.h"

namespace brelin {
namespace {

using review_rows::rerun_statement;
using review_rows::run_statement;

// Starts, ends, lists and deletes rows of card_states, leaving it to the SQL to decide which rows
// are in force. Flags and suspensions share this statement and the next: starting one writes a
// NULL end over whatever the row held, ending one stamps a time on it. The bulk form reruns one of
// the two inside a transaction. Deferrals have statements of their own, which compare the stored
// end with a time given by the caller or the clock.
constexpr std::string_view kStartState =
    "INSERT INTO card_states (datum_key, state_type, ended_at_unix_seconds) VALUES (?1, ?2, NULL) "
    "ON CONFLICT(datum_key, state_type) DO UPDATE SET ended_at_unix_seconds = NULL";

// The end time is ?1 here, so key and state type move to ?2 and ?3, unlike in kStartState; callers
// must bind in that order. The IS NULL condition preserves the first end: a flag ended at 500 and
// switched off again at 900 still says 500.
constexpr std::string_view kEndState =
    "UPDATE card_states SET ended_at_unix_seconds = ?1 "
    "WHERE datum_key = ?2 AND state_type = ?3 AND ended_at_unix_seconds IS NULL";

}  // namespace

Result<void, ReviewStoreError> set_indefinite_card_state(ReviewStore& store, std::string_view datum_key,
                                                         std::string_view state_type, bool on,
                                                         const Clock& clock) {
  // Switching on stores no time, so it returns before the clock is read and cannot fail on it.
  if (on) return run_statement(store.db(), kStartState, datum_key, state_type);
  auto now = current_unix_seconds(clock);
  if (!now) return fail(std::move(now).error());
  return run_statement(store.db(), kEndState, *now, datum_key, state_type);
}

Result<void, ReviewStoreError> set_card_flagged(ReviewStore& store, std::string_view datum_key, bool on,
                                                const Clock& clock) {
  return set_indefinite_card_state(store, datum_key, kCardStateFlag, on, clock);
}

Result<void, ReviewStoreError> set_card_suspended(ReviewStore& store, std::string_view datum_key, bool on,
                                                  const Clock& clock) {
  return set_indefinite_card_state(store, datum_key, kCardStateSuspended, on, clock);
}

Result<void, ReviewStoreError> set_indefinite_card_state_for_keys(ReviewStore& store,
                                                                  std::span<const std::string> datum_keys,
                                                                  std::string_view state_type, bool on,
                                                                  const Clock& clock) {
  // Every return before the commit leaves the transaction uncommitted, which undoes the keys
  // already written.
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  std::optional<std::int64_t> ended_at;
  if (!on) {
    auto now = current_unix_seconds(clock);
    if (!now) return fail(std::move(now).error());
    // Holds a value exactly when `on` is false; the dereference in the loop relies on that.
    ended_at = *now;
  }
  auto statement = store.db().prepare(on ? kStartState : kEndState);
  if (!statement) return fail(std::move(statement).error());
  for (const std::string& key : datum_keys) {
    // The two branches differ in argument order because the statements number their parameters
    // differently; a change to either SQL text must be matched here.
    auto done = on ? rerun_statement(*statement, std::string_view(key), state_type)
                   : rerun_statement(*statement, *ended_at, std::string_view(key), state_type);
    if (!done) return done;
  }
  return transaction->commit();
}

Result<DatumKeySet, ReviewStoreError> list_indefinite_state_keys(ReviewStore& store,
                                                                 std::string_view state_type) {
  // Rows written by defer_card_until have an end, so asking for the deferred type here does not
  // find them.
  auto statement = store.db().prepare(
      "SELECT datum_key FROM card_states WHERE state_type = ?1 AND ended_at_unix_seconds IS NULL");
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, state_type); !bound) return fail(std::move(bound).error());
  return review_rows::collect_key_set(*statement);
}

Result<DatumKeySet, ReviewStoreError> list_flagged_card_keys(ReviewStore& store) {
  return list_indefinite_state_keys(store, kCardStateFlag);
}

Result<DatumKeySet, ReviewStoreError> list_suspended_card_keys(ReviewStore& store) {
  return list_indefinite_state_keys(store, kCardStateSuspended);
}

Result<void, ReviewStoreError> defer_card_until(ReviewStore& store, std::string_view datum_key,
                                                std::int64_t ended_at_unix_seconds) {
  // The new end wins even when it is earlier: a deferral to 2000 followed by one to 1500 ends at
  // 1500.
  return run_statement(
      store.db(),
      "INSERT INTO card_states (datum_key, state_type, ended_at_unix_seconds) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(datum_key, state_type) DO UPDATE SET "
      "ended_at_unix_seconds = excluded.ended_at_unix_seconds",
      datum_key, kCardStateDeferred, ended_at_unix_seconds);
}

Result<void, ReviewStoreError> clear_card_deferral(ReviewStore& store, std::string_view datum_key,
                                                   const Clock& clock) {
  auto now = current_unix_seconds(clock);
  if (!now) return fail(std::move(now).error());
  // With the clock at 1000, an end of 1500 becomes 1000, which list_deferred_card_keys no longer
  // lists for time 1000 because it compares strictly. An end of 800 is left alone, so it keeps the
  // time at which it ran out.
  return run_statement(
      store.db(),
      "UPDATE card_states SET ended_at_unix_seconds = ?1 WHERE datum_key = ?2 AND state_type = ?3 "
      "AND ended_at_unix_seconds IS NOT NULL AND ended_at_unix_seconds > ?1",
      *now, datum_key, kCardStateDeferred);
}

Result<DatumKeySet, ReviewStoreError> list_deferred_card_keys(ReviewStore& store,
                                                              std::int64_t at_unix_seconds) {
  auto statement = store.db().prepare(
      "SELECT datum_key FROM card_states WHERE state_type = ?1 AND ended_at_unix_seconds IS NOT NULL "
      "AND ended_at_unix_seconds > ?2");
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind_all(kCardStateDeferred, at_unix_seconds); !bound) {
    return fail(std::move(bound).error());
  }
  return review_rows::collect_key_set(*statement);
}

Result<std::uint64_t, ReviewStoreError> purge_ended_card_states(ReviewStore& store,
                                                                std::int64_t now_unix_seconds) {
  // With now at 1000, a deferral ending at 1000 goes and one ending at 1200 stays, the exact
  // counterpart of the strict comparison in list_deferred_card_keys. A flag ending at 1200 goes
  // too, since for other state types having an end is enough. Rows with a NULL end survive
  // whatever their type.
  auto purged = run_statement(store.db(),
                              "DELETE FROM card_states WHERE ended_at_unix_seconds IS NOT NULL "
                              "AND (state_type <> ?1 OR ended_at_unix_seconds <= ?2)",
                              kCardStateDeferred, now_unix_seconds);
  if (!purged) return fail(std::move(purged).error());
  // The count is asked of the connection after the delete, so no other write may be placed between
  // the two.
  return review_rows::changed_rows(store.db());
}

}  // namespace brelin
