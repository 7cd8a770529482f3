/*
 * Splits the clock-dependent counts into a slow step done once and a fast one done per tick.
 * collect_item_due_times looks up schedules and set-aside keys and matches the text, leaving a due
 * time and a role byte per item. count_ready_clock then walks those two arrays with the current
 * time, and scheduled_pass_size turns its counts into a queue size.
 */
#include "app/ready_clock_counts.h"

#include <limits>

#include "app/ready_list_steps.h"

namespace brelin {
namespace {

constexpr std::uint8_t kActive = 1;
constexpr std::uint8_t kMatchesText = 2;
// No time is smaller, so the plain comparison with now finds an unscheduled item due without a
// case of its own.
constexpr std::int64_t kAlwaysDue = std::numeric_limits<std::int64_t>::min();

bool contains(const DatumKeySet& keys, const std::string& key) { return !keys.empty() && keys.contains(key); }

}  // namespace

ItemDueTimes collect_item_due_times(std::span<const StudyItem> items, const CardSchedulesByKey& schedules,
                                    const DatumKeySet& suspended, const DatumKeySet& deferred,
                                    std::string_view search_text) {
  std::vector<const CardSchedule*> item_schedules;
  item_schedules.reserve(items.size());
  for (const StudyItem& item : items) {
    const auto schedule = schedules.empty() ? schedules.end() : schedules.find(item.key);
    item_schedules.push_back(schedule == schedules.end() ? nullptr : &schedule->second);
  }
  return collect_item_due_times(items, item_schedules, suspended, deferred, search_text);
}

ItemDueTimes collect_item_due_times(std::span<const StudyItem> items,
                                    std::span<const CardSchedule* const> item_schedules,
                                    const DatumKeySet& suspended, const DatumKeySet& deferred,
                                    std::string_view search_text) {
  const ready_list::SearchText search(search_text);
  ItemDueTimes times;
  times.due_at.reserve(items.size());
  times.roles.reserve(items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    const StudyItem& item = items[index];
    // Read by position: the schedules must be in item order and at least as many as the items.
    const CardSchedule* schedule = item_schedules[index];
    times.due_at.push_back(schedule == nullptr ? kAlwaysDue : schedule->due_at_unix_seconds);
    const bool active = !contains(suspended, item.key) && !contains(deferred, item.key);
    // The text is read only where a count needs it.
    const bool matches = active && search.matches(item);
    // Gives 3 for an active item that matches, 1 for an active one that does not and 0 for one set
    // aside. The text bit never stands alone.
    times.roles.push_back(static_cast<std::uint8_t>((active ? kActive : 0) | (matches ? kMatchesText : 0)));
  }
  return times;
}

ReadyClockCounts count_ready_clock(const ItemDueTimes& items, std::int64_t now) {
  ReadyClockCounts counts;
  for (std::size_t index = 0; index < items.due_at.size(); ++index) {
    const std::uint8_t roles = items.roles[index];
    if ((roles & kActive) == 0) continue;
    const std::int64_t due_at = items.due_at[index];
    // An item due exactly now counts as due. With now at 100, due times 90, 100, 130 and 120 give
    // two due, two later and 120 as the earliest later time.
    const bool due = due_at <= now;
    if (due) {
      ++counts.active_due;
    } else {
      ++counts.active_later;
      if (!counts.earliest_later || due_at < *counts.earliest_later) counts.earliest_later = due_at;
    }
    // The active counts above ignore the text; only the two filter counts below depend on it.
    if ((roles & kMatchesText) == 0) continue;
    counts.due_filter += due;
    counts.not_due_filter += !due;
  }
  return counts;
}

StudyQueueSize scheduled_pass_size(const ReadyClockCounts& counts, std::uint64_t minimum_cards) {
  return study_queue_size(counts.active_due, counts.active_later, minimum_cards);
}

}  // namespace brelin
