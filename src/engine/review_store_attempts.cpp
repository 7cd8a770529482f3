// The attempt summaries and the answers of many keys, each from one scan of every stored answer.
#include <utility>
#include <vector>

#include "engine/answer_row_visit.h"
#include "engine/answer_tally_scan.h"
#include "engine/review_statistics.h"
#include "engine/review_store_rows.h"

namespace brelin {
namespace {

// Turns one pass over review_events into attempt summaries for many keys. feed_stored_answers
// hands a sink the answers whose keys the index numbers, first through a visit inside SQLite's
// scan and, when that visit reports it was incomplete, through this row-by-row read in id order.
// AnswerTallyScan is such a sink: it keeps one tally per key number, and its summaries are taken
// once feeding is done. Keys whose answers came out of time order are loaded and summarized one at
// a time instead.
Result<void, ReviewStoreError> step_through_stored_answers(ReviewStore& store, const TextKeyIndex& keys,
                                                           StoredAnswerSink& sink) {
  auto statement = store.db().prepare("SELECT " + std::string(review_rows::kAnswerTallyColumns) +
                                      " FROM review_events ORDER BY id");
  if (!statement) return fail(std::move(statement).error());
  ReviewEvent event;
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return Ok{};
    auto key = statement->column_text_view(0);
    if (!key) return fail(std::move(key).error());
    const auto number = keys.find(*key);
    if (!number) continue;
    if (auto read = review_rows::read_answer_time_and_grades(*statement, 1, event); !read)
      return fail(std::move(read).error());
    sink.add(*number, {event.reviewed_at_unix_seconds, event.prompt_guess, event.recall_feedback});
  }
}

}  // namespace

Result<void, ReviewStoreError> feed_stored_answers(ReviewStore& store, const TextKeyIndex& keys,
                                                   StoredAnswerSink& sink) {
  // From inside SQLite's scan first; the step-by-step reading when that scan cannot take every answer.
  auto visited = review_rows::visit_numbered_answers(
      store.db(), &keys, [&sink](std::uint32_t number, const AnswerMark& mark) { sink.add(number, mark); },
      [](const review_rows::VisitedAnswer&) { return true; });
  if (!visited) return fail(std::move(visited).error());
  if (*visited) return Ok{};
  // The visit may have handed over some answers before giving up; without this reset the full read
  // below would count them twice.
  sink.start_again();
  return step_through_stored_answers(store, keys, sink);
}

// A key's number in slots_ is its index in tallies_, so slots_ has to be built first to supply the
// size.
AnswerTallyScan::AnswerTallyScan(std::span<const std::string_view> keys)
    : slots_(keys), tallies_(slots_.size()) {}

// The returned hash is meant for holds or add with the same key: it saves hashing twice, and the
// prefetch gives the slot time to reach the cache.
std::uint64_t AnswerTallyScan::look_ahead(std::string_view key) const {
  const std::uint64_t key_hash = TextKeyIndex::hash(key);
  slots_.prefetch(key_hash);
  return key_hash;
}

bool AnswerTallyScan::holds(std::string_view key, std::uint64_t key_hash) const {
  return slots_.find(key, key_hash).has_value();
}

void AnswerTallyScan::add(std::string_view key, std::uint64_t key_hash, const ReviewEvent& answer) {
  if (const std::optional<std::uint32_t> slot = slots_.find(key, key_hash))
    add(*slot, AnswerMark{answer.reviewed_at_unix_seconds, answer.prompt_guess, answer.recall_feedback});
}

// Keeps the length, so numbers already given out by the index still fit.
void AnswerTallyScan::start_again() { tallies_.assign(tallies_.size(), KeyTally{}); }

void AnswerTallyScan::add(std::uint32_t tally, const AnswerMark& answer) {
  KeyTally& entry = tallies_[tally];
  // Times 100, 200, 150 set the flag at the third answer; equal times count as in order. The
  // answered test keeps the first answer from being compared with a time no answer has set.
  if (entry.answered && answer.reviewed_at_unix_seconds < entry.latest_answer_at)
    entry.out_of_time_order = true;
  // The flag stays set until start_again, and the tally stops growing, so it must not be read for
  // such a key.
  if (entry.out_of_time_order) return;
  entry.tally.add(answer.prompt_guess, answer.recall_feedback);
  entry.latest_answer_at = answer.reviewed_at_unix_seconds;
  entry.answered = true;
}

Result<AttemptSummariesByKey, ReviewStoreError> AnswerTallyScan::summaries(
    ReviewStore& store, std::span<const std::string_view> keys, CalibrationRecallRule rule) const {
  AttemptSummariesByKey summaries;
  summaries.reserve(keys.size());
  const std::vector<std::uint32_t> first_positions = TextKeyIndex::first_equal_positions(keys);
  for (std::size_t position = 0; position < keys.size(); ++position) {
    // For keys a, b, a the first positions are 0, 1, 0, so position 2 is skipped.
    if (first_positions[position] != position) continue;  // a duplicate key
    const std::string_view key = keys[position];
    const std::optional<std::uint32_t> slot = slots_.find(key);
    // A key without stored answers still has a slot and gets the summary of an empty tally, with
    // no query. The history is loaded only for a key outside the scan or one out of time order.
    if (slot && !tallies_[*slot].out_of_time_order) {
      summaries.emplace(key, tallies_[*slot].tally.summary(rule));
      continue;
    }
    auto history = load_review_history(store, key);
    if (!history) return fail(std::move(history).error());
    summaries.emplace(key, summarize_attempt_history(*history, rule));
  }
  return summaries;
}

Result<AttemptSummariesByKey, ReviewStoreError> load_attempt_summaries(ReviewStore& store,
                                                                       std::span<const std::string_view> keys,
                                                                       CalibrationRecallRule rule) {
  AnswerTallyScan scan(keys);
  if (auto fed = feed_stored_answers(store, scan.key_index(), scan); !fed)
    return fail(std::move(fed).error());
  return scan.summaries(store, keys, rule);
}

}  // namespace brelin
