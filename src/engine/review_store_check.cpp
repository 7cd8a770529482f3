// The consistency check of a review database against the deck's cards.
#include "engine/review_store_check.h"

#include <sqlite3.h>

#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/answer_row_visit.h"
#include "engine/review_store_reversals.h"
#include "engine/review_store_rows.h"
#include "engine/study_item.h"

namespace brelin {
namespace {

using CheckResult = Result<void, ReviewStoreError>;

constexpr std::string_view kReverseSuffix = ":reverse";

CheckResult rule_broken(std::string text) {
  return fail(ReviewStoreError::ConsistencyCheckFailed{std::move(text)});
}

bool ends_with_reverse(std::string_view key) { return key.ends_with(kReverseSuffix); }

// Prepares `sql` and hands every row to `check`, stopping at the first failure.
template <class Check>
CheckResult for_each_row(SqliteDb& db, std::string_view sql, Check check) {
  auto statement = db.prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return Ok{};
    if (CheckResult checked = check(*statement); !checked) return checked;
  }
}

bool has_nested_reverse_key(std::string_view key) {
  return ends_with_reverse(key) && ends_with_reverse(key.substr(0, key.size() - kReverseSuffix.size()));
}

// Where the check hands the answers it reads: the sink, and the keys that number them.
struct AnswerFeed {
  const TextKeyIndex* keys = nullptr;
  StoredAnswerSink* sink = nullptr;
};

// The step-by-step reading of the answers, which reports every fault of a row in its own words. Every answer
// checked is also handed to the feed when there is one.
CheckResult step_through_review_events(ReviewStore& store, const AnswerFeed& feed) {
  return for_each_row(
      store.db(), "SELECT " + std::string(review_rows::kReviewEventColumns) + " FROM review_events ORDER BY id",
      // Read as map_review_event_row reads a row, without copying a key for each of a million answers.
      [event = ReviewEvent{}, feed](const SqliteStatement& row) mutable -> CheckResult {
        auto key = row.column_text_view(1);
        if (!key) return fail(std::move(key).error());
        const std::uint64_t key_hash = feed.sink != nullptr ? TextKeyIndex::hash(*key) : 0;
        if (feed.sink != nullptr) feed.keys->prefetch(key_hash);
        if (auto read = review_rows::read_review_event_answer(row, event); !read) return read;
        if (auto nested = check_no_nested_reverse_key("review_events", *key); !nested) return nested;
        if (feed.sink == nullptr) return Ok{};
        if (const auto number = feed.keys->find(*key, key_hash))
          feed.sink->add(*number,
                         {event.reviewed_at_unix_seconds, event.prompt_guess, event.recall_feedback});
        return Ok{};
      });
}

CheckResult check_review_events(ReviewStore& store, const AnswerFeed& feed) {
  // The same rules checked from inside SQLite's scan first, which costs far less per answer; a row that
  // breaks one, or a scan that cannot run this way, leaves the wording to the step-by-step reading.
  auto visited = review_rows::visit_numbered_answers(
      store.db(), feed.sink != nullptr ? feed.keys : nullptr,
      [&feed](std::uint32_t number, const AnswerMark& mark) { feed.sink->add(number, mark); },
      [](const review_rows::VisitedAnswer& answer) { return !has_nested_reverse_key(answer.key); });
  if (!visited) return fail(std::move(visited).error());
  if (*visited) return Ok{};
  if (feed.sink != nullptr) feed.sink->start_again();
  return step_through_review_events(store, feed);
}

CheckResult check_schedule(const CardSchedule& schedule) {
  const std::string& key = schedule.datum_key;
  if (auto nested = check_no_nested_reverse_key("card_schedules", key); !nested) return nested;
  if (schedule.last_reviewed_at_unix_seconds.has_value() != schedule.last_recall_feedback.has_value()) {
    return rule_broken("card schedule " + key + " has incomplete last-review metadata");
  }
  const bool in_steps =
      schedule.memory_state == MemoryState::Learning || schedule.memory_state == MemoryState::Relearning;
  if (in_steps != schedule.learning_step_index.has_value()) {
    return rule_broken("card schedule " + key + " has inconsistent learning-step metadata");
  }
  return Ok{};
}

// Every schedule checked whose key `kept_keys` holds is also put in `kept`, when both are there.
CheckResult check_card_schedules(SqliteDb& db, const TextKeyIndex* kept_keys, CardSchedulesByKey* kept) {
  if (kept_keys == nullptr) kept = nullptr;
  if (kept != nullptr) kept->reserve(kept_keys->size());
  return for_each_row(
      db,
      "SELECT " + std::string(review_rows::kScheduleColumns) + " FROM card_schedules ORDER BY datum_key",
      [kept_keys, kept](const SqliteStatement& row) -> CheckResult {
        // The key's place is fetched while the row is read; a key that is not text fails in the read.
        std::uint64_t key_hash = 0;
        if (auto key = row.column_text_view(0); key && kept != nullptr) {
          key_hash = TextKeyIndex::hash(*key);
          kept_keys->prefetch(key_hash);
        }
        auto columns = review_rows::read_card_schedule_row(row);
        if (!columns) return fail(std::move(columns).error());
        auto schedule = decode_card_schedule_row(std::move(*columns));
        if (!schedule) return fail(std::move(schedule).error());
        if (auto checked = check_schedule(*schedule); !checked) return checked;
        if (kept != nullptr && kept_keys->find(schedule->datum_key, key_hash)) {
          std::string key = schedule->datum_key;
          kept->emplace(std::move(key), std::move(*schedule));
        }
        return Ok{};
      });
}

CheckResult check_card_states(SqliteDb& db) {
  return for_each_row(
      db,
      "SELECT datum_key, state_type, ended_at_unix_seconds FROM card_states ORDER BY datum_key, state_type",
      [](const SqliteStatement& row) -> CheckResult {
        auto key = row.column_text(0);
        if (!key) return fail(std::move(key).error());
        auto state_type = row.column_text(1);
        if (!state_type) return fail(std::move(state_type).error());
        auto ended_at = row.column_optional_int64(2);
        if (!ended_at) return fail(std::move(ended_at).error());
        if (auto nested = check_no_nested_reverse_key("card_states", *key); !nested) return nested;
        if (*state_type != "deferred" && *state_type != "flag" && *state_type != "suspended") {
          return rule_broken("card_states contains unknown state type " + *state_type);
        }
        if (*ended_at && **ended_at < 0)
          return rule_broken("card_states contains negative end time for " + *key);
        return Ok{};
      });
}

// Every key checked is also erased from `without_first_seen` when there is one.
CheckResult check_first_seen(SqliteDb& db, DatumKeySet* without_first_seen) {
  return for_each_row(db,
                      "SELECT datum_key, first_seen_at_unix_seconds FROM card_first_seen ORDER BY datum_key",
                      [without_first_seen](const SqliteStatement& row) -> CheckResult {
                        auto key = row.column_text(0);
                        if (!key) return fail(std::move(key).error());
                        auto seen_at = row.column_int64(1);
                        if (!seen_at) return fail(std::move(seen_at).error());
                        if (auto nested = check_no_nested_reverse_key("card_first_seen", *key); !nested)
                          return nested;
                        if (*seen_at < 0)
                          return rule_broken("card_first_seen contains negative first-seen time for " + *key);
                        if (without_first_seen != nullptr) without_first_seen->erase(*key);
                        return Ok{};
                      });
}

CheckResult check_foreign_keys(SqliteDb& db) {
  auto statement = db.prepare("PRAGMA foreign_key_check");
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return Ok{};
  auto table = statement->column_text(0);
  if (!table) return fail(std::move(table).error());
  auto rowid = statement->column_int64(1);
  if (!rowid) return fail(std::move(rowid).error());
  auto parent = statement->column_text(2);
  if (!parent) return fail(std::move(parent).error());
  return rule_broken(*table + " row " + std::to_string(*rowid) + " refers to missing " + *parent);
}

struct JoinOnExit {
  std::thread& thread;
  ~JoinOnExit() {
    if (thread.joinable()) thread.join();
  }
};

// The stages after the answers, each reading a table of its own.
CheckResult check_other_tables(SqliteDb& db, const TextKeyIndex* kept_keys, const ReviewStoreCheckReads& reads) {
  if (auto schedules = check_card_schedules(db, kept_keys, reads.schedules); !schedules) return schedules;
  if (auto states = check_card_states(db); !states) return states;
  if (auto first_seen = check_first_seen(db, reads.without_first_seen); !first_seen) return first_seen;
  return check_foreign_keys(db);
}

// A read-only connection of its own to the store's file, so that a second thread can read the other tables
// while the answers are read. None for a database in memory, inside a transaction (whose rows another
// connection would not see) or on another file-system layer than the default one.
std::optional<SqliteDb> companion_connection(SqliteDb& db) {
  if (db.in_transaction()) return std::nullopt;
  const char* file = sqlite3_db_filename(db.handle(), "main");
  sqlite3_vfs* layer = nullptr;
  if (file == nullptr || *file == '\0' ||
      sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_VFS_POINTER, &layer) != SQLITE_OK ||
      layer != sqlite3_vfs_find(nullptr))
    return std::nullopt;
  auto companion = SqliteDb::open_file_read_only(file);
  if (!companion) return std::nullopt;
  return std::move(*companion);
}

