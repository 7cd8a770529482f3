// Review passes: one finished or early-ended study session with its answers in order (`review_passes`,
// `review_pass_items`). A pass is written once and never changed; only the scrub removes passes.
//
// Errors: Sqlite for every failure, a refused row included (counters out of order, an item naming an answer
// that does not exist, two items at one position).
//
// Threads: on the thread that owns the store, as every store operation.
#pragma once

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "common/text_key_index.h"
#include "engine/review_store.h"
#include "engine/study_item.h"

namespace brelin {

// One answer of a pass.
struct ReviewPassItem {
  std::int64_t review_event_id = 0;  // the `review_events` row of the answer
  std::int64_t position = 1;         // the answer's place in the pass, from 1
  bool was_repeat = false;           // the same study item was answered earlier in the pass

  friend bool operator==(const ReviewPassItem&, const ReviewPassItem&) = default;
};

// A pass as handed over for storing. The database refuses `finished_at` before `started_at`, a negative
// counter and `unique_cards_reviewed` above `total_questions`.
struct NewReviewPass {
  std::int64_t started_at = 0;   // Unix seconds
  std::int64_t finished_at = 0;  // Unix seconds
  bool was_scheduled = false;
  bool ended_early = false;
  std::int64_t initial_questions = 0;
  std::int64_t total_questions = 0;
  std::int64_t unique_cards_reviewed = 0;
  std::vector<ReviewPassItem> items;  // in the order the answers were given
};

// A pass as read back, without its row id and items.
struct ReviewPass {
  std::int64_t started_at = 0;
  std::int64_t finished_at = 0;
  bool was_scheduled = false;
  bool ended_early = false;
  std::int64_t initial_questions = 0;
  std::int64_t total_questions = 0;
  std::int64_t unique_cards_reviewed = 0;

  friend bool operator==(const ReviewPass&, const ReviewPass&) = default;
};

// Stores the pass and its items in one write transaction and returns the new pass's row id. On failure no
// part of the pass remains. A pass without items is stored as a lone pass row.
[[nodiscard]] Result<std::int64_t, ReviewStoreError> insert_review_pass(ReviewStore& store,
                                                                        const NewReviewPass& pass);

// The passes holding at least one answer of a key of the set, ordered by start time, then row id. Reads both
// tables once each and filters in memory; an empty set gives an empty list without touching the database.
[[nodiscard]] Result<std::vector<ReviewPass>, ReviewStoreError> load_review_passes_touching_keys(
    ReviewStore& store, const DatumKeySet& datum_keys);
// The same for the keys of `keys`.
[[nodiscard]] Result<std::vector<ReviewPass>, ReviewStoreError> load_review_passes_touching_keys(
    ReviewStore& store, const TextKeyIndex& keys);

}  // namespace brelin
