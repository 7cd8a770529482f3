// The numbered steps that bring databases of versions 1 to 13 to version 14, and the repairs every open runs.
#include <sqlite3.h>

#include <array>
#include <utility>

#include "engine/review_store.h"
#include "engine/review_store_rows.h"
#include "engine/review_store_schema.h"

namespace brelin {
namespace {

using StepResult = Result<void, ReviewStoreError>;

namespace schema = review_schema;

// Runs `body` as one write transaction (a savepoint inside the caller's), committing when it succeeds.
template <class Body>
StepResult in_transaction(ReviewStore& store, Body body) {
  // Inside a transaction that is already open this becomes a savepoint, so steps and helpers that
  // each open their own can nest; the inner work becomes permanent only when the outermost one
  // commits.
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  // Leaving here without commit() is what gives up the work: the transaction goes out of scope
  // uncommitted, so a body only has to return its error and needs no cleanup of its own.
  if (StepResult done = body(); !done) return done;
  return transaction->commit();
}

StepResult create_legacy_key_table(ReviewStore& store, std::string_view name) {
  return store.db().execute(schema::create_table(name, schema::kLegacyKeyTableColumns));
}

StepResult create_table_with_indexes(ReviewStore& store, std::string_view name, std::string_view columns,
                                     std::string_view index = {}) {
  // The text from schema::create_table already ends its statement, so the index can follow
  // directly, while the index text carries no semicolon and gets one here.
  std::string sql = schema::create_table(name, columns);
  if (!index.empty()) sql.append(index).append(";");
  return store.db().execute(sql);
}

Result<bool, ReviewStoreError> tables_exist(ReviewStore& store,
                                            std::initializer_list<std::string_view> tables) {
  for (std::string_view table : tables) {
    auto exists = review_table_exists(store, table);
    // One return serves two outcomes: a failed lookup passes its error on, and a missing table
    // passes on the false that ends the search.
    if (!exists || !*exists) return exists;
  }
  return true;
}

// Runs `step` only when every table in `tables` exists.
template <class Step>
StepResult when_tables_exist(ReviewStore& store, std::initializer_list<std::string_view> tables, Step step) {
  auto exist = tables_exist(store, tables);
  if (!exist) return fail(std::move(exist).error());
  // A missing table counts as success, not as an error: the step is skipped and the migration
  // still moves on to the next version.
  if (!*exist) return Ok{};
  return step();
}

// The table made here is short-lived on a full migration: step 7 moves its rows into card_states
// and drops it.
StepResult step_1(ReviewStore& store) { return create_legacy_key_table(store, "card_suspensions"); }

StepResult step_2(ReviewStore& store) {
  if (auto passes = create_table_with_indexes(store, "review_passes", schema::kReviewPassesColumns,
                                              schema::kReviewPassesIndex);
      !passes) {
    return passes;
  }
  return create_table_with_indexes(store, "review_pass_items", schema::kReviewPassItemsColumns,
                                   schema::kReviewPassItemsIndex);
}

StepResult step_3(ReviewStore& store) {
  // SQLite accepts a NOT NULL column on an existing table only with a default that is not NULL,
  // hence the 0, which the update below replaces in every row. The column is added without looking
  // for it first, so this step must not run twice on one database; the version written in the same
  // transaction sees to that.
  return when_tables_exist(store, {"card_schedules"}, [&]() -> StepResult {
    if (auto added =
            store.db().execute("ALTER TABLE card_schedules ADD COLUMN interval_seconds INTEGER NOT NULL "
                               "DEFAULT 0 CHECK (interval_seconds >= 0);");
        !added) {
      return added;
    }
    // Prepared only after the ALTER, because preparing fails while the column it names does not
    // exist. A schedule of 3 days gets 3 * kSecondsPerDay.
    auto update = store.db().prepare("UPDATE card_schedules SET interval_seconds = scheduled_days * ?1");
    if (!update) return fail(std::move(update).error());
    if (auto bound = update->bind(1, kSecondsPerDay); !bound) return bound;
    return update->run();
  });
}

StepResult step_4(ReviewStore& store) {
  if (auto reversals = create_table_with_indexes(store, "card_reversals", schema::kCardReversalsColumns);
      !reversals) {
    return reversals;
  }
  return create_table_with_indexes(store, "card_reversal_batches", schema::kCardReversalBatchesColumns);
}

StepResult step_5(ReviewStore& store) {
  // Step 4 creates this table too, so a database that comes through both steps already has it
  // here, and the creation must tolerate that.
  if (auto batches =
          create_table_with_indexes(store, "card_reversal_batches", schema::kCardReversalBatchesColumns);
      !batches) {
    return batches;
  }
  struct Column {
    std::string_view name;
    std::string_view definition;
  };
  // Reversals stored before these columns existed read as 'manual' with no batch and no creation
  // time, since only created_by has a default.
  static constexpr std::array<Column, 3> kColumns = {{
      {"created_by", "created_by TEXT NOT NULL DEFAULT 'manual' CHECK (created_by IN ('manual', 'bulk'))"},
      {"bulk_batch_id", "bulk_batch_id INTEGER"},
      {"created_at_unix_seconds", "created_at_unix_seconds INTEGER"},
  }};
  for (const Column& column : kColumns) {
    // SQLite has no "ADD COLUMN IF NOT EXISTS", and adding a column twice is an error. Checking
    // one by one also completes a table that has only some of the three.
    auto has = card_reversals_has_column(store, column.name);
    if (!has) return fail(std::move(has).error());
    if (*has) continue;
    if (auto added =
            store.db().execute("ALTER TABLE card_reversals ADD COLUMN " + std::string(column.definition));
        !added) {
      return added;
    }
  }
  return Ok{};
}

// Step 9 later renames this table to legacy_card_reversal_exclusions, or drops it when a table of
// that name is already there.
StepResult step_6(ReviewStore& store) { return create_legacy_key_table(store, "card_reversal_exclusions"); }

StepResult step_7(ReviewStore& store) {
  // The table must stand before the suspensions move: their insert names (datum_key, state_type)
  // as its conflict target, which SQLite accepts only where a unique key covers those two columns.
  if (auto states = create_table_with_indexes(store, "card_states", schema::kCardStatesColumns,
                                              schema::kCardStatesIndex);
      !states) {
    return states;
  }
  return migrate_card_suspensions_to_states(store);
}

StepResult step_8(ReviewStore& store) {
  // SQLite cannot change a table's constraints in place, so the rows are copied into a table with
  // the wanted definition, which then takes the old name. Only the three listed columns are
  // carried over.
  std::string batch = schema::create_table("card_states_new", schema::kCardStatesColumns, false);
  batch +=
      "INSERT INTO card_states_new (datum_key, state_type, ended_at_unix_seconds) "
      "SELECT datum_key, state_type, ended_at_unix_seconds FROM card_states;"
      "DROP TABLE card_states;"
      "ALTER TABLE card_states_new RENAME TO card_states;";
  // Dropping the old table took its indexes along, and the index is defined on card_states, so it
  // can be created only after the rename.
  batch.append(schema::kCardStatesIndex).append(";");
  return store.db().execute(batch);
}

StepResult step_9(ReviewStore& store) {
  return when_tables_exist(store, {"card_reversal_exclusions"}, [&]() -> StepResult {
    auto legacy = review_table_exists(store, "legacy_card_reversal_exclusions");
    if (!legacy) return fail(std::move(legacy).error());
    // Renaming onto a taken name would fail. When both tables exist, the legacy one is kept as it
    // is and the rows of card_reversal_exclusions go with the drop; they are not merged.
    return store.db().execute(*legacy ? "DROP TABLE card_reversal_exclusions;"
                                      : "ALTER TABLE card_reversal_exclusions RENAME TO "
                                        "legacy_card_reversal_exclusions;");
  });
}

// The memory state and lapses that the grades alone give, per key.
Result<MemoryStatesByKey, ReviewStoreError> memory_states_from_grades(ReviewStore& store) {
  // The grades must be replayed oldest first within a key, as each result depends on the state
  // before it; the id decides between answers of the same second.
  auto statement = store.db().prepare(
      "SELECT datum_key, recall_feedback FROM review_events ORDER BY datum_key, reviewed_at_unix_seconds, "
      "id");
  if (!statement) return fail(std::move(statement).error());
  MemoryStatesByKey states;
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return states;
    auto key = statement->column_text(0);
    if (!key) return fail(std::move(key).error());
    auto grade = statement->column_uint8(1);
    if (!grade) return fail(std::move(grade).error());
    const auto feedback = recall_feedback_from_value(*grade);
    // A single unreadable grade fails the whole step, so no state is ever derived from a history
    // with a gap.
    if (!feedback) return fail(ReviewStoreError::InvalidRecallFeedback{*grade});
    // Only the first answer of a key inserts New with 0 lapses; later ones get the pair already
    // there. The names are references into the map, so the assignments below change the stored
    // entry.
    auto& [state, lapses] = states.try_emplace(std::move(*key), MemoryState::New, 0U).first->second;
    // Again is the only grade that fails; any other leads to Review from every state. A lapse
    // counts only on the way from Review to Relearning, so a further Again while relearning adds
    // none. Example: Again, pass, Again, Again gives Learning, Review, Relearning with 1 lapse,
    // and Relearning still with 1 lapse.
    if (*feedback != RecallFeedback::Again) {
      state = MemoryState::Review;
    } else if (state == MemoryState::New || state == MemoryState::Learning) {
      state = MemoryState::Learning;
    } else if (state == MemoryState::Review) {
      state = MemoryState::Relearning;
      ++lapses;
    }
  }
}

StepResult step_10(ReviewStore& store) {
  return when_tables_exist(store, {"review_events", "card_schedules"}, [&]() -> StepResult {
    auto states = memory_states_from_grades(store);
    if (!states) return fail(std::move(states).error());
    return recompute_memory_states_from_history(store, *states);
  });
}

StepResult step_11(ReviewStore& store) {
  // Existing schedules are labelled 'legacy_fsrs_like_v1' through the default. The step index is
  // filled from memory_state, which step 10 has just recomputed, so the two steps cannot change
  // places; cards in other states keep NULL there.
  return when_tables_exist(store, {"card_schedules"}, [&]() -> StepResult {
    return store.db().execute(
        "ALTER TABLE card_schedules ADD COLUMN scheduler_algorithm TEXT NOT NULL DEFAULT "
        "'legacy_fsrs_like_v1' "
        "CHECK (scheduler_algorithm IN ('legacy_fsrs_like_v1', 'fsrs6'));"
        "ALTER TABLE card_schedules ADD COLUMN learning_step_index INTEGER "
        "CHECK (learning_step_index IS NULL OR learning_step_index >= 0);"
        "UPDATE card_schedules SET learning_step_index = 0 WHERE memory_state IN ('learning', "
        "'relearning');");
  });
}

StepResult step_12(ReviewStore& store) {
  // The table starts empty: nothing is filled in from the stored answers.
  return create_table_with_indexes(store, "card_first_seen", schema::kCardFirstSeenColumns,
                                   schema::kCardFirstSeenIndex);
}

Result<std::vector<ReviewEvent>, ReviewStoreError> load_all_review_events(ReviewStore& store) {
  // Grouping by key and sorting by time, then id, hands the replay each card's answers together
  // and in the order they were given. The whole history is held in memory at once.
  auto statement = store.db().prepare("SELECT " + std::string(review_rows::kReviewEventColumns) +
                                      " FROM review_events ORDER BY datum_key, reviewed_at_unix_seconds, id");
  if (!statement) return fail(std::move(statement).error());
  return review_rows::collect_rows<ReviewEvent>(*statement, map_review_event_row);
}

StepResult step_13(ReviewStore& store) {
  return when_tables_exist(store, {"review_events", "card_schedules"}, [&]() -> StepResult {
    // The new schedules come from the answers alone; the stored card_schedules rows are not read.
    // Everything is loaded and replayed before the first write, so an unreadable event fails the
    // step with the schedules untouched.
    auto events = load_all_review_events(store);
    if (!events) return fail(std::move(events).error());
    const std::vector<CardSchedule> schedules = replay_all_review_histories(std::move(*events));
    return in_transaction(store, [&] { return replace_all_card_schedules(store, schedules); });
  });
}

using Step = StepResult (*)(ReviewStore&);
// The position is the contract: the entry at index n - 1 takes a database from version n to n + 1.
// A new step goes at the end, together with a larger array size and a raised kReviewSchemaVersion,
// since the loop below indexes up to that version without a bounds check.
constexpr std::array<Step, 13> kSteps = {step_1, step_2, step_3,  step_4,  step_5,  step_6, step_7,
                                         step_8, step_9, step_10, step_11, step_12, step_13};

}  // namespace

