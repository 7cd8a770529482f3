// Recording answers and reading and writing stored schedules.
#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "common/text_key_index.h"
#include "engine/review_store.h"
#include "engine/review_store_rows.h"

namespace brelin {
namespace {

using review_rows::kScheduleColumns;
using review_rows::read_card_schedule_row;

// The statements of an answer are prepared once per connection (prepare_cached): an answer runs each of them
// once, and preparing them anew every time cost about a tenth of it.
constexpr std::string_view kInsertReviewEvent =
    "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
    "VALUES (?1, ?2, ?3, ?4)";

// Yields the id SQLite gave the new row, which record_review_in_full needs for the event it
// returns. The guess and the grade are stored as numbers, and prompt_guess_from_value and
// recall_feedback_from_value turn them back when a row is read.
Result<std::int64_t, ReviewStoreError> insert_review_event(ReviewStore& store, std::string_view datum_key,
                                                           std::int64_t at, PromptGuess guess,
                                                           RecallFeedback feedback) {
  auto insert = store.db().prepare_cached(kInsertReviewEvent);
  if (!insert) return fail(std::move(insert).error());
  if (auto bound =
          insert->bind_all(datum_key, at, prompt_guess_value(guess), recall_feedback_value(feedback));
      !bound) {
    return fail(std::move(bound).error());
  }
  if (auto inserted = insert->run(); !inserted) return fail(std::move(inserted).error());
  // The last rowid belongs to the connection, not to this statement, so it has to be read before
  // the connection inserts anything else, such as the schedule that follows.
  return store.db().last_insert_rowid();
}

// Built on the first call and then reused as the same text. The placeholders ?1 to ?14 follow
// kScheduleColumns, so a new column has to be added in that list, here as a placeholder and in the
// SET part, in run_schedule_upsert and in read_card_schedule_row. The conflict branch sets every
// column but the key, so nothing of the former schedule is left in the row.
const std::string& schedule_upsert_sql() {
  static const std::string sql =
      "INSERT INTO card_schedules (" + std::string(kScheduleColumns) +
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
      "ON CONFLICT(datum_key) DO UPDATE SET memory_state = excluded.memory_state, "
      "due_at_unix_seconds = excluded.due_at_unix_seconds, stability_days = excluded.stability_days, "
      "difficulty = excluded.difficulty, elapsed_days = excluded.elapsed_days, "
      "scheduled_days = excluded.scheduled_days, interval_seconds = excluded.interval_seconds, "
      "repetitions = excluded.repetitions, lapses = excluded.lapses, "
      "last_reviewed_at_unix_seconds = excluded.last_reviewed_at_unix_seconds, "
      "last_recall_feedback = excluded.last_recall_feedback, "
      "scheduler_algorithm = excluded.scheduler_algorithm, learning_step_index = "
      "excluded.learning_step_index";
  return sql;
}

const std::string& card_schedule_sql() {
  static const std::string sql =
      "SELECT " + std::string(kScheduleColumns) + " FROM card_schedules WHERE datum_key = ?1";
  return sql;
}

// Two answers of the same second are told apart by id, so their order is the same on every read.
// insert_in_history_order and replay_all_review_histories use the same order and have to change
// with this one. The index review_events_datum_time has these columns in this order.
const std::string& review_history_sql() {
  static const std::string sql = "SELECT " + std::string(review_rows::kReviewEventColumns) +
                                 " FROM review_events WHERE datum_key = ?1 "
                                 "ORDER BY reviewed_at_unix_seconds, id";
  return sql;
}

// The change markers of the answers and of the schedules; none when the pragmas cannot be read. Read inside
// the answer's own transaction they cost no read transaction of their own.
std::optional<std::pair<SqliteTableChangeMarker, SqliteTableChangeMarker>> answer_table_markers(
    ReviewStore& store) {
  auto markers = store.db().table_change_markers("review_events", "card_schedules");
  // The error is dropped on purpose of the return type: unreadable markers leave the caller
  // without a pair but do not make the answer itself fail.
  if (!markers) return std::nullopt;
  return *markers;
}

// Puts `event` among `history` where load_review_history orders it: by time, then id.
void insert_in_history_order(std::vector<ReviewEvent>& history, const ReviewEvent& event) {
  // The search needs a history that is already sorted. With (100, 1) and (200, 2) stored, an event
  // (150, 3) goes between them, and (200, 3) goes after (200, 2) because its id is larger.
  const auto later = std::ranges::upper_bound(history, std::pair{event.reviewed_at_unix_seconds, event.id},
                                              {}, [](const ReviewEvent& stored) {
                                                return std::pair{stored.reviewed_at_unix_seconds, stored.id};
                                              });
  history.insert(later, event);
}

// The one place that binds a schedule, shared by the single upsert and the bulk replacement. It
// resets first because SQLite refuses new bindings on a statement that has been stepped and not
// reset, so the same statement can serve row after row.
Result<void, ReviewStoreError> run_schedule_upsert(SqliteStatement& upsert, const CardSchedule& schedule) {
  upsert.reset();
  // A schedule without a last grade keeps this empty; the column accepts NULL or a number from 1
  // to 4.
  std::optional<std::int64_t> last_grade;
  if (schedule.last_recall_feedback) last_grade = recall_feedback_value(*schedule.last_recall_feedback);
  // The values stand in the order of kScheduleColumns, the key as ?1 and the learning step as ?14.
  // Swapping two neighbours of the same type would still bind and would store them in the wrong
  // columns. The state and the algorithm are written as words, which the table's CHECK lists
  // restrict.
  if (auto bound = upsert.bind_all(
          std::string_view(schedule.datum_key), memory_state_word(schedule.memory_state),
          schedule.due_at_unix_seconds, schedule.stability_days, schedule.difficulty, schedule.elapsed_days,
          schedule.scheduled_days, schedule.interval_seconds, schedule.repetitions, schedule.lapses,
          schedule.last_reviewed_at_unix_seconds, last_grade,
          scheduler_algorithm_word(schedule.scheduler_algorithm), schedule.learning_step_index);
      !bound) {
    return bound;
  }
  return upsert.run();
}

}  // namespace

// Works out the card's schedule by replaying its stored answers from an initial schedule; the row
// in card_schedules is overwritten and never read. Event and schedule are written in one
// transaction, and every failure returns before the commit. The result also carries the history
// with the new answer in it, so a caller need not load it again.
Result<RecordedReview, ReviewStoreError> record_review_in_full(ReviewStore& store, std::string_view datum_key,
                                                               PromptGuess guess, RecallFeedback feedback,
                                                               std::int64_t reviewed_at_unix_seconds) {
  // Inside another transaction the commit is not this answer's own: a rollback may still take it back, so
  // markers read under it would vouch for rows that may never be committed.
  const bool own_commit = !store.db().in_transaction();
  // The history is read under the write lock, so an answer stored by another process in between is part of
  // it.
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  // Taken once the write lock is held and before the first write, so these markers describe the
  // tables as the history below is read from them.
  auto markers_before = own_commit ? answer_table_markers(store) : std::nullopt;
  auto history = load_review_history(store, datum_key);
  if (!history) return fail(std::move(history).error());

  const SchedulerConfig config;
  CardSchedule schedule = initial_card_schedule(std::string(datum_key));
  // A card without answers has an empty history, which is no error: the loop does nothing and the
  // new answer is applied to the initial schedule. With two stored answers next_card_schedule runs
  // three times in all.
  for (const ReviewEvent& event : *history) {
    schedule = next_card_schedule(config, schedule, event.recall_feedback, event.reviewed_at_unix_seconds);
  }
  schedule = next_card_schedule(config, schedule, feedback, reviewed_at_unix_seconds);

  auto id = insert_review_event(store, datum_key, reviewed_at_unix_seconds, guess, feedback);
  if (!id) return fail(std::move(id).error());
  if (auto stored = upsert_card_schedule(store, schedule); !stored) return fail(std::move(stored).error());
  // Taken after both writes and before the commit, so these markers include this answer's changes
  // while the lock still keeps other writers out.
  auto markers_after = own_commit ? answer_table_markers(store) : std::nullopt;
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  ReviewEvent event{*id, std::string(datum_key), reviewed_at_unix_seconds, guess, feedback};
  // The history was loaded before the insert and lacks the new answer, so it is added in memory.
  // This copies the event and has to come before the return below, which moves from it.
  insert_in_history_order(*history, event);
  return RecordedReview{std::move(event), std::move(schedule), std::move(*history), std::move(markers_before),
                        std::move(markers_after)};
}

// Takes the same path as record_review_in_full and keeps just the event; the schedule is stored
// all the same.
Result<ReviewEvent, ReviewStoreError> record_review(ReviewStore& store, std::string_view datum_key,
                                                    PromptGuess guess, RecallFeedback feedback,
                                                    std::int64_t reviewed_at_unix_seconds) {
  auto recorded = record_review_in_full(store, datum_key, guess, feedback, reviewed_at_unix_seconds);
  if (!recorded) return fail(std::move(recorded).error());
  return std::move(recorded->event);
}

// The clock is read before any transaction begins, so a failing clock leaves the database
// untouched.
Result<RecordedReview, ReviewStoreError> record_review_now(ReviewStore& store, std::string_view datum_key,
                                                           PromptGuess guess, RecallFeedback feedback,
                                                           const Clock& clock) {
  auto now = current_unix_seconds(clock);
  if (!now) return fail(std::move(now).error());
  return record_review_in_full(store, datum_key, guess, feedback, *now);
}

// Whatever makes the clock reading fail is reported as ReviewTimeBeforeEpoch.
Result<std::int64_t, ReviewStoreError> current_unix_seconds(const Clock& clock) {
  auto now = read_clock_unix_seconds(clock);
  if (!now) return fail(ReviewStoreError::ReviewTimeBeforeEpoch{});
  return now->unix_seconds;
}

// Needs a row selected with kReviewEventColumns. The key in column 1 is read first, so its error
// is reported ahead of a bad id, time, guess or grade.
Result<ReviewEvent, ReviewStoreError> map_review_event_row(const SqliteStatement& row) {
  ReviewEvent event;
  auto key = row.column_text(1);
  if (!key) return fail(std::move(key).error());
  event.datum_key = std::move(*key);
  if (auto read = review_rows::read_review_event_answer(row, event); !read)
    return fail(std::move(read).error());
  return event;
}

Result<void, ReviewStoreError> review_rows::read_review_event_answer(const SqliteStatement& row,
                                                                     ReviewEvent& event) {
  std::int64_t id = 0;
  if (auto read = row.read_columns(0, id); !read) return read;
  // Column 1 holds the key, so the time, guess and grade start at 2. The id is put into the event
  // only after they have been accepted, which leaves the event unchanged on failure.
  if (auto read = read_answer_time_and_grades(row, 2, event); !read) return read;
  event.id = id;
  return Ok{};
}

// Reads three neighbouring columns into locals and fills the event only when all of them are
// valid. The first column is 2 for a row of kReviewEventColumns and 1 for one of
// kAnswerTallyColumns, which has no id.
Result<void, ReviewStoreError> review_rows::read_answer_time_and_grades(const SqliteStatement& row,
                                                                        int first_column,
                                                                        ReviewEvent& event) {
  std::int64_t at = 0;
  std::uint8_t guess_value = 0;
  std::uint8_t feedback_value = 0;
  if (auto read = row.read_columns(first_column, at, guess_value, feedback_value); !read) return read;
  // A stored number that stands for no known guess ends the read with an error that carries the
  // number, instead of being mapped to some default.
  const auto guess = prompt_guess_from_value(guess_value);
  if (!guess) return fail(ReviewStoreError::InvalidPromptGuess{guess_value});
  const auto feedback = recall_feedback_from_value(feedback_value);
  if (!feedback) return fail(ReviewStoreError::InvalidRecallFeedback{feedback_value});
  event.reviewed_at_unix_seconds = at;
  event.prompt_guess = *guess;
  event.recall_feedback = *feedback;
  return Ok{};
}

// A key without answers gives an empty list, not an error. The rows come oldest first, the order
// in which the scheduler has to be fed.
Result<std::vector<ReviewEvent>, ReviewStoreError> load_review_history(ReviewStore& store,
                                                                       std::string_view datum_key) {
  auto statement = store.db().prepare_cached(review_history_sql());
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, datum_key); !bound) return fail(std::move(bound).error());
  return review_rows::collect_rows<ReviewEvent>(*statement, map_review_event_row);
}

