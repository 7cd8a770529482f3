// The review store: a deck's SQLite review database, opened at schema version 14.
//
// A ReviewStore owns one connection. The only ways to get one are `open_review_store` and
// `open_in_memory_review_store`; both check the file's integrity and bring its schema to version 14 before
// they return. Every operation takes the store and returns its result or a ReviewStoreError.
//
// Threads: a store is used by one thread at a time (it may move between threads); a thread that needs the
// database while another holds a store opens a store of its own. Two stores on one file are kept apart by
// SQLite's locks: every write begins with "BEGIN IMMEDIATE" and waits at most the busy timeout of 5000 ms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/fork_join.h"
#include "common/result.h"
#include "engine/review_store_error.h"
#include "engine/scheduler.h"
#include "engine/sqlite_db.h"
#include "platform/clock.h"

namespace brelin {

class TextKeyIndex;
class StartedQuickCheck;

inline constexpr std::int64_t kReviewSchemaVersion = 14;

class ReviewStore {
 public:
  ReviewStore(ReviewStore&&) noexcept = default;
  ReviewStore& operator=(ReviewStore&&) noexcept = default;
  ReviewStore(const ReviewStore&) = delete;
  ReviewStore& operator=(const ReviewStore&) = delete;
  // Closes the connection; a transaction still open is rolled back by SQLite.
  ~ReviewStore() = default;

  // The connection, for the review-store operations. The store keeps ownership.
  SqliteDb& db() { return db_; }

  // True for a database file that could not take the write-ahead log (its folder cannot share the log's
  // index, as on some network file systems) and so runs with the slower rollback journal. False for a file
  // in write-ahead-log mode and for an in-memory database.
  bool write_ahead_log_unavailable() const { return write_ahead_log_unavailable_; }

 private:
  friend Result<ReviewStore, ReviewStoreError> open_review_store(const std::filesystem::path& path,
                                                                 const std::string& vfs,
                                                                 StartedQuickCheck* started_check);
  friend Result<ReviewStore, ReviewStoreError> open_copied_review_store(const std::filesystem::path& path);
  friend Result<ReviewStore, ReviewStoreError> open_in_memory_review_store();
  friend Result<ReviewStore, ReviewStoreError> open_review_store_for_reading(
      const std::filesystem::path& path);
  explicit ReviewStore(SqliteDb db) : db_(std::move(db)) {}
  // The open of a file store, with its quick check unless `checked_already`.
  static Result<ReviewStore, ReviewStoreError> open_file(const std::filesystem::path& path,
                                                         const std::string& vfs, bool checked_already);

