// The consistency check of a review database against the deck's cards.
#include "engine/review_store_check.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/fork_join.h"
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
      store.db(),
      "SELECT " + std::string(review_rows::kReviewEventColumns) + " FROM review_events ORDER BY id",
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
      db, "SELECT " + std::string(review_rows::kScheduleColumns) + " FROM card_schedules ORDER BY datum_key",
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

// Every key checked is also erased from `without_first_seen` when there is one, its time then kept in
// `first_seen` when there is one.
CheckResult check_first_seen(SqliteDb& db, DatumKeySet* without_first_seen, FirstSeenTimes* first_seen) {
  if (without_first_seen != nullptr && first_seen != nullptr) first_seen->reserve(without_first_seen->size());
  return for_each_row(db,
                      "SELECT datum_key, first_seen_at_unix_seconds FROM card_first_seen ORDER BY datum_key",
                      [without_first_seen, first_seen](const SqliteStatement& row) -> CheckResult {
                        auto key = row.column_text(0);
                        if (!key) return fail(std::move(key).error());
                        auto seen_at = row.column_int64(1);
                        if (!seen_at) return fail(std::move(seen_at).error());
                        if (auto nested = check_no_nested_reverse_key("card_first_seen", *key); !nested)
                          return nested;
                        if (*seen_at < 0)
                          return rule_broken("card_first_seen contains negative first-seen time for " + *key);
                        if (without_first_seen == nullptr || without_first_seen->erase(*key) == 0)
                          return Ok{};
                        if (first_seen != nullptr) first_seen->emplace(std::move(*key), *seen_at);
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

// The stages after the schedules, each reading a table of its own.
CheckResult check_states_first_seen_and_links(SqliteDb& db, const ReviewStoreCheckReads& reads) {
  if (auto states = check_card_states(db); !states) return states;
  if (auto first_seen = check_first_seen(db, reads.without_first_seen, reads.first_seen); !first_seen)
    return first_seen;
  return check_foreign_keys(db);
}

// A read-only connection of its own to the store's file, so that another thread can read a part of the
// check while the store reads its own. None for a database in memory, inside a transaction (whose rows
// another connection would not see) or on another file-system layer than the default one.
std::optional<ReviewStore> companion_store(ReviewStore& store) {
  SqliteDb& db = store.db();
  if (db.in_transaction()) return std::nullopt;
  const char* file = sqlite3_db_filename(db.handle(), "main");
  sqlite3_vfs* layer = nullptr;
  if (file == nullptr || *file == '\0' ||
      sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_VFS_POINTER, &layer) != SQLITE_OK ||
      layer != sqlite3_vfs_find(nullptr))
    return std::nullopt;
  auto companion = open_review_store_for_reading(file);
  if (!companion) return std::nullopt;
  return std::move(*companion);
}

// A part of the check read beside the store's own reading, over a companion connection on a thread of its
// own. Without a companion or a thread it is run on the store's connection when its outcome is asked for,
// so that the stages then run one after the other.
template <class Outcome>
class PartBeside {
 public:
  using Run = std::function<Outcome(ReviewStore& reader)>;

  PartBeside(ReviewStore& store, Run run) : run_(std::move(run)), companion_(companion_store(store)) {
    if (!companion_) return;
    auto reading = try_fork_work([this] {
      try {
        outcome_.emplace(run_(*companion_));
      } catch (...) {
        thrown_ = std::current_exception();
      }
    });
    if (reading)
      thread_ = std::move(*reading);
    else
      companion_.reset();
  }
  // A part still reading is stopped: its outcome no longer counts once an earlier stage failed.
  ~PartBeside() {
    if (!thread_.beside()) return;
    sqlite3_interrupt(companion_->db().handle());
    thread_.join();
  }
  PartBeside(const PartBeside&) = delete;
  PartBeside& operator=(const PartBeside&) = delete;

  bool beside() const { return thread_.beside(); }
  // Waits for the part, or runs it now on `store`. Asked once.
  Outcome outcome(ReviewStore& store) {
    if (!thread_.beside()) return run_(store);
    thread_.join();
    if (thrown_) std::rethrow_exception(thrown_);
    return std::move(*outcome_);
  }

 private:
  Run run_;
  std::optional<ReviewStore> companion_;
  std::optional<Outcome> outcome_;  // written by the part's thread, read after the join
  std::exception_ptr thrown_;
  ForkedWork thread_;
};

// The answers of a later part of the id range, kept in id order to be handed to the feed once the parts
// before them have been.
class HeldAnswers {
 public:
  void add(std::uint32_t number, const AnswerMark& mark) {
    held_.push_back({mark.reviewed_at_unix_seconds, number, mark.prompt_guess, mark.recall_feedback});
  }
  void hand_to(StoredAnswerSink& sink) const {
    for (const Held& answer : held_) sink.add(answer.number, {answer.at, answer.guess, answer.feedback});
  }

 private:
  // Packed: a part holds up to millions of them.
  struct Held {
    std::int64_t at;
    std::uint32_t number;
    PromptGuess guess;
    RecallFeedback feedback;
  };
  std::vector<Held> held_;
};

// Below this many answer ids one connection reads them faster than several can start.
constexpr std::uint64_t kAnswerIdsWorthSplitting = 100'000;

// How many parts the answers are read in: one per two processors, at most three.
int answer_parts() {
  const unsigned processors = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(processors / 2, 1u, 3u));
}

// The lowest or highest answer id ("min" or "max"); none for an empty table or one that cannot be read.
// Asked one at a time: SQLite seeks a lone min() or max() of the row id, and scans for both at once.
std::optional<std::int64_t> end_answer_id(SqliteDb& db, std::string_view end) {
  auto statement = db.prepare("SELECT " + std::string(end) + "(id) FROM review_events");
  if (!statement) return std::nullopt;
  auto row = statement->step();
  if (!row || !*row) return std::nullopt;
  auto id = statement->column_optional_int64(0);
  if (!id || !*id) return std::nullopt;
  return **id;
}

// The first ids of the later parts of the answers, evenly spread over the stored ids; none when the table
// is small or its ids cannot be read (one connection then reads it whole).
std::vector<std::int64_t> answer_part_starts(SqliteDb& db) {
  const int parts = answer_parts();
  if (parts < 2) return {};
  const auto low = end_answer_id(db, "min");
  const auto high = end_answer_id(db, "max");
  if (!low || !high) return {};
  // Unsigned: ids far apart span more than a signed difference holds.
  const std::uint64_t span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
  if (span < kAnswerIdsWorthSplitting) return {};
  std::vector<std::int64_t> starts;
  const std::uint64_t step = span / static_cast<std::uint64_t>(parts);
  for (int part = 1; part < parts; ++part)
    starts.push_back(static_cast<std::int64_t>(static_cast<std::uint64_t>(*low) + part * step));
  return starts;
}

// Reads the answers of `range` on `db`, handing each one the feed numbers to `add`. Returns and errors as
// visit_numbered_answers.
template <class Add>
Result<bool, ReviewStoreError> visit_answer_part(SqliteDb& db, const AnswerFeed& feed, Add add,
                                                 const review_rows::AnswerIdRange& range) {
  return review_rows::visit_numbered_answers(
      db, feed.sink != nullptr ? feed.keys : nullptr, add,
      [](const review_rows::VisitedAnswer& answer) { return !has_nested_reverse_key(answer.key); }, range);
}

using AnswerPart = PartBeside<Result<bool, ReviewStoreError>>;

// The answers checked from inside SQLite's scan, which costs far less per answer than stepping, in parts of
// the id range read at once: the first on the store's connection straight into the feed, each later one
// over a companion connection, held and handed on in id order after the parts before it. A row that breaks
// a rule, or a scan that cannot run this way, leaves the wording to the step-by-step reading of the whole
// table. Errors: the first part's in id order.
CheckResult check_review_events(ReviewStore& store, const AnswerFeed& feed) {
  const std::vector<std::int64_t> starts = answer_part_starts(store.db());
  std::vector<HeldAnswers> held(starts.size());
  std::vector<std::unique_ptr<AnswerPart>> later;
  for (std::size_t part = 0; part < starts.size(); ++part) {
    const review_rows::AnswerIdRange range{starts[part],
                                           part + 1 < starts.size() ? starts[part + 1] : INT64_MAX};
    auto reading =
        std::make_unique<AnswerPart>(store, [&feed, range, &kept = held[part]](ReviewStore& reader) {
          return visit_answer_part(
              reader.db(), feed,
              [&kept](std::uint32_t number, const AnswerMark& mark) { kept.add(number, mark); }, range);
        });
    if (!reading->beside()) {  // the first part reads the whole table instead
      later.clear();
      break;
    }
    later.push_back(std::move(reading));
  }
  const std::int64_t first_end = later.empty() ? INT64_MAX : starts.front();
  auto visited = visit_answer_part(
      store.db(), feed,
      [&feed](std::uint32_t number, const AnswerMark& mark) { feed.sink->add(number, mark); },
      {INT64_MIN, first_end});
  if (!visited) return fail(std::move(visited).error());
  bool whole = *visited;
  for (std::size_t part = 0; whole && part < later.size(); ++part) {
    auto rest = later[part]->outcome(store);
    if (!rest) return fail(std::move(rest).error());
    whole = *rest;
    if (whole && feed.sink != nullptr) held[part].hand_to(*feed.sink);
  }
  if (whole) return Ok{};
  later.clear();
  if (feed.sink != nullptr) feed.sink->start_again();
  return step_through_review_events(store, feed);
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
  // The stages read at once, each over a connection of its own where one can be had; the outcome is that of
  // the first failing stage in their order, and a failure stops the stages after it.
  PartBeside<CheckResult> schedules(store, [&feed, &reads](ReviewStore& reader) {
    return check_card_schedules(reader.db(), feed.keys, reads.schedules);
  });
  PartBeside<CheckResult> other_tables(
      store, [&reads](ReviewStore& reader) { return check_states_first_seen_and_links(reader.db(), reads); });
  PartBeside<CheckResult> deck(store, [deck_cards](ReviewStore& reader) -> CheckResult {
    if (auto deck_keys = check_deck_keys(deck_cards); !deck_keys) return deck_keys;
    return check_card_reversals_against_deck(reader, deck_cards);
  });
  if (auto events = check_review_events(store, feed); !events) return events;
  if (auto checked = schedules.outcome(store); !checked) return checked;
  if (auto others = other_tables.outcome(store); !others) return others;
  return deck.outcome(store);
}

}  // namespace brelin
