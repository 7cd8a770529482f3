#include "app/review_read_cache.h"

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

std::vector<std::string> item_keys(std::span<const StudyItem> items) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const StudyItem& item : items) keys.push_back(item.key);
  return keys;
}

Result<CardSchedulesByKey, std::string> read_schedules(ReviewStore& store, std::span<const StudyItem> items) {
  std::vector<std::string_view> keys;
  keys.reserve(items.size());
  for (const StudyItem& item : items) keys.push_back(item.key);
  auto schedules = load_card_schedules(store, keys);
  if (!schedules) return fail(review_store_error_text(schedules.error()));
  return std::move(*schedules);
}

}  // namespace

ReviewReadCache::Kept* ReviewReadCache::current(ReviewStore& store, std::span<const StudyItem> items) {
  const std::optional<SqliteChangeMarker> marker = trusted_change_marker(store);
  if (!marker) {
    kept_.reset();
    return nullptr;
  }
  const bool same = kept_ && kept_->marker == *marker &&
                    std::ranges::equal(kept_->keys, items, {}, {}, &StudyItem::key);
  if (!same) kept_ = Kept{*marker, item_keys(items), std::nullopt, nullptr, nullptr};
  return &*kept_;
}

Result<SharedReviewStats, std::string> ReviewReadCache::load_review_stats(ReviewStore& store,
                                                                          std::span<const StudyItem> items,
                                                                          CalibrationRecallRule rule) {
  Kept* kept = current(store, items);
  if (kept != nullptr && kept->stats && kept->stats_rule == rule) return kept->stats;
  ++reads_run_;
  auto stats = load_study_item_review_stats(store, items, rule);
  if (!stats) return fail(std::move(stats).error());
  auto shared = std::make_shared<const AttemptSummariesByKey>(std::move(*stats));
  if (kept != nullptr) {
    kept->stats_rule = rule;
    kept->stats = shared;
  }
  return shared;
}

Result<SharedCardSchedules, std::string> ReviewReadCache::load_schedules(ReviewStore& store,
                                                                         std::span<const StudyItem> items) {
  Kept* kept = current(store, items);
  if (kept != nullptr && kept->schedules) return kept->schedules;
  ++reads_run_;
  auto schedules = read_schedules(store, items);
  if (!schedules) return fail(std::move(schedules).error());
  auto shared = std::make_shared<const CardSchedulesByKey>(std::move(*schedules));
  if (kept != nullptr) kept->schedules = shared;
  return shared;
}

}  // namespace brelin