// Scans the whole table once and keeps the rows whose key was asked for, instead of running a
// query per key. A key without a stored row is simply missing from the result. An error in a
// wanted row ends the load without a partial map.
Result<CardSchedulesByKey, ReviewStoreError> load_card_schedules(ReviewStore& store,
                                                                 std::span<const std::string_view> keys) {
  const TextKeyIndex wanted(keys);
  auto statement = store.db().prepare("SELECT " + std::string(kScheduleColumns) + " FROM card_schedules");
  if (!statement) return fail(std::move(statement).error());
  CardSchedulesByKey schedules;
  schedules.reserve(wanted.size());
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return schedules;
    // The view refers to the statement's current row, so it must not be used after the next step.
    auto key = statement->column_text_view(0);
    if (!key) return fail(std::move(key).error());
    // The key's slot is fetched while the row is read; a row of a key not asked for is dropped unchecked.
    const std::uint64_t key_hash = TextKeyIndex::hash(*key);
    wanted.prefetch(key_hash);
    auto read = read_card_schedule_row(*statement);
    if (!wanted.find(*key, key_hash)) continue;
    if (!read) return fail(std::move(read).error());
    auto decoded = decode_card_schedule_row(std::move(*read));
    if (!decoded) return fail(std::move(decoded).error());
    // The key is copied out first because the next line moves the schedule it belongs to.
    std::string stored_key = decoded->datum_key;
    schedules.emplace(std::move(stored_key), std::move(*decoded));
  }
}

