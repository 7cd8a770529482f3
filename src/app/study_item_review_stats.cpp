/*
 * Loads per-key review data for a list of study items. Both loaders collect views of the item
 * keys, hand them to a store query and turn a store error into its text, so callers see either a
 * complete map or a message.
 */
#include "app/study_item_review_stats.h"

#include <string_view>
#include <utility>
#include <vector>

namespace brelin {
namespace {

// Views of the items' keys, in item order; the items must outlive them.
std::vector<std::string_view> item_key_views(std::span<const StudyItem> items) {
  std::vector<std::string_view> keys;
  keys.reserve(items.size());
  for (const StudyItem& item : items) keys.push_back(item.key);
  return keys;
}

}  // namespace

Result<AttemptSummariesByKey, std::string> load_study_item_review_stats(ReviewStore& store,
                                                                        std::span<const StudyItem> items,
                                                                        CalibrationRecallRule rule) {
  // The temporary vector of views lives until the call ends, and the items own the characters
  // behind it.
  auto summaries = load_attempt_summaries(store, item_key_views(items), rule);
  if (!summaries) return fail(review_store_error_text(summaries.error()));
  // Moves the map out of the local result instead of copying it.
  return std::move(*summaries);
}

Result<CardSchedulesByKey, std::string> read_study_item_schedules(ReviewStore& store,
                                                                  std::span<const StudyItem> items) {
  auto schedules = load_card_schedules(store, item_key_views(items));
  if (!schedules) return fail(review_store_error_text(schedules.error()));
  return std::move(*schedules);
}

}  // namespace brelin
