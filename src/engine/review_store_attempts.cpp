// The attempt summaries of many keys from one scan of every stored answer.
#include <utility>
#include <vector>

#include "common/text_key_index.h"
#include "engine/attempt_tally.h"
#include "engine/review_statistics.h"
#include "engine/review_store_rows.h"

namespace brelin {
namespace {

// One asked-for key during the scan.
struct KeyTally {
  AttemptTally tally;
  std::int64_t latest_answer_at = 0;
  bool answered = false;
  // An answer came earlier in time than one stored before it, so this key is read on its own afterwards.
  bool out_of_time_order = false;
};

// Feeds every answer of the keys of `slots` to its tally, in id order. Answers of other keys are skipped
// unchecked. Ids grow with every answer stored, so each key's answers arrive in history order unless a later
// answer is dated earlier (a clock set back); such a key is marked and its tally is left unfinished.
Result<std::vector<KeyTally>, ReviewStoreError> tally_answers_in_id_order(ReviewStore& store,
                                                                          const TextKeyIndex& slots) {
  // Id order is the table's own order: one pass over its pages, no sort. Walking the key index instead would
  // visit the table's pages at random, several times slower for a million answers.
  auto statement = store.db().prepare("SELECT " + std::string(review_rows::kReviewEventColumns) +
                                      " FROM review_events ORDER BY id");
  if (!statement) return fail(std::move(statement).error());
  std::vector<KeyTally> tallies(slots.size());
  ReviewEvent event;
  while (true) {
    auto stepped = statement->step();
    if (!stepped) return fail(std::move(stepped).error());
    if (!*stepped) return tallies;
    auto key = statement->column_text_view(1);
    if (!key) return fail(std::move(key).error());
    // The key's slot is fetched while the answer is read; an answer of a key not asked for is dropped
    // unchecked.
    const std::uint64_t key_hash = TextKeyIndex::hash(*key);
    slots.prefetch(key_hash);
    auto read = review_rows::read_review_event_answer(*statement, event);
    const std::optional<std::uint32_t> slot = slots.find(*key, key_hash);
    if (!slot) continue;
    if (!read) return fail(std::move(read).error());
    KeyTally& entry = tallies[*slot];
    if (entry.answered && event.reviewed_at_unix_seconds < entry.latest_answer_at)
      entry.out_of_time_order = true;
    if (entry.out_of_time_order) continue;
    entry.tally.add(event.prompt_guess, event.recall_feedback);
    entry.latest_answer_at = event.reviewed_at_unix_seconds;
    entry.answered = true;
  }
}

}  // namespace

Result<AttemptSummariesByKey, ReviewStoreError> load_attempt_summaries(ReviewStore& store,
                                                                       std::span<const std::string_view> keys,
                                                                       CalibrationRecallRule rule) {
  const TextKeyIndex slots(keys);
  auto tallies = tally_answers_in_id_order(store, slots);
  if (!tallies) return fail(std::move(tallies).error());
  AttemptSummariesByKey summaries;
  summaries.reserve(slots.size());
  for (std::uint32_t slot = 0; slot < slots.size(); ++slot) {
    const KeyTally& entry = (*tallies)[slot];
    if (!entry.out_of_time_order) {
      summaries.emplace(slots.key(slot), entry.tally.summary(rule));
      continue;
    }
    auto history = load_review_history(store, slots.key(slot));
    if (!history) return fail(std::move(history).error());
    summaries.emplace(slots.key(slot), summarize_attempt_history(*history, rule));
  }
  return summaries;
}

}  // namespace brelin
