// The version-14 schema of the review database as SQL text, shared by the open and the older-version steps.
// Internal to the review store's sources.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "engine/review_store_error.h"

namespace brelin {
class ReviewStore;
class SqliteDb;
}  // namespace brelin

namespace brelin::review_schema {

// Column lists (everything between the parentheses of CREATE TABLE) of the version-14 tables. The repairs
// compare stored definitions as text, so these texts are part of the file format: the review_events list must
// keep "prompt_guess BETWEEN 0 AND 4" and the version table must carry no CHECK.
inline constexpr std::string_view kSchemaVersionColumns = "version INTEGER PRIMARY KEY";

inline constexpr std::string_view kReviewEventsColumns =
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "datum_key TEXT NOT NULL, "
    "reviewed_at_unix_seconds INTEGER NOT NULL, "
    "prompt_guess INTEGER NOT NULL CHECK (prompt_guess BETWEEN 0 AND 4), "
    "recall_feedback INTEGER NOT NULL CHECK (recall_feedback BETWEEN 1 AND 4)";

inline constexpr std::string_view kCardSchedulesColumns =
    "datum_key TEXT PRIMARY KEY, "
    "memory_state TEXT NOT NULL CHECK (memory_state IN ('new', 'learning', 'review', 'relearning')), "
    "due_at_unix_seconds INTEGER NOT NULL, "
    "stability_days REAL NOT NULL CHECK (stability_days >= 0), "
    "difficulty REAL NOT NULL CHECK (difficulty >= 0), "
    "elapsed_days INTEGER NOT NULL CHECK (elapsed_days >= 0), "
    "scheduled_days INTEGER NOT NULL CHECK (scheduled_days >= 0), "
    "interval_seconds INTEGER NOT NULL CHECK (interval_seconds >= 0), "
    "repetitions INTEGER NOT NULL CHECK (repetitions >= 0), "
    "lapses INTEGER NOT NULL CHECK (lapses >= 0), "
    "last_reviewed_at_unix_seconds INTEGER, "
    "last_recall_feedback INTEGER CHECK (last_recall_feedback IS NULL OR last_recall_feedback BETWEEN 1 AND "
    "4), "
    "scheduler_algorithm TEXT NOT NULL DEFAULT 'legacy_fsrs_like_v1' "
    "CHECK (scheduler_algorithm IN ('legacy_fsrs_like_v1', 'fsrs6')), "
    "learning_step_index INTEGER CHECK (learning_step_index IS NULL OR learning_step_index >= 0), "
    "CHECK ((memory_state IN ('learning', 'relearning')) = (learning_step_index IS NOT NULL))";

inline constexpr std::string_view kCardStatesColumns =
    "datum_key TEXT NOT NULL, "
    "state_type TEXT NOT NULL CHECK (state_type IN ('deferred', 'flag', 'suspended')), "
    "ended_at_unix_seconds INTEGER CHECK (ended_at_unix_seconds IS NULL OR ended_at_unix_seconds >= 0), "
    "PRIMARY KEY (datum_key, state_type)";

inline constexpr std::string_view kCardFirstSeenColumns =
    "datum_key TEXT PRIMARY KEY, "
    "first_seen_at_unix_seconds INTEGER NOT NULL CHECK (first_seen_at_unix_seconds >= 0)";

inline constexpr std::string_view kCardReversalsColumns =
    "datum_key TEXT PRIMARY KEY, "
    "created_by TEXT NOT NULL DEFAULT 'manual' CHECK (created_by IN ('manual', 'bulk')), "
    "bulk_batch_id INTEGER, "
    "created_at_unix_seconds INTEGER, "
    "CHECK ((created_by = 'bulk') = (bulk_batch_id IS NOT NULL))";

inline constexpr std::string_view kCardReversalBatchesColumns =
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "created_at_unix_seconds INTEGER NOT NULL";

inline constexpr std::string_view kReviewPassesColumns =
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "started_at_unix_seconds INTEGER NOT NULL, "
    "finished_at_unix_seconds INTEGER NOT NULL, "
    "was_scheduled INTEGER NOT NULL CHECK (was_scheduled IN (0, 1)), "
    "ended_early INTEGER NOT NULL CHECK (ended_early IN (0, 1)), "
    "initial_questions INTEGER NOT NULL CHECK (initial_questions >= 0), "
    "total_questions INTEGER NOT NULL CHECK (total_questions >= 0), "
    "unique_cards_reviewed INTEGER NOT NULL CHECK (unique_cards_reviewed >= 0), "
    "CHECK (finished_at_unix_seconds >= started_at_unix_seconds), "
    "CHECK (unique_cards_reviewed <= total_questions)";

inline constexpr std::string_view kReviewPassItemsColumns =
    "pass_id INTEGER NOT NULL REFERENCES review_passes(id) ON DELETE CASCADE, "
    "review_event_id INTEGER NOT NULL REFERENCES review_events(id) ON DELETE CASCADE, "
    "position INTEGER NOT NULL CHECK (position > 0), "
    "was_repeat INTEGER NOT NULL CHECK (was_repeat IN (0, 1)), "
    "PRIMARY KEY (pass_id, position), "
    "UNIQUE (pass_id, review_event_id)";

// The single-key tables of earlier versions.
inline constexpr std::string_view kLegacyKeyTableColumns = "datum_key TEXT PRIMARY KEY";

// The index statements of the version-14 schema, each with IF NOT EXISTS.
inline constexpr std::string_view kReviewEventsIndex =
    "CREATE INDEX IF NOT EXISTS review_events_datum_time ON review_events (datum_key, "
    "reviewed_at_unix_seconds, id)";
inline constexpr std::string_view kCardStatesIndex =
    "CREATE INDEX IF NOT EXISTS card_states_active_type ON card_states (state_type, ended_at_unix_seconds, "
    "datum_key)";
inline constexpr std::string_view kCardFirstSeenIndex =
    "CREATE INDEX IF NOT EXISTS card_first_seen_time ON card_first_seen (first_seen_at_unix_seconds, "
    "datum_key)";
inline constexpr std::string_view kReviewPassesIndex =
    "CREATE INDEX IF NOT EXISTS review_passes_started_at ON review_passes (started_at_unix_seconds, id)";
inline constexpr std::string_view kReviewPassItemsIndex =
    "CREATE INDEX IF NOT EXISTS review_pass_items_event ON review_pass_items (review_event_id)";

// "CREATE TABLE [IF NOT EXISTS ]<name> (<columns>);"
std::string create_table(std::string_view name, std::string_view columns, bool if_not_exists = true);

// Every CREATE TABLE and CREATE INDEX statement of version 14, in schema order, each with IF NOT EXISTS.
std::string version_14_schema_batch();

// The stored CREATE text of a table, nothing when the table is missing or its text is NULL.
[[nodiscard]] Result<std::optional<std::string>, ReviewStoreError> stored_table_definition(
    ReviewStore& store, std::string_view table);

// True when `review_events` exists and its stored definition lacks the prompt-guess check.
[[nodiscard]] Result<bool, ReviewStoreError> review_events_need_rebuild(ReviewStore& store);

// Switches foreign-key enforcement off for its lifetime, when asked to and no transaction is open (SQLite
// ignores the switch inside one), and back on afterwards.
class ForeignKeysOff {
 public:
  ForeignKeysOff(SqliteDb& db, bool wanted);
  ~ForeignKeysOff();
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

 private:
  SqliteDb* db_ = nullptr;  // null when nothing was switched
};

}  // namespace brelin::review_schema
