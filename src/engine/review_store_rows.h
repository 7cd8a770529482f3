// Small row helpers shared by the review-store operation sources. Internal to src/engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "engine/review_store.h"
#include "engine/review_store_error.h"
#include "engine/scheduler.h"
#include "engine/sqlite_db.h"
#include "engine/study_item.h"

namespace brelin::review_rows {

// The columns of `review_events` in the order `map_review_event_row` reads them.
inline constexpr std::string_view kReviewEventColumns =
    "id, datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback";

// Reads the id, time, guess and grade of a row selected with `kReviewEventColumns` into `event`, leaving its
// key alone; the guess is checked before the grade. The first column that does not fit ends the read.
[[nodiscard]] Result<void, ReviewStoreError> read_review_event_answer(const SqliteStatement& row,
                                                                      ReviewEvent& event);

// The columns of `review_events` a tally reads: what kReviewEventColumns selects without the id.
inline constexpr std::string_view kAnswerTallyColumns =
    "datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback";

// Reads the time, guess and grade of a row from `first_column` on (the layout of both column lists above)
// into `event`, leaving its id and key alone; the errors are those of read_review_event_answer.
[[nodiscard]] Result<void, ReviewStoreError> read_answer_time_and_grades(const SqliteStatement& row,
                                                                         int first_column,
                                                                         ReviewEvent& event);

// The columns of `card_schedules` in the order `read_card_schedule_row` reads them.
inline constexpr std::string_view kScheduleColumns =
    "datum_key, memory_state, due_at_unix_seconds, stability_days, difficulty, elapsed_days, scheduled_days, "
    "interval_seconds, repetitions, lapses, last_reviewed_at_unix_seconds, last_recall_feedback, "
    "scheduler_algorithm, learning_step_index";

// Reads the current row of a statement that selected `kScheduleColumns`; the first column that does not fit
// its type ends the read with that error.
[[nodiscard]] Result<CardScheduleRow, ReviewStoreError> read_card_schedule_row(const SqliteStatement& row);

// Steps `statement` to its end, collecting column 0 of every row as text. A failing step or a column that is
// not text ends the read with that error and no partial set.
[[nodiscard]] inline Result<DatumKeySet, ReviewStoreError> collect_key_set(SqliteStatement& statement) {
  DatumKeySet keys;
  while (true) {
    auto row = statement.step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return keys;
    auto key = statement.column_text(0);
    if (!key) return fail(std::move(key).error());
    keys.insert(std::move(*key));
  }
}

// Steps `statement` to its end, turning every row into a T with `read_row(statement)`, which returns
// Result<T, ReviewStoreError>. A failing step or row ends the read with that error and no partial list.
template <class T, class ReadRow>
[[nodiscard]] Result<std::vector<T>, ReviewStoreError> collect_rows(SqliteStatement& statement,
                                                                    ReadRow read_row) {
  std::vector<T> rows;
  while (true) {
    auto stepped = statement.step();
    if (!stepped) return fail(std::move(stepped).error());
    if (!*stepped) return rows;
    auto row = read_row(std::as_const(statement));
    if (!row) return fail(std::move(row).error());
    rows.push_back(std::move(*row));
  }
}

// Prepares `sql`, binds `values` to ?1, ?2, ... and runs it to its end.
template <class... Values>
[[nodiscard]] Result<void, ReviewStoreError> run_statement(SqliteDb& db, std::string_view sql,
                                                           const Values&... values) {
  auto statement = db.prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind_all(values...); !bound) return bound;
  return statement->run();
}

// Resets a statement prepared once for many rows, binds the next row's values and runs it.
template <class... Values>
[[nodiscard]] Result<void, ReviewStoreError> rerun_statement(SqliteStatement& statement,
                                                             const Values&... values) {
  statement.reset();
  if (auto bound = statement.bind_all(values...); !bound) return bound;
  return statement.run();
}

// The number of rows the connection's last INSERT, UPDATE or DELETE changed itself.
inline std::uint64_t changed_rows(const SqliteDb& db) { return static_cast<std::uint64_t>(db.changes()); }

}  // namespace brelin::review_rows
