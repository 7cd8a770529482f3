// The study queue: which study items a scheduled pass asks, and in which order.
//
// Due cards in learning steps come first, then due review cards, each ordered by due time with cards due
// within an hour of each other shuffled among themselves, then new cards in shuffled order; cards not yet due
// only top the queue up to a requested minimum. Every order follows from one seed, so the same inputs always
// give the same queue. Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "engine/study_item.h"

namespace brelin {

struct StudyQueueEntry {
  std::string datum_key;
  // Position of the item in the candidate list given to `build_study_queue`.
  std::size_t item_index = 0;
  // The next four come from the item's schedule; 0 and absent for a new item.
  std::int64_t due_at_unix_seconds = 0;
  std::int64_t interval_seconds = 0;
  std::optional<std::int64_t> last_reviewed_at_unix_seconds;
  std::optional<RecallFeedback> last_recall_feedback;
  // Due at or before now; always true for a new item.
  bool is_due = false;
  // Taken although not yet due, to reach the minimum.
  bool is_ahead = false;

  friend bool operator==(const StudyQueueEntry&, const StudyQueueEntry&) = default;
};

// Cards due within this many seconds of a window's first card are shuffled together.
inline constexpr std::int64_t kStudyQueueWindowSeconds = 3600;

// The queue of a scheduled pass over `candidates` (suspended and deferred cards already left out) at `now`,
// with the stored `schedules`. `seed` chooses every order (the ready screen counts with 0); cards not yet due
// are added, in shuffled order, only while the queue is shorter than `minimum_cards`. Never fails; the result
// refers to the candidates by position and copies their keys. Of the candidates, only the keys are read.
std::vector<StudyQueueEntry> build_study_queue(std::span<const StudyItem> candidates,
                                               const CardSchedulesByKey& schedules, std::int64_t now,
                                               std::uint64_t seed, std::uint64_t minimum_cards);

// The queue build_study_queue makes over the items at `candidates`, as those positions in queue order, where
// `schedule_at[p]` is the schedule of the item at position p (null for none): no key is looked up or copied.
std::vector<std::size_t> order_study_queue(std::span<const CardSchedule* const> schedule_at,
                                           std::span<const std::size_t> candidates, std::int64_t now,
                                           std::uint64_t seed, std::uint64_t minimum_cards);

// How many entries build_study_queue returns, and how many of them are ahead entries, for `due_or_new`
// candidates due at `now` or without a schedule and `due_later` candidates due after it: every due or new
// candidate, then later ones while the queue is shorter than `minimum_cards`. The seed changes neither.
struct StudyQueueSize {
  std::uint64_t entries = 0;
  std::uint64_t ahead = 0;

  friend bool operator==(const StudyQueueSize&, const StudyQueueSize&) = default;
};
StudyQueueSize study_queue_size(std::uint64_t due_or_new, std::uint64_t due_later,
                                std::uint64_t minimum_cards);

// Cuts `entries`, sorted by due time, into windows of one hour from each window's first card and shuffles
// each window with its own seed derived from `list_seed`. Windows keep their order.
void shuffle_due_windows(std::span<StudyQueueEntry> entries, std::uint64_t list_seed);

}  // namespace brelin