  SqliteDb db_;
  bool write_ahead_log_unavailable_ = false;
};

// ---- Opening and schema ----

// Opens the review database file at `path` (created empty when missing), runs the quick check, puts it in
// write-ahead-log mode with a sync at every commit (keeping the rollback journal where the log cannot be
// used, see write_ahead_log_unavailable) and brings the schema to version 14. While a store is open the
// committed answers may sit in "<path>-wal"; closing the last connection folds them into the file and
// removes the log, so the file alone is the whole database whenever no store is open. The path's bytes
// reach SQLite unchanged and are never read as a URI; `vfs` names another of SQLite's file-system layers
// (empty: the default one). Errors: Sqlite (the file cannot be opened, a path with a NUL byte, a failing
// statement), IntegrityCheckFailed (not a database, damaged pages), UnsupportedSchemaVersions, and the
// stored-value errors of the migration. A failed open hands out no store and leaves the file's content as
// it was. A `started_check` is waited for before anything is written; when it ran on the same file and
// layer and passed, the open runs no check of its own, else it checks as without one.
[[nodiscard]] Result<ReviewStore, ReviewStoreError> open_review_store(
    const std::filesystem::path& path, const std::string& vfs = {},
    StartedQuickCheck* started_check = nullptr);

// The quick check of a review database file, run on a thread of its own over a read-only connection of its
// own, so that a start can read its deck file and build its window while SQLite reads every page. It only
// ever says whether the file passed; open_review_store gives the words of a failure from its own check.
//
// Threads: made, asked and destroyed by one thread at a time (the start-up hands it to the deck opening's
// thread and takes it back with the join). The check's thread touches only its own connection and the
// verdict, which is read after the join; the destructor waits for the check.
class StartedQuickCheck {
 public:
  // Starts checking the file at `path` through the SQLite layer `vfs` (empty: the default one). The file is
  // neither created nor written. Without a thread to be had nothing is checked (started() is false).
  explicit StartedQuickCheck(std::filesystem::path path, std::string vfs = {});
  StartedQuickCheck(const StartedQuickCheck&) = delete;
  StartedQuickCheck& operator=(const StartedQuickCheck&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& vfs() const { return vfs_; }
  // Whether the check got a thread of its own.
  bool started() const { return check_.has_value(); }
  // Waits for the check. True when the file passed it; false when it failed or could not run (a missing
  // file, a journal that a reader may not roll back, no thread to run it on).
  bool passed();

 private:
  std::filesystem::path path_;
  std::string vfs_;
  bool passed_ = false;  // written by the check's thread, read only after the join
  // Last, so that it starts once the members above exist.
  std::optional<ForkedWork> check_;
};

// open_review_store without the quick check, for a file this program has just written whole from a store
// that passed it (the copy a large key move writes) or left as such a store had it. Errors: those of
// open_review_store but IntegrityCheckFailed.
[[nodiscard]] Result<ReviewStore, ReviewStoreError> open_copied_review_store(
    const std::filesystem::path& path);

// A store on a private, empty in-memory database at version 14; each call gives an independent database.
[[nodiscard]] Result<ReviewStore, ReviewStoreError> open_in_memory_review_store();

// The existing review database file at `path` on a read-only connection of its own, with no check, no
// migration and no switch of its journal: for the reads an opening makes ahead, on another thread, while
// the file is still being checked. Only the readers may use it. Errors: Sqlite (a missing file among them).
[[nodiscard]] Result<ReviewStore, ReviewStoreError> open_review_store_for_reading(
    const std::filesystem::path& path);

// How many database pages a connection keeps in memory. Large (up to 128 MiB, filled only as pages are read)
// spares repeated scans their file reads and a move of every answer its spills of dirty pages; it is what
// open_review_store leaves. Small (SQLite's default of 2 MiB) suits one pass over the whole file, which
// would otherwise copy every page it reads into memory. Shrinking frees the pages above the new size.
enum class PageCacheSize { Small, Large };
void set_page_cache_size(ReviewStore& store, PageCacheSize size);
// The size set_page_cache_size left: Large for the large size, Small for any other.
PageCacheSize page_cache_size(ReviewStore& store);

// "PRAGMA quick_check": IntegrityCheckFailed with the first row that is not "ok", or with SQLite's message
// when the check itself fails (for a file that is not a database, "file is not a database").
[[nodiscard]] Result<void, ReviewStoreError> run_review_store_quick_check(ReviewStore& store);

// Judges the stored schema version and brings the database to version 14, then runs the repairs that every
// open runs. All of it is one write transaction: on any failure nothing of it stays in the file.
// Errors: UnsupportedSchemaVersions (a version above 14, of 0 or below, or several versions), Sqlite, and the
// errors of the older-version steps.
[[nodiscard]] Result<void, ReviewStoreError> migrate_review_store_schema(ReviewStore& store);

// Replaces the stored version by `version`, leaving exactly one row. Runs as its own write transaction, or as
// a savepoint inside the caller's. Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> write_review_schema_version(ReviewStore& store,
                                                                         std::int64_t version);

// Whether a table of that exact name exists in the main database. Errors: Sqlite.
[[nodiscard]] Result<bool, ReviewStoreError> review_table_exists(ReviewStore& store, std::string_view table);

// ---- Migrations from versions 1 to 13 and the repairs of every open ----
// Called by migrate_review_store_schema inside its transaction; each one also runs on its own, as one write
// transaction (or a savepoint inside the caller's).

// Runs the numbered steps from `stored_version` up to 14, each followed by its version write.
// Errors: UnsupportedSchemaVersions for a version of 0 or below (nothing changed), InvalidRecallFeedback and
// InvalidPromptGuess for bad stored answers, Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> migrate_older_review_schema(ReviewStore& store,
                                                                         std::int64_t stored_version);

