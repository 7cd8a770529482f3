#include "app/study_item_review_stats.h"

#include <string_view>
#include <vector>

namespace brelin {

Result<AttemptSummariesByKey, std::string> load_study_item_review_stats(ReviewStore& store,
                                                                        std::span<const StudyItem> items,
                                                                        CalibrationRecallRule rule) {
  std::vector<std::string_view> keys;
  keys.reserve(items.size());
  for (const StudyItem& item : items) keys.push_back(item.key);
  auto summaries = load_attempt_summaries(store, keys, rule);
  if (!summaries) return fail(review_store_error_text(summaries.error()));
  return std::move(*summaries);
}

}  // namespace brelin