Result<void, ReviewStoreError> migrate_older_review_schema(ReviewStore& store, std::int64_t stored_version) {
  // Versions count from 1; a 0 or a negative number would turn into a huge index into kSteps.
  if (stored_version <= 0) {
    return fail(ReviewStoreError::UnsupportedSchemaVersions{{stored_version}, kReviewSchemaVersion});
  }
  // A database at version 11 runs step_11, step_12 and step_13 and ends at 14. One at or above
  // kReviewSchemaVersion runs nothing and gets Ok, so this function does not refuse a newer
  // database. When a step fails, the earlier ones keep their own commits and the next attempt
  // resumes from the version they reached.
  for (std::int64_t version = stored_version; version < kReviewSchemaVersion; ++version) {
    // A step and its version write stand or fall together, so an interrupted step runs again from scratch.
    StepResult done = in_transaction(store, [&]() -> StepResult {
      if (StepResult step = kSteps[static_cast<std::size_t>(version - 1)](store); !step) return step;
      return write_review_schema_version(store, version + 1);
    });
    if (!done) return done;
  }
  return Ok{};
}

Result<void, ReviewStoreError> rebuild_schema_version_table(ReviewStore& store) {
  auto definition = schema::stored_table_definition(store, "brelin_schema_version");
  if (!definition) return fail(std::move(definition).error());
  // Nothing to do without the table or without a CHECK in its stored definition. The new columns
  // must stay free of that word, or the table would be rebuilt again on each call.
  if (!*definition || (*definition)->find("CHECK") == std::string::npos) return Ok{};
  return in_transaction(store, [&] {
    return store.db().execute(
        schema::create_table("brelin_schema_version_new", schema::kSchemaVersionColumns, false) +
        "INSERT INTO brelin_schema_version_new (version) SELECT version FROM brelin_schema_version;"
        "DROP TABLE brelin_schema_version;"
        "ALTER TABLE brelin_schema_version_new RENAME TO brelin_schema_version;");
  });
}

