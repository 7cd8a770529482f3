#include "app/review_read_cache.h"

#include <algorithm>
#include <utility>

#include "app/study_item_review_stats.h"

namespace brelin {
namespace {

// The marker of `table` when it can be trusted: a reading inside a transaction would not see a later
// rollback. A read without a trusted marker runs and is not kept.
std::optional<SqliteTableChangeMarker> trusted_change_marker(ReviewStore& store, std::string_view table) {
  if (store.db().in_transaction()) return std::nullopt;
  auto marker = store.db().table_change_marker(table);
  if (!marker) return std::nullopt;
  return *marker;
}

}  // namespace

void ReviewReadCache::keep_keys_of(std::span<const StudyItem> items) {
  if (std::ranges::equal(keys_, items, {}, {}, &StudyItem::key)) return;
  schedules_.reset();
  stats_.reset();
  item_schedules_.reset();
  keys_.clear();
  keys_.reserve(items.size());
  for (const StudyItem& item : items) keys_.push_back(item.key);
}

Result<SharedReviewStats, std::string> ReviewReadCache::load_review_stats(ReviewStore& store,
                                                                          std::span<const StudyItem> items,
                                                                          CalibrationRecallRule rule) {
  keep_keys_of(items);
  const auto marker = trusted_change_marker(store, "review_events");
  if (marker && stats_ && stats_->marker == *marker && stats_rule_ == rule) return stats_->value;
  stats_.reset();
  ++reads_run_;
  auto stats = load_study_item_review_stats(store, items, rule);
  if (!stats) return fail(std::move(stats).error());
  auto shared = std::make_shared<const AttemptSummariesByKey>(std::move(*stats));
  if (marker) {
    stats_ = Kept<SharedReviewStats>{*marker, shared};
    stats_rule_ = rule;
  }
  return shared;
}

void ReviewReadCache::keep_review_stats(std::span<const StudyItem> items, CalibrationRecallRule rule,
                                        const SqliteTableChangeMarker& marker, SharedReviewStats stats) {
  keep_keys_of(items);
  stats_ = Kept<SharedReviewStats>{marker, std::move(stats)};
  stats_rule_ = rule;
}

Result<SharedCardSchedules, std::string> ReviewReadCache::load_schedules(ReviewStore& store,
                                                                         std::span<const StudyItem> items) {
  keep_keys_of(items);
  const auto marker = trusted_change_marker(store, "card_schedules");
  if (marker && schedules_ && schedules_->marker == *marker) return schedules_->value;
  schedules_.reset();
  ++reads_run_;
  auto schedules = read_study_item_schedules(store, items);
  if (!schedules) return fail(std::move(schedules).error());
  auto shared = std::make_shared<const CardSchedulesByKey>(std::move(*schedules));
  if (marker) schedules_ = Kept<SharedCardSchedules>{*marker, shared};
  return shared;
}

void ReviewReadCache::keep_schedules(std::span<const StudyItem> items, const SqliteTableChangeMarker& marker,
                                     SharedCardSchedules schedules) {
  keep_keys_of(items);
  schedules_ = Kept<SharedCardSchedules>{marker, std::move(schedules)};
  item_schedules_.reset();
}

Result<SharedItemSchedules, std::string> ReviewReadCache::load_item_schedules(
    ReviewStore& store, std::span<const StudyItem> items) {
  auto schedules = load_schedules(store, items);
  if (!schedules) return fail(std::move(schedules).error());
  if (item_schedules_ && item_schedules_->by_key == *schedules) return item_schedules_;
  ItemSchedules looked_up{*schedules, {}};
  looked_up.by_item.reserve(items.size());
  for (const StudyItem& item : items) {
    const auto found = (*schedules)->find(item.key);
    looked_up.by_item.push_back(found == (*schedules)->end() ? nullptr : &found->second);
  }
  auto shared = std::make_shared<const ItemSchedules>(std::move(looked_up));
  // Only a kept read is worth keeping the look-ups of.
  item_schedules_ = schedules_ && schedules_->value == *schedules ? shared : nullptr;
  return shared;
}

}  // namespace brelin
