// Every stored answer handed over in id order from inside SQLite's own scan of the answers table, for the
// readers that go through all million answers. Internal to src/engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/delayed_key_lookup.h"
#include "engine/review_store.h"
#include "engine/scheduler.h"
#include "engine/sqlite_row_visit.h"

namespace brelin::review_rows {

// The answer of a visited row (id, key, time, guess, grade), or nothing when a value is not exactly what
// the row reader accepts; the key is a view valid during the visit.
struct VisitedAnswer {
  std::int64_t id = 0;
  std::string_view key;
  AnswerMark mark;
};
[[nodiscard]] inline std::optional<VisitedAnswer> visited_answer(const SqliteRowValues& row) {
  const auto id = row.integer(0);
  const auto key = row.text(1);
  const auto at = row.integer(2);
  const auto guess_value = row.integer(3);
  const auto feedback_value = row.integer(4);
  if (!id || !key || !at || !guess_value || !feedback_value) return std::nullopt;
  if (*guess_value < 0 || *guess_value > UINT8_MAX || *feedback_value < 0 || *feedback_value > UINT8_MAX)
    return std::nullopt;
  const auto guess = prompt_guess_from_value(static_cast<std::uint8_t>(*guess_value));
  const auto feedback = recall_feedback_from_value(static_cast<std::uint8_t>(*feedback_value));
  if (!guess || !feedback) return std::nullopt;
  return VisitedAnswer{*id, *key, AnswerMark{*at, *guess, *feedback}};
}

// The answers whose ids lie from `first` up to, not including, `end` (an `end` of INT64_MAX takes in the
// highest id too): a part of the table that one connection reads while others read the rest.
struct AnswerIdRange {
  std::int64_t first = INT64_MIN;
  std::int64_t end = INT64_MAX;

  bool whole() const { return first == INT64_MIN && end == INT64_MAX; }
  std::string condition() const {
    if (whole()) return {};
    if (end == INT64_MAX) return "id >= " + std::to_string(first);
    return "id >= " + std::to_string(first) + " AND id < " + std::to_string(end);
  }
};

// Calls `visit(const VisitedAnswer&)` for every stored answer of `range` in id order; a `visit` that returns
// bool stops the scan by returning false. Returns true when every answer was visited; false, with some
// visited, when a row does not fit (the step-by-step reading then reports it in its own words), the rows did
// not come in id order, `visit` stopped, or the scan could not be run this way: the caller then starts again
// with that reading. Errors: Sqlite.
template <class Visit>
[[nodiscard]] Result<bool, ReviewStoreError> visit_answers_in_id_order(SqliteDb& db, Visit&& visit,
                                                                       const AnswerIdRange& range = {}) {
  std::int64_t last_id = INT64_MIN;
  auto visit_row = [&](const SqliteRowValues& row) {
    const std::optional<VisitedAnswer> answer = visited_answer(row);
    if (!answer || answer->id <= last_id) return false;
    last_id = answer->id;
    if constexpr (std::is_same_v<decltype(visit(*answer)), bool>) {
      return visit(*answer);
    } else {
      visit(*answer);
      return true;
    }
  };
  return visit_table_rows(db, "id, datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback",
                          "review_events", "id", visit_row, range.condition());
}

// visit_answers_in_id_order for the readers that tally answers by key: every answer `accept` lets through is
// handed to `add(number, mark)` when `keys` (may be null) numbers its key, in id order; each key is looked up
// a few rows after it arrives, so that its slot is fetched meanwhile. An answer `accept` refuses stops the
// scan (false, as any row that does not fit). Only the answers of `range`. Returns and errors as
// visit_answers_in_id_order.
template <class Add, class Accept>
[[nodiscard]] Result<bool, ReviewStoreError> visit_numbered_answers(SqliteDb& db, const TextKeyIndex* keys,
                                                                    Add add, Accept accept,
                                                                    const AnswerIdRange& range = {}) {
  std::optional<DelayedKeyLookup<AnswerMark>> lookup;
  if (keys != nullptr) lookup.emplace(*keys);
  const auto add_found = [&add](std::optional<std::uint32_t> number, const AnswerMark& mark) {
    if (number) add(*number, mark);
  };
  auto visited = visit_answers_in_id_order(
      db,
      [&](const VisitedAnswer& answer) {
        if (!accept(answer)) return false;
        if (lookup) lookup->take(answer.key, answer.mark, add_found);
        return true;
      },
      range);
  if (visited && *visited && lookup) lookup->finish(add_found);
  return visited;
}

}  // namespace brelin::review_rows