Result<void, ReviewStoreError> migrate_card_suspensions_to_states(ReviewStore& store) {
  return when_tables_exist(store, {"card_suspensions"}, [&] {
    return in_transaction(store, [&]() -> StepResult {
      // The "WHERE 1" is needed by SQLite's parser: directly after a SELECT's table, "ON" would be
      // read as a join condition instead of the start of ON CONFLICT. A key that already has a
      // suspended state, even an ended one, is made open again, because its row in
      // card_suspensions says it is suspended now.
      auto insert = store.db().prepare(
          "INSERT INTO card_states (datum_key, state_type, ended_at_unix_seconds) "
          "SELECT datum_key, ?1, NULL FROM card_suspensions WHERE 1 "
          "ON CONFLICT(datum_key, state_type) DO UPDATE SET ended_at_unix_seconds = NULL");
      if (!insert) return fail(std::move(insert).error());
      if (auto bound = insert->bind(1, std::string_view("suspended")); !bound) return bound;
      if (auto inserted = insert->run(); !inserted) return inserted;
      // Dropped in the same transaction as the copy, so the rows are in exactly one of the two
      // tables, and a later call finds no table and does nothing.
      return store.db().execute("DROP TABLE card_suspensions;");
    });
  });
}

namespace {

Result<bool, ReviewStoreError> foreign_keys_enforced(ReviewStore& store) {
  auto statement = store.db().prepare("PRAGMA foreign_keys");
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return false;
  auto value = statement->column_int64(0);
  if (!value) return fail(std::move(value).error());
  return *value != 0;
}

// The first pass item whose pass or answer is missing, reported as the consistency check words it.
StepResult check_pass_item_links(ReviewStore& store) {
  // This check works while enforcement is off, which is the state the rebuild runs in. It gives
  // one row per broken link: the child table, the row's id and the parent table. The first is
  // enough to fail.
  auto statement = store.db().prepare("PRAGMA foreign_key_check(review_pass_items)");
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return Ok{};
  auto table = statement->column_text(0);
  auto rowid = statement->column_int64(1);
  auto parent = statement->column_text(2);
  if (!table) return fail(std::move(table).error());
  if (!rowid) return fail(std::move(rowid).error());
  if (!parent) return fail(std::move(parent).error());
  return fail(ReviewStoreError::ConsistencyCheckFailed{*table + " row " + std::to_string(*rowid) +
                                                       " refers to missing " + *parent});
}

StepResult rebuild_review_events(ReviewStore& store) {
  auto enforced = foreign_keys_enforced(store);
  if (!enforced) return fail(std::move(enforced).error());
  if (*enforced) {
    return fail(ReviewStoreError::Sqlite{
        SQLITE_MISUSE,
        "review_events cannot be rebuilt while foreign keys are enforced inside a transaction"});
  }
  // The ids are copied unchanged because review_pass_items refers to answers by them. The new
  // table takes the old name, not the other way round: renaming the old table first would make
  // SQLite redirect those references to it. The index comes last, as its name is free only once
  // the old table is gone.
  std::string batch = schema::create_table("review_events_new", schema::kReviewEventsColumns, false);
  batch +=
      "INSERT INTO review_events_new (id, datum_key, reviewed_at_unix_seconds, prompt_guess, "
      "recall_feedback) "
      "SELECT id, datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback FROM review_events;"
      "DROP TABLE review_events;"
      "ALTER TABLE review_events_new RENAME TO review_events;"
      "CREATE INDEX review_events_datum_time ON review_events (datum_key, reviewed_at_unix_seconds, id);";
  if (auto rebuilt = store.db().execute(batch); !rebuilt) return rebuilt;
  // Still inside the transaction, so a broken link undoes the whole rebuild.
  return check_pass_item_links(store);
}

}  // namespace