Result<std::optional<CardSchedule>, ReviewStoreError> load_card_schedule(ReviewStore& store,
                                                                         std::string_view datum_key) {
  // Kept prepared: every answer reads its card's row back.
  auto statement = store.db().prepare_cached(card_schedule_sql());
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, datum_key); !bound) return fail(std::move(bound).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  // No row means the card has no stored schedule; that is a success with an empty optional, so
  // callers can tell it from a failed read.
  if (!*row) return std::optional<CardSchedule>();
  auto read = read_card_schedule_row(*statement);
  if (!read) return fail(std::move(read).error());
  auto decoded = decode_card_schedule_row(std::move(*read));
  if (!decoded) return fail(std::move(decoded).error());
  return std::optional<CardSchedule>(std::move(*decoded));
}

// Adds the card's row or overwrites it. It begins no transaction, so inside record_review_in_full
// it is committed together with the event.
Result<void, ReviewStoreError> upsert_card_schedule(ReviewStore& store, const CardSchedule& schedule) {
  auto upsert = store.db().prepare_cached(schedule_upsert_sql());
  if (!upsert) return fail(std::move(upsert).error());
  return run_schedule_upsert(*upsert, schedule);
}

// Empties the table and writes the given schedules, so an empty span leaves it empty. No
// transaction is begun here: the deletion and the rows form one step only if the caller holds one.
// If a key occurs twice, the later schedule wins through the conflict branch of the upsert.
Result<void, ReviewStoreError> replace_all_card_schedules(ReviewStore& store,
                                                          std::span<const CardSchedule> schedules) {
  if (auto cleared = store.db().execute("DELETE FROM card_schedules"); !cleared) return cleared;
  // One prepared statement serves every row: a migration may write tens of thousands.
  auto upsert = store.db().prepare(schedule_upsert_sql());
  if (!upsert) return fail(std::move(upsert).error());
  for (const CardSchedule& schedule : schedules) {
    if (auto stored = run_schedule_upsert(*upsert, schedule); !stored) return stored;
  }
  return Ok{};
}

