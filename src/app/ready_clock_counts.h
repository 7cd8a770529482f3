// The parts of the ready screen that follow the clock alone: the Due and Not Due filter counts, the due count
// and next due time of the status bar, and the size of the scheduled pass the summary previews. Each item's
// due time is taken once from the schedules, so that the 60-second tick counts another time without looking
// a key up. Pure computations; any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/scheduler.h"
#include "engine/study_item.h"
#include "engine/study_queue.h"

namespace brelin {

// Per item, in item order: its due time (the least value for an item without a schedule, which is due at
// every time), whether it is active (neither suspended nor deferred) and whether it matches the text filter.
struct ItemDueTimes {
  std::vector<std::int64_t> due_at;
  std::vector<std::uint8_t> roles;
};

// Looks each item's schedule and set-aside state up once; `search_text` as the card list's text filter.
ItemDueTimes collect_item_due_times(std::span<const StudyItem> items, const CardSchedulesByKey& schedules,
                                    const DatumKeySet& suspended, const DatumKeySet& deferred,
                                    std::string_view search_text);
// The same with each item's schedule (null for none) handed in by index.
ItemDueTimes collect_item_due_times(std::span<const StudyItem> items,
                                    std::span<const CardSchedule* const> item_schedules,
                                    const DatumKeySet& suspended, const DatumKeySet& deferred,
                                    std::string_view search_text);

struct ReadyClockCounts {
  // The Due and Not Due filter counts: active items matching the text filter.
  std::uint64_t due_filter = 0;
  std::uint64_t not_due_filter = 0;
  // Active items whatever their text: due (or new), and due later with the earliest of those times.
  std::uint64_t active_due = 0;
  std::uint64_t active_later = 0;
  std::optional<std::int64_t> earliest_later;
};

ReadyClockCounts count_ready_clock(const ItemDueTimes& items, std::int64_t now);

// The size of the scheduled pass the counts allow (what build_study_queue would take over the active items).
StudyQueueSize scheduled_pass_size(const ReadyClockCounts& counts, std::uint64_t minimum_cards);

}  // namespace brelin
