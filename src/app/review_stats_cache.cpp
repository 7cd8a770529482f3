/*
 * Answers a statistics request from a single kept entry while the change marker, the recall rule
 * and the item keys all match, and otherwise scans again and replaces the entry. The marker is
 * taken before the scan, so a commit that lands while the scan runs leaves the entry with an
 * outdated marker and the next call scans again.
 */
#include "app/review_stats_cache.h"

#include <algorithm>
#include <utility>

#include "app/study_item_review_stats.h"

namespace brelin {
namespace {

// The marker when it can be trusted: a reading inside a transaction would not see a later rollback.
std::optional<SqliteChangeMarker> trusted_change_marker(ReviewStore& store) {
  if (store.db().in_transaction()) return std::nullopt;
  auto marker = store.db().change_marker();
  if (!marker) return std::nullopt;
  return *marker;
}

// Copies the keys, because the entry outlives the span it was made from.
std::vector<std::string> item_keys(std::span<const StudyItem> items) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const StudyItem& item : items) keys.push_back(item.key);
  return keys;
}

}  // namespace

bool ReviewStatsCache::holds(const SqliteChangeMarker& marker, std::span<const StudyItem> items,
                             CalibrationRecallRule rule) const {
  // Keys are compared position by position, so the same items in another order cause a new scan.
  return entry_ && entry_->marker == marker && entry_->rule == rule &&
         std::ranges::equal(entry_->keys, items, {}, {}, &StudyItem::key);
}

Result<SharedReviewStats, std::string> ReviewStatsCache::load(ReviewStore& store,
                                                              std::span<const StudyItem> items,
                                                              CalibrationRecallRule rule) {
  const std::optional<SqliteChangeMarker> marker = trusted_change_marker(store);
  if (marker && holds(*marker, items, rule)) return entry_->stats;
  // Dropped before the scan, so a failure leaves nothing kept; callers still holding the old
  // statistics keep them alive through their own pointer.
  entry_.reset();
  ++scans_run_;
  auto stats = load_study_item_review_stats(store, items, rule);
  if (!stats) return fail(std::move(stats).error());
  auto shared = std::make_shared<const AttemptSummariesByKey>(std::move(*stats));
  if (marker) entry_ = Entry{*marker, rule, item_keys(items), shared};
  return shared;
}

}  // namespace brelin
