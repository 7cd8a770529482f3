// Small decks for the card list model's tests: study items built the way the program builds them, and
// schedules and summaries written out field by field.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ready_filters.h"
#include "engine/study_item.h"
#include "test_support/test_cards.h"
#include "test_support/test_time.h"

namespace brelin::test {

// The study items of `cards`, with a reverse item for every card id in `reversed`.
inline std::vector<StudyItem> study_items(std::vector<Datum> cards,
                                          std::initializer_list<std::uint64_t> reversed = {}) {
  DatumKeySet reversed_keys;
  for (std::uint64_t id : reversed) reversed_keys.insert(card_id_datum_key(id));
  return build_study_items(cards, reversed_keys);
}

inline CardSchedule scheduled(std::string key, MemoryState state, std::int64_t due,
                              std::optional<std::int64_t> last_review = std::nullopt) {
  CardSchedule schedule = initial_card_schedule(std::move(key));
  schedule.memory_state = state;
  schedule.due_at_unix_seconds = due;
  schedule.last_reviewed_at_unix_seconds = last_review;
  return schedule;
}

inline void add_schedule(ReadyFilterInputs& inputs, CardSchedule schedule) {
  CardSchedulesByKey schedules = *inputs.schedules;
  std::string key = schedule.datum_key;
  schedules.insert_or_assign(std::move(key), std::move(schedule));
  inputs.schedules = std::make_shared<const CardSchedulesByKey>(std::move(schedules));
}

// A summary of `attempts` answers of which `again` were Again and `good` Good or Easy, none recent.
inline AttemptSummary answered(std::uint64_t attempts, std::uint64_t again, std::uint64_t good) {
  AttemptSummary summary;
  summary.attempts = attempts;
  summary.again_count = again;
  summary.good_or_easy_count = good;
  return summary;
}

inline std::shared_ptr<const AttemptSummariesByKey> shared_stats(AttemptSummariesByKey stats) {
  return std::make_shared<const AttemptSummariesByKey>(std::move(stats));
}

// The keys of `items` at the positions of `shown`, in order.
inline std::vector<std::string> keys_at(const std::vector<StudyItem>& items,
                                        const std::vector<std::size_t>& shown) {
  std::vector<std::string> keys;
  for (std::size_t index : shown) keys.push_back(items.at(index).key);
  return keys;
}

}  // namespace brelin::test