// Rebuilds `brelin_schema_version` without its CHECK constraint, keeping its rows; does nothing when the
// table is missing or has no CHECK. Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> rebuild_schema_version_table(ReviewStore& store);

// Moves the keys of the legacy `card_suspensions` table into indefinite "suspended" rows of `card_states` and
// drops it; does nothing when the table is missing. Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> migrate_card_suspensions_to_states(ReviewStore& store);

// Rebuilds `review_events` with the version-14 definition, keeping every row and id, when its stored
// definition lacks the prompt-guess check. The rebuild runs with foreign keys off so that the answers of
// stored passes stay linked; called inside a transaction, foreign keys must already be off (else Sqlite,
// nothing done). Before it finishes, items of stored passes are checked against the events. Errors: Sqlite (a
// row that breaks the new checks included), ConsistencyCheckFailed for a dangling pass item.
[[nodiscard]] Result<void, ReviewStoreError> rebuild_review_events_table_if_needed(ReviewStore& store);

// Whether `card_reversals` has a column of exactly that name. Errors: Sqlite.
[[nodiscard]] Result<bool, ReviewStoreError> card_reversals_has_column(ReviewStore& store,
                                                                       std::string_view column);

// Memory state and lapse count per datum key, as the answer history gives them.
using MemoryStatesByKey = std::map<std::string, std::pair<MemoryState, std::uint32_t>>;

// Writes each key's memory state and lapses into its `card_schedules` row (keys without a row change
// nothing). Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> recompute_memory_states_from_history(
    ReviewStore& store, const MemoryStatesByKey& states);

// Keys of `legacy_card_reversal_exclusions`, empty when the table does not exist. Errors: Sqlite.
[[nodiscard]] Result<std::unordered_set<std::string>, ReviewStoreError> load_legacy_reversal_exclusions(
    ReviewStore& store);
// Drops `legacy_card_reversal_exclusions` when it exists. Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> drop_legacy_reversal_exclusions(ReviewStore& store);

// ---- Answers and stored schedules ----

// One stored answer; never changed after it is written.
struct ReviewEvent {
  std::int64_t id = 0;
  std::string datum_key;
  std::int64_t reviewed_at_unix_seconds = 0;
  PromptGuess prompt_guess = PromptGuess::NotAnswered;
  RecallFeedback recall_feedback = RecallFeedback::Again;

  friend bool operator==(const ReviewEvent&, const ReviewEvent&) = default;
};

// An answer as record_review stored it, with what it read and wrote for its key: the schedule as stored and
// the key's answers as load_review_history gives them once it is stored (this one included), so that a
// caller keeping either need not read them back.
struct RecordedReview {
  ReviewEvent event;
  CardSchedule schedule;
  std::vector<ReviewEvent> history;
  // The change markers of review_events and card_schedules read under the answer's write lock, before its
  // writes and after them: what they are just before and just after the commit, since a connection's own
  // commit moves none. None where a reading failed, and when the answer was stored inside another
  // transaction, whose rollback could still take it back.
  std::optional<std::pair<SqliteTableChangeMarker, SqliteTableChangeMarker>> markers_before;
  std::optional<std::pair<SqliteTableChangeMarker, SqliteTableChangeMarker>> markers_after;
};

// Stores the answer and the card's schedule replayed from its whole history (loaded inside the same write
// transaction), the new answer applied last. Returns the stored event with its new id. On failure nothing is
// written. Errors: Sqlite, InvalidPromptGuess / InvalidRecallFeedback for a bad stored answer of the key.
[[nodiscard]] Result<ReviewEvent, ReviewStoreError> record_review(ReviewStore& store,
                                                                  std::string_view datum_key,
                                                                  PromptGuess guess, RecallFeedback feedback,
                                                                  std::int64_t reviewed_at_unix_seconds);
// record_review with the key's schedule and history it stored and read.
[[nodiscard]] Result<RecordedReview, ReviewStoreError> record_review_in_full(
    ReviewStore& store, std::string_view datum_key, PromptGuess guess, RecallFeedback feedback,
    std::int64_t reviewed_at_unix_seconds);