// Sorting brings each card's answers together, oldest first, so one pass is enough. The answers a
// at 200, b at 50 and a at 100 become a at 100, a at 200, b at 50 and give two schedules, a then
// b. The list is taken by value because it is reordered.
std::vector<CardSchedule> replay_all_review_histories(std::vector<ReviewEvent> events) {
  std::stable_sort(events.begin(), events.end(), [](const ReviewEvent& a, const ReviewEvent& b) {
    if (a.datum_key != b.datum_key) return a.datum_key < b.datum_key;
    if (a.reviewed_at_unix_seconds != b.reviewed_at_unix_seconds) {
      return a.reviewed_at_unix_seconds < b.reviewed_at_unix_seconds;
    }
    return a.id < b.id;
  });
  const SchedulerConfig config;
  std::vector<CardSchedule> schedules;
  for (const ReviewEvent& event : events) {
    // Comparing with the last schedule is enough because the events are sorted by key: once the
    // key changes, the former card cannot come up again.
    if (schedules.empty() || schedules.back().datum_key != event.datum_key) {
      schedules.push_back(initial_card_schedule(event.datum_key));
    }
    schedules.back() =
        next_card_schedule(config, schedules.back(), event.recall_feedback, event.reviewed_at_unix_seconds);
  }
  return schedules;
}

// Fetches the stored values in the order of kScheduleColumns, which the argument list has to
// match. Turning them into a CardSchedule is left to decode_card_schedule_row, so a scan can skip
// that work for rows it drops.
Result<CardScheduleRow, ReviewStoreError> review_rows::read_card_schedule_row(const SqliteStatement& row) {
  CardScheduleRow out;
  if (auto read =
          row.read_columns(0, out.datum_key, out.memory_state, out.due_at_unix_seconds, out.stability_days,
                           out.difficulty, out.elapsed_days, out.scheduled_days, out.interval_seconds,
                           out.repetitions, out.lapses, out.last_reviewed_at_unix_seconds,
                           out.last_recall_feedback, out.scheduler_algorithm, out.learning_step_index);
      !read) {
    return fail(std::move(read).error());
  }
  return out;
}

}  // namespace brelin
