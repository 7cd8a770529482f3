/*
 * Sorts candidates into learning, review, new and not-yet-due groups, orders them from one seed
 * and joins them into a queue. The two public builders differ in how they find a schedule and what
 * they return; both run sort_into_groups and then queue_order, which asks study_queue_size how
 * many not-yet-due cards to add. Each group, and each window inside a due group, has its own
 * derived seed. In between, candidates are only indices and schedule pointers, so the inputs must
 * stay unchanged until the result is built.
 */
#include "engine/study_queue.h"

#include <algorithm>
#include <utility>

#include "common/numbers.h"
#include "engine/seeded_shuffle.h"

namespace brelin {
namespace {

// The numbers feed the seeds: renumbering a group changes its order for every existing seed.
enum class Group : std::uint64_t { Learning = 1, Review = 2, New = 3, Ahead = 4 };

// The product is unsigned and simply wraps for large numbers. Number 0, used by the first window,
// leaves the seed itself as the input of the mix.
std::uint64_t derived_seed(std::uint64_t seed, std::uint64_t number) {
  return splitmix64_output(seed ^ (number * kSplitMix64Gamma));
}

std::uint64_t group_seed(std::uint64_t seed, Group group) {
  return derived_seed(seed, static_cast<std::uint64_t>(group));
}

// `sorted` must ascend by due time. A window is measured from its first element, not from the
// previous one: due times 0, 3000, 3600 and 3601 give a window of three and then a window of one.
template <class T, class DueOf>
void shuffle_windows(std::span<T> sorted, std::uint64_t list_seed, DueOf due_of) {
  std::uint64_t window = 0;
  for (std::size_t begin = 0; begin < sorted.size(); ++window) {
    const std::int64_t first_due = due_of(sorted[begin]);
    std::size_t end = begin + 1;
    // The saturating difference keeps due times at opposite ends of the 64-bit range from
    // overflowing into a small or negative gap.
    while (end < sorted.size() &&
           saturating_sub_i64(due_of(sorted[end]), first_due) <= kStudyQueueWindowSeconds) {
      ++end;
    }
    // The window number enters the seed, so two windows of equal length are not bound to the same
    // permutation.
    seeded_shuffle(sorted.subspan(begin, end - begin), derived_seed(list_seed, window));
    begin = end;
  }
}

// Groups hold small references to the candidates; full entries are built once, for the queued items only.
// The due time is kept by value so that sorting reads no schedule.
struct Candidate {
  // Index into the candidate list of the call, which in order_study_queue is not yet the item's
  // position.
  std::size_t index = 0;
  const CardSchedule* schedule = nullptr;  // null for a new item
  std::int64_t due_at = 0;
};

std::int64_t candidate_due(const Candidate& c) { return c.due_at; }

bool is_in_steps(MemoryState state) {
  return state == MemoryState::Learning || state == MemoryState::Relearning;
}

struct Groups {
  std::vector<Candidate> learning;
  std::vector<Candidate> review;
  std::vector<Candidate> fresh;
  std::vector<Candidate> ahead;
};

// `schedule_of(i)` is the schedule of candidate i of `count`, null for none.
template <class ScheduleOf>
Groups sort_into_groups(std::size_t count, ScheduleOf schedule_of, std::int64_t now) {
  Groups groups;
  for (std::size_t index = 0; index < count; ++index) {
    const CardSchedule* schedule = schedule_of(index);
    if (schedule == nullptr) {
      groups.fresh.push_back({index, nullptr, 0});
      continue;
    }
    const Candidate candidate{index, schedule, schedule->due_at_unix_seconds};
    // Time is tested before state, so a card in learning steps that is not yet due goes to
    // `ahead`. With now at 1000, a due time of 1000 counts as due and 1001 does not.
    if (schedule->due_at_unix_seconds > now) {
      groups.ahead.push_back(candidate);
    } else if (is_in_steps(schedule->memory_state)) {
      groups.learning.push_back(candidate);
    } else {
      groups.review.push_back(candidate);
    }
  }
  return groups;
}

void order_due_group(std::vector<Candidate>& group, std::uint64_t seed) {
  // Stable, so cards with equal due times enter the shuffle in candidate order and the same seed
  // gives the same queue.
  std::stable_sort(group.begin(), group.end(), [](const Candidate& a, const Candidate& b) {
    return candidate_due(a) < candidate_due(b);
  });
  shuffle_windows(std::span<Candidate>(group), seed, candidate_due);
}

StudyQueueEntry entry_for(std::span<const StudyItem> candidates, const Candidate& c, std::int64_t now) {
  StudyQueueEntry entry;
  entry.datum_key = candidates[c.index].key;
  entry.item_index = c.index;
  if (c.schedule == nullptr) {
    // The other fields keep their defaults, so a new item reports a due time and an interval of 0.
    entry.is_due = true;
    return entry;
  }
  entry.due_at_unix_seconds = c.schedule->due_at_unix_seconds;
  entry.interval_seconds = c.schedule->interval_seconds;
  entry.last_reviewed_at_unix_seconds = c.schedule->last_reviewed_at_unix_seconds;
  entry.last_recall_feedback = c.schedule->last_recall_feedback;
  // The exact opposite of the test that fills `ahead`, so is_ahead marks just the entries taken
  // from that group.
  entry.is_due = c.schedule->due_at_unix_seconds <= now;
  entry.is_ahead = !entry.is_due;
  return entry;
}

// The queued candidates in queue order.
std::vector<Candidate> queue_order(Groups groups, std::uint64_t seed, std::uint64_t minimum_cards) {
  order_due_group(groups.learning, group_seed(seed, Group::Learning));
  order_due_group(groups.review, group_seed(seed, Group::Review));
  seeded_shuffle(std::span<Candidate>(groups.fresh), group_seed(seed, Group::New));

  const std::size_t due_and_new = groups.learning.size() + groups.review.size() + groups.fresh.size();
  const StudyQueueSize size = study_queue_size(due_and_new, groups.ahead.size(), minimum_cards);
  const auto ahead_count = static_cast<std::size_t>(size.ahead);
  // The whole group is shuffled before its first ahead_count cards are taken, so the seed picks
  // them, not the nearest due time.
  if (ahead_count > 0) seeded_shuffle(std::span<Candidate>(groups.ahead), group_seed(seed, Group::Ahead));

  std::vector<Candidate> order;
  order.reserve(static_cast<std::size_t>(size.entries));
  for (const std::vector<Candidate>* group : {&groups.learning, &groups.review, &groups.fresh})
    order.insert(order.end(), group->begin(), group->end());
  // study_queue_size caps ahead_count at the size of the group, which keeps this range inside the
  // vector.
  order.insert(order.end(), groups.ahead.begin(),
               groups.ahead.begin() + static_cast<std::ptrdiff_t>(ahead_count));
  return order;
}

}  // namespace

StudyQueueSize study_queue_size(std::uint64_t due_or_new, std::uint64_t due_later,
                                std::uint64_t minimum_cards) {
  // Comparing first keeps the unsigned subtraction from wrapping. With 7 due or new and a minimum
  // of 10, 4 later cards give 3 ahead and 10 entries; 2 later cards give 2 ahead and 9 entries.
  const std::uint64_t ahead =
      due_or_new < minimum_cards ? std::min(minimum_cards - due_or_new, due_later) : 0;
  return {due_or_new + ahead, ahead};
}

void shuffle_due_windows(std::span<StudyQueueEntry> entries, std::uint64_t list_seed) {
  // `list_seed` is used as given, with no group number mixed in.
  shuffle_windows(entries, list_seed, [](const StudyQueueEntry& e) { return e.due_at_unix_seconds; });
}

std::vector<StudyQueueEntry> build_study_queue(std::span<const StudyItem> candidates,
                                               const CardSchedulesByKey& schedules, std::int64_t now,
                                               std::uint64_t seed, std::uint64_t minimum_cards) {
  const auto schedule_of = [&](std::size_t index) -> const CardSchedule* {
    const auto found = schedules.find(candidates[index].key);
    // Points into `schedules` instead of copying; a key without an entry makes the item new.
    return found == schedules.end() ? nullptr : &found->second;
  };
  const std::vector<Candidate> order =
      queue_order(sort_into_groups(candidates.size(), schedule_of, now), seed, minimum_cards);
  std::vector<StudyQueueEntry> queue;
  queue.reserve(order.size());
  for (const Candidate& c : order) queue.push_back(entry_for(candidates, c, now));
  return queue;
}

std::vector<std::size_t> order_study_queue(std::span<const CardSchedule* const> schedule_at,
                                           std::span<const std::size_t> candidates, std::int64_t now,
                                           std::uint64_t seed, std::uint64_t minimum_cards) {
  // Two steps: with candidates {4, 9}, index 1 reads schedule_at[9]. Positions are not checked, so
  // each must be below schedule_at.size().
  const auto schedule_of = [&](std::size_t index) { return schedule_at[candidates[index]]; };
  const std::vector<Candidate> order =
      queue_order(sort_into_groups(candidates.size(), schedule_of, now), seed, minimum_cards);
  std::vector<std::size_t> positions;
  positions.reserve(order.size());
  // Turns the index back into the caller's position, 9 in that example.
  for (const Candidate& c : order) positions.push_back(candidates[c.index]);
  return positions;
}

}  // namespace brelin