// record_review_in_full at the clock's time. Errors: those of record_review and current_unix_seconds.
[[nodiscard]] Result<RecordedReview, ReviewStoreError> record_review_now(
    ReviewStore& store, std::string_view datum_key, PromptGuess guess, RecallFeedback feedback,
    const Clock& clock = system_wall_clock());

// The clock's whole Unix seconds; ReviewTimeBeforeEpoch before 1970.
[[nodiscard]] Result<std::int64_t, ReviewStoreError> current_unix_seconds(
    const Clock& clock = system_wall_clock());

// The key's answers ordered by time, then id; empty when it has none. The first bad row ends the load.
// Errors: Sqlite (a value that does not fit its type), InvalidPromptGuess, InvalidRecallFeedback.
[[nodiscard]] Result<std::vector<ReviewEvent>, ReviewStoreError> load_review_history(
    ReviewStore& store, std::string_view datum_key);

// One stored answer as figures over a history read it: its time, guess and grade, without key or id.
struct AnswerMark {
  std::int64_t reviewed_at_unix_seconds = 0;
  PromptGuess prompt_guess = PromptGuess::NotAnswered;
  RecallFeedback recall_feedback = RecallFeedback::Again;

  friend bool operator==(const AnswerMark&, const AnswerMark&) = default;
};

// Answers by key, each list oldest first (time, then id).
using AnswerHistoriesByKey = std::unordered_map<std::string, std::vector<AnswerMark>>;

// Takes the stored answers of a set of keys one at a time (feed_stored_answers).
class StoredAnswerSink {
 public:
  virtual ~StoredAnswerSink() = default;
  // One answer of the key numbered `number` by the key index given; answers come in id order.
  virtual void add(std::uint32_t number, const AnswerMark& answer) = 0;
  // Forgets every answer added so far: they all come again.
  virtual void start_again() = 0;
};

// Hands every stored answer of a key of `keys` to `sink`, in id order, from one pass over the table; other
// keys' rows are skipped unchecked. Errors: Sqlite, and a row of one of `keys` that does not fit
// (InvalidPromptGuess, InvalidRecallFeedback); the sink may then hold part of the answers.
[[nodiscard]] Result<void, ReviewStoreError> feed_stored_answers(ReviewStore& store, const TextKeyIndex& keys,
                                                                 StoredAnswerSink& sink);

// Reads the current row of a statement whose columns are id, datum_key, reviewed_at_unix_seconds,
// prompt_guess, recall_feedback. The guess is checked before the grade.
[[nodiscard]] Result<ReviewEvent, ReviewStoreError> map_review_event_row(const SqliteStatement& row);

// The stored schedule of the key, or nothing when it has no row. Errors: Sqlite (a value that does not fit
// its type), InvalidMemoryState, InvalidRecallFeedback, InvalidSchedulerAlgorithm.
[[nodiscard]] Result<std::optional<CardSchedule>, ReviewStoreError> load_card_schedule(
    ReviewStore& store, std::string_view datum_key);

// The stored schedules of the keys in `keys` that have a row, from one scan of the table; rows of other keys
// are passed over unread, so the result is what load_card_schedule gives key by key. Errors: those of
// load_card_schedule, for the rows of `keys` only; no partial map.
[[nodiscard]] Result<CardSchedulesByKey, ReviewStoreError> load_card_schedules(
    ReviewStore& store, std::span<const std::string_view> keys);

// Inserts or replaces the schedule's row. Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> upsert_card_schedule(ReviewStore& store,
                                                                  const CardSchedule& schedule);

// Deletes every stored schedule and writes these, stopping at the first failure. Opens no transaction: the
// caller runs it inside one. Errors: Sqlite.
[[nodiscard]] Result<void, ReviewStoreError> replace_all_card_schedules(
    ReviewStore& store, std::span<const CardSchedule> schedules);

// One final schedule per key that has events, in ascending key order (byte order). Pure.
std::vector<CardSchedule> replay_all_review_histories(std::vector<ReviewEvent> events);

}  // namespace brelin
