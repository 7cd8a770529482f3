// The attempt summaries and the stored schedules of a deck's study items, each read from the open review
// store in one scan.
#pragma once

#include <span>
#include <string>

#include "common/result.h"
#include "engine/review_statistics.h"
#include "engine/review_store.h"
#include "engine/study_item.h"

namespace brelin {

// One summary per item key of `items` (a key without answers gets the zero summary), each exactly what
// summarize_attempt_history gives for that key's history under `rule`.
// Errors: the text (review_store_error_text) of the first store error; no partial map.
// The store is used for the call only; GUI thread (the store's owner).
[[nodiscard]] Result<AttemptSummariesByKey, std::string> load_study_item_review_stats(
    ReviewStore& store, std::span<const StudyItem> items, CalibrationRecallRule rule);

// The stored schedule of each item of `items` that has one, by item key (load_card_schedules).
// Errors: the text (review_store_error_text) of the store's error. Threads: as above.
[[nodiscard]] Result<CardSchedulesByKey, std::string> read_study_item_schedules(
    ReviewStore& store, std::span<const StudyItem> items);

}  // namespace brelin