// The answers, then the other tables; the outcome is that of the stages run in that order. With a companion
// connection and a thread to be had, the other tables are read on that thread at the same time.
CheckResult check_tables(ReviewStore& store, const AnswerFeed& feed, const ReviewStoreCheckReads& reads) {
  std::optional<SqliteDb> companion = companion_connection(store.db());
  std::optional<CheckResult> others;
  std::exception_ptr thrown;
  std::thread reader;
  if (companion) {
    try {
      reader = std::thread([&] {
        try {
          others.emplace(check_other_tables(*companion, feed.keys, reads));
        } catch (...) {
          thrown = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      companion.reset();
    }
  }
  // However the answers' reading ends, the other thread is waited for before what it uses goes.
  const JoinOnExit join_reader{reader};
  CheckResult events = check_review_events(store, feed);
  if (!companion) return events ? check_other_tables(store.db(), feed.keys, reads) : events;
  // The other tables' outcome no longer counts once the answers failed.
  if (!events) sqlite3_interrupt(companion->handle());
  reader.join();
  if (thrown) std::rethrow_exception(thrown);
  return events ? std::move(*others) : events;
}

CheckResult check_deck_keys(std::span<const Datum> deck_cards) {
  DatumKeySet keys;
  keys.reserve(deck_cards.size());
  for (const Datum& card : deck_cards) {
    std::string key = datum_key_for(card);
    if (keys.contains(key)) return rule_broken("deck contains duplicate datum key " + key);
    keys.insert(std::move(key));
  }
  return Ok{};
}

}  // namespace

Result<void, ReviewStoreError> check_no_nested_reverse_key(std::string_view table,
                                                           std::string_view datum_key) {
  if (has_nested_reverse_key(datum_key)) {
    return rule_broken(std::string(table) + " contains nested reverse key " + std::string(datum_key));
  }
  return Ok{};
}

std::string normalize_line_breaks_in_store(std::string_view text) { return normalize_line_breaks(text); }

Result<void, ReviewStoreError> check_card_reversals_against_deck(ReviewStore& store,
                                                                 std::span<const Datum> deck_cards) {
  auto reversed = list_reversed_card_keys(store);
  if (!reversed) return fail(std::move(reversed).error());

  // Keys are formed once; the counts and the final pass both need them.
  std::vector<std::pair<std::string, std::string>> reversed_cards;  // key, normalised response
  std::unordered_map<std::string, std::size_t> response_counts;
  for (const Datum& card : deck_cards) {
    std::string key = datum_key_for(card);
    if (!reversed->contains(key)) continue;
    std::string response = normalize_line_breaks_in_store(card.response);
    ++response_counts[response];
    reversed_cards.emplace_back(std::move(key), std::move(response));
  }

  for (const std::string& key : *reversed) {
    if (auto nested = check_no_nested_reverse_key("card_reversals", key); !nested) return nested;
    if (ends_with_reverse(key)) {
      return rule_broken("card_reversals contains generated reverse key " + key +
                         "; expected parent card key");
    }
  }

  for (const auto& [key, response] : reversed_cards) {
    if (response_counts[response] != 1)
      return rule_broken("reversible card " + key + " has a duplicate response");
  }
  return Ok{};
}

Result<void, ReviewStoreError> check_review_store(ReviewStore& store, std::span<const Datum> deck_cards,
                                                  const ReviewStoreCheckReads& reads) {
  const AnswerFeed feed = reads.answers != nullptr && reads.answer_keys != nullptr
                              ? AnswerFeed{reads.answer_keys, reads.answers}
                              : AnswerFeed{};
  if (auto tables = check_tables(store, feed, reads); !tables) return tables;
  if (auto deck_keys = check_deck_keys(deck_cards); !deck_keys) return deck_keys;
  return check_card_reversals_against_deck(store, deck_cards);
}

}  // namespace brelin
