// The review statistics of the card list kept between list computations. A scan of every stored answer is
// the largest read of a refresh; the cache hands out the last result again while the item keys, the recall
// rule and the review database's change marker are the same as when it was read.
//
// Ownership: one cache per application state (a new deck starts with an empty one); the statistics are
// shared, read-only, with every list computation that asked for them.
// Threads: the GUI thread, as the review store it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "engine/review_statistics.h"
#include "engine/review_store.h"
#include "engine/study_item.h"

namespace brelin {

using SharedReviewStats = std::shared_ptr<const AttemptSummariesByKey>;

class ReviewStatsCache {
 public:
  // What load_study_item_review_stats gives for `items` and `rule`: the kept result when nothing it
  // depends on has changed since it was read, a new scan (kept for the next call) otherwise. A change
  // marker that cannot be read, or one read inside an open transaction, is not trusted: the scan runs and
  // nothing is kept. Errors: those of load_study_item_review_stats; a failure is never kept.
  [[nodiscard]] Result<SharedReviewStats, std::string> load(ReviewStore& store, std::span<const StudyItem> items,
                                                            CalibrationRecallRule rule);

  // How many scans this cache has run, for checking that an unchanged database is not read again.
  std::uint64_t scans_run() const { return scans_run_; }

 private:
  struct Entry {
    SqliteChangeMarker marker;
    CalibrationRecallRule rule;
    std::vector<std::string> keys;
    SharedReviewStats stats;
  };

  bool holds(const SqliteChangeMarker& marker, std::span<const StudyItem> items,
             CalibrationRecallRule rule) const;

  std::optional<Entry> entry_;
  std::uint64_t scans_run_ = 0;
};

}  // namespace brelin