Result<void, ReviewStoreError> rebuild_review_events_table_if_needed(ReviewStore& store) {
  auto needed = schema::review_events_need_rebuild(store);
  if (!needed) return fail(std::move(needed).error());
  if (!*needed) return Ok{};
  schema::ForeignKeysOff foreign_keys_off(store.db(), true);
  return in_transaction(store, [&] { return rebuild_review_events(store); });
}

Result<bool, ReviewStoreError> card_reversals_has_column(ReviewStore& store, std::string_view column) {
  auto statement = store.db().prepare("SELECT name FROM pragma_table_info(?1)");
  if (!statement) return fail(std::move(statement).error());
  if (auto bound = statement->bind(1, std::string_view("card_reversals")); !bound) {
    return fail(std::move(bound).error());
  }
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return false;
    auto name = statement->column_text(0);
    if (!name) return fail(std::move(name).error());
    if (*name == column) return true;
  }
}

Result<void, ReviewStoreError> recompute_memory_states_from_history(ReviewStore& store,
                                                                    const MemoryStatesByKey& states) {
  return in_transaction(store, [&]() -> StepResult {
    auto update =
        store.db().prepare("UPDATE card_schedules SET memory_state = ?2, lapses = ?3 WHERE datum_key = ?1");
    if (!update) return fail(std::move(update).error());
    for (const auto& [key, state] : states) {
      // Binds the key as ?1, the state's word as ?2 and the lapses as ?3. A key with answers but
      // no schedule matches no row and is passed over, and schedules whose key is not in `states`
      // keep what they have.
      if (auto updated = review_rows::rerun_statement(*update, std::string_view(key),
                                                      memory_state_word(state.first), state.second);
          !updated) {
        return updated;
      }
    }
    return Ok{};
  });
}

Result<std::unordered_set<std::string>, ReviewStoreError> load_legacy_reversal_exclusions(
    ReviewStore& store) {
  auto exists = review_table_exists(store, "legacy_card_reversal_exclusions");
  if (!exists) return fail(std::move(exists).error());
  // A missing table means the same to the caller as one without rows.
  if (!*exists) return DatumKeySet{};
  auto statement = store.db().prepare("SELECT datum_key FROM legacy_card_reversal_exclusions");
  if (!statement) return fail(std::move(statement).error());
  return review_rows::collect_key_set(*statement);
}

Result<void, ReviewStoreError> drop_legacy_reversal_exclusions(ReviewStore& store) {
  // Does nothing when the table is already gone, so it may be called repeatedly. The keys are lost
  // with it, so load_legacy_reversal_exclusions has to be called first by anyone who still needs
  // them.
  return when_tables_exist(store, {"legacy_card_reversal_exclusions"},
                           [&] { return store.db().execute("DROP TABLE legacy_card_reversal_exclusions;"); });
}

}  // namespace brelin
