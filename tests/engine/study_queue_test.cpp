/*
 * Checks the order, size and contents of the queue built from study items, their schedules, a
 * fixed time, a seed and a minimum number of cards. Items and schedules are joined by key, and an
 * item without a schedule counts as new. Due learning cards come first, then due reviews, then new
 * cards, and cards not yet due fill up to the minimum. The size count and the ordering by
 * positions are both held to what build_study_queue gives, and the window shuffle is also tested
 * directly. Since time and seed are passed in, exact orders can be asserted.
 */
#include "engine/study_queue.h"
#include "test_support/test_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace brelin {
namespace {

using test::kTestNow;

// Each item's card_index is its position in `keys`, and the prompt and response are derived from
// the key so that items stay distinct.
std::vector<StudyItem> items(const std::vector<std::string>& keys) {
  std::vector<StudyItem> result;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    StudyItem item;
    item.datum.prompt = "prompt " + keys[i];
    item.datum.response = "response " + keys[i];
    item.key = keys[i];
    item.card_index = i;
    result.push_back(item);
  }
  return result;
}

// The last review is set one interval before the due time so that the fields agree: due at
// kTestNow + 60 means reviewed at kTestNow - 540. A step index is set just for the two learning
// states; the others keep what the initial schedule has.
CardSchedule schedule(const std::string& key, MemoryState state, std::int64_t due) {
  CardSchedule s = initial_card_schedule(key);
  s.memory_state = state;
  s.due_at_unix_seconds = due;
  s.interval_seconds = 600;
  s.last_reviewed_at_unix_seconds = due - 600;
  s.last_recall_feedback = RecallFeedback::Hard;
  s.repetitions = 3;
  if (state == MemoryState::Learning || state == MemoryState::Relearning) s.learning_step_index = 0;
  return s;
}

void add(CardSchedulesByKey& schedules, const CardSchedule& s) { schedules.emplace(s.datum_key, s); }

std::vector<std::string> keys_of(const std::vector<StudyQueueEntry>& queue) {
  std::vector<std::string> keys;
  for (const StudyQueueEntry& e : queue) keys.push_back(e.datum_key);
  return keys;
}

using Keys = std::vector<std::string>;

TEST(BuildStudyQueue, EmptyWhenNothingIsDueOrNew) {
  EXPECT_TRUE(build_study_queue({}, {}, kTestNow, 0, 10).empty());
  CardSchedulesByKey schedules;
  // One second past the present is already not due, whereas a card due at exactly kTestNow is. The
  // minimum of 0 below keeps both cards from being pulled in ahead of time.
  add(schedules, schedule("a", MemoryState::Review, kTestNow + 1));
  add(schedules, schedule("b", MemoryState::Learning, kTestNow + 500));
  EXPECT_TRUE(build_study_queue(items({"a", "b"}), schedules, kTestNow, 42, 0).empty());
}

// Fixed orders from seed 0: new cards are one shuffle of the whole group; learning cards are windows of an
// hour from each window's first due time (3700 - 100 = 3600 still belongs to the first window).
TEST(BuildStudyQueue, FixedOrdersFromSeedZero) {
  // No card has a schedule, so all five are new. The minimum of 0 does not limit them: it governs
  // just the cards ahead of their time.
  const auto fresh = build_study_queue(items({"a", "b", "c", "d", "e"}), {}, kTestNow, 0, 0);
  EXPECT_EQ(keys_of(fresh), (Keys{"e", "b", "d", "c", "a"}));

  CardSchedulesByKey schedules;
  // The card at 3701 opens a second window that reaches to 7301, so the one at 9000 falls into a
  // third. Those two are alone in their windows and cannot move; the seed mixes just a, b and c.
  const std::pair<const char*, std::int64_t> due[] = {
      {"a", 100}, {"b", 200}, {"c", 3700}, {"d", 3701}, {"e", 9000}};
  for (const auto& [key, at] : due) add(schedules, schedule(key, MemoryState::Learning, at));
  const auto learning = build_study_queue(items({"a", "b", "c", "d", "e"}), schedules, kTestNow, 0, 0);
  EXPECT_EQ(keys_of(learning), (Keys{"c", "b", "a", "d", "e"}));
}

// The same five cards, all within one window, come out in a different fixed order in each group, so a
// group drawing from another group's seed shows here.
TEST(BuildStudyQueue, EachGroupDrawsFromItsOwnSeed) {
  const struct {
    std::string_view name;
    MemoryState state;
    std::int64_t first_due;
    std::uint64_t minimum_cards;
    Keys order;
  } cases[] = {
      {"learning", MemoryState::Learning, kTestNow - 500, 0, {"b", "a", "c", "e", "d"}},
      {"review", MemoryState::Review, kTestNow - 500, 0, {"e", "a", "b", "d", "c"}},
      {"ahead", MemoryState::Review, kTestNow + 1, 5, {"d", "a", "c", "e", "b"}},
  };
  const Keys keys = {"a", "b", "c", "d", "e"};
  for (const auto& row : cases) {
    CardSchedulesByKey schedules;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Steps of 100 seconds keep the five within 400 seconds, well inside one window. The due
      // rows end at kTestNow - 100, so no card slips into the ahead group, and the ahead row runs
      // from kTestNow + 1 to kTestNow + 401.
      add(schedules, schedule(keys[i], row.state, row.first_due + 100 * static_cast<std::int64_t>(i)));
    }
    const auto queue = build_study_queue(items(keys), schedules, kTestNow, 0, row.minimum_cards);
    EXPECT_EQ(keys_of(queue), row.order) << row.name;
  }
}

TEST(BuildStudyQueue, GroupsComeLearningReviewNewThenAheadOnlyForTheMinimum) {
  CardSchedulesByKey schedules;
  add(schedules, schedule("review-hour-ago", MemoryState::Review, kTestNow - 3600));
  add(schedules, schedule("relearning-now", MemoryState::Relearning, kTestNow));
  add(schedules, schedule("ahead-1s", MemoryState::Review, kTestNow + 1));
  // The candidates are listed in another order than the groups, so the expected order cannot come
  // from the input. The relearning card belongs with the learning cards and is due at exactly the
  // present second.
  const auto candidates = items({"new", "review-hour-ago", "ahead-1s", "relearning-now"});

  const auto queue = build_study_queue(candidates, schedules, kTestNow, 7, 0);
  EXPECT_EQ(keys_of(queue), (Keys{"relearning-now", "review-hour-ago", "new"}));

  // Three cards are due or new, so a minimum of 4 leaves room for one card ahead. A minimum of 100
  // cannot be met and simply takes the four there are.
  const auto topped = build_study_queue(candidates, schedules, kTestNow, 7, 4);
  EXPECT_EQ(keys_of(topped), (Keys{"relearning-now", "review-hour-ago", "new", "ahead-1s"}));
  EXPECT_EQ(build_study_queue(candidates, schedules, kTestNow, 7, 100).size(), 4u);
}

// The ready screen counts a pass without building it: the size must be the built queue's for every minimum.
TEST(StudyQueueSize, IsTheBuiltQueuesSizeForEveryMinimum) {
  CardSchedulesByKey schedules;
  add(schedules, schedule("review", MemoryState::Review, kTestNow - 3600));
  add(schedules, schedule("learning", MemoryState::Learning, kTestNow));
  add(schedules, schedule("ahead-1s", MemoryState::Review, kTestNow + 1));
  add(schedules, schedule("ahead-day", MemoryState::Review, kTestNow + 86400));
  const auto candidates = items({"new", "review", "ahead-1s", "learning", "ahead-day"});
  // Three candidates are due or new and two are ahead, the 3 and 2 passed below. Minimums 0 to 3
  // give three cards, 4 gives four with one ahead, and 5 to 7 give five with two ahead.
  for (std::uint64_t minimum = 0; minimum <= 7; ++minimum) {
    const auto queue = build_study_queue(candidates, schedules, kTestNow, 3, minimum);
    const auto ahead = std::count_if(queue.begin(), queue.end(), [](const auto& e) { return e.is_ahead; });
    const StudyQueueSize expected{queue.size(), static_cast<std::uint64_t>(ahead)};
    EXPECT_EQ(study_queue_size(3, 2, minimum), expected) << "minimum " << minimum;
  }
}

// A session start orders positions of the deck's items: the same queue as the built one over those items.
TEST(OrderStudyQueue, IsTheBuiltQueueAsPositionsOfTheItems) {
  CardSchedulesByKey schedules;
  const Keys keys = {"left-out", "r1", "new1", "l1", "r2", "a1", "new2", "r3", "a2", "l2"};
  for (int i = 1; i <= 3; ++i)
    add(schedules, schedule("r" + std::to_string(i), MemoryState::Review, kTestNow - 900 * i));
  add(schedules, schedule("l1", MemoryState::Learning, kTestNow - 60));
  add(schedules, schedule("l2", MemoryState::Relearning, kTestNow - 7200));
  add(schedules, schedule("a1", MemoryState::Review, kTestNow + 60));
  add(schedules, schedule("a2", MemoryState::Review, kTestNow + 5000));
  add(schedules, schedule("left-out", MemoryState::Review, kTestNow - 1));
  const std::vector<StudyItem> deck = items(keys);
  // Runs parallel to the deck, with null for a new card. The pointers refer to values inside
  // `schedules`, so that map has to outlive them and stay unchanged.
  std::vector<const CardSchedule*> schedule_at;
  for (const StudyItem& item : deck) {
    const auto found = schedules.find(item.key);
    schedule_at.push_back(found == schedules.end() ? nullptr : &found->second);
  }
  // Position 0 is left out although its card is due, so walking the whole deck would show up as an
  // extra card. Starting with 9 makes an index into this list differ from a position in the deck.
  const std::vector<std::size_t> candidates = {9, 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<StudyItem> candidate_items;
  for (std::size_t position : candidates) candidate_items.push_back(deck[position]);
  for (std::uint64_t seed : {0ULL, 7ULL, 123456789ULL}) {
    // Seven of the nine candidates are due or new and two are ahead: 0 adds none of the two, 8
    // adds one and 20 adds both.
    for (std::uint64_t minimum : {0ULL, 8ULL, 20ULL}) {
      std::vector<std::size_t> expected;
      for (const StudyQueueEntry& entry :
           build_study_queue(candidate_items, schedules, kTestNow, seed, minimum))
        expected.push_back(candidates[entry.item_index]);
      EXPECT_EQ(order_study_queue(schedule_at, candidates, kTestNow, seed, minimum), expected)
          << "seed " << seed << ", minimum " << minimum;
    }
  }
}

TEST(BuildStudyQueue, EntriesCarryTheirScheduleAndFlags) {
  CardSchedulesByKey schedules;
  add(schedules, schedule("due", MemoryState::Review, kTestNow));
  add(schedules, schedule("ahead", MemoryState::Learning, kTestNow + 60));
  // Each group holds one card, so the order is certain whatever the seed. The minimum of 3 is what
  // brings in the ahead card, which is in the learning state: being ahead is not confined to
  // reviews.
  const auto queue = build_study_queue(items({"ahead", "new", "due"}), schedules, kTestNow, 1, 3);
  ASSERT_EQ(queue.size(), 3u);

  StudyQueueEntry due;
  due.datum_key = "due";
  due.item_index = 2;
  due.due_at_unix_seconds = kTestNow;
  due.interval_seconds = 600;
  due.last_reviewed_at_unix_seconds = kTestNow - 600;
  due.last_recall_feedback = RecallFeedback::Hard;
  due.is_due = true;
  EXPECT_EQ(queue[0], due);

  // A new card is flagged as due although it has no due time; its time, interval and feedback
  // fields keep their defaults.
  StudyQueueEntry fresh;
  fresh.datum_key = "new";
  fresh.item_index = 1;
  fresh.is_due = true;
  EXPECT_EQ(queue[1], fresh);

  StudyQueueEntry ahead = due;
  ahead.datum_key = "ahead";
  ahead.item_index = 0;
  ahead.due_at_unix_seconds = kTestNow + 60;
  ahead.last_reviewed_at_unix_seconds = kTestNow - 540;
  ahead.is_due = false;
  ahead.is_ahead = true;
  EXPECT_EQ(queue[2], ahead);
}

// Ahead cards are drawn by the shuffle, not by nearness: over several seeds the two chosen of five vary, and
// each choice is exactly the first two of the group's shuffle.
TEST(BuildStudyQueue, AheadCardsAreChosenByTheShuffle) {
  CardSchedulesByKey schedules;
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) {
    keys.push_back("due" + std::to_string(i));
    add(schedules, schedule(keys.back(), MemoryState::Review, kTestNow - 10 * i));
  }
  for (int i = 0; i < 5; ++i) {
    keys.push_back("ahead" + std::to_string(i));
    add(schedules, schedule(keys.back(), MemoryState::Review, kTestNow + 1000 * (i + 1)));
  }
  const auto candidates = items(keys);
  // Counts the seeds that pick the two cards due soonest. Choosing by nearness would do so for all
  // eight, which the last check rules out.
  int nearest_two_only = 0;
  for (std::uint64_t seed = 0; seed < 8; ++seed) {
    const auto queue = build_study_queue(candidates, schedules, kTestNow, seed, 5);
    ASSERT_EQ(queue.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(queue[i].is_ahead);
    EXPECT_TRUE(queue[3].is_ahead && queue[4].is_ahead);
    // A minimum of 8 takes in all five ahead cards behind the three due ones. Positions 3 and 4
    // are then the start of the group's full shuffle, and the shorter queue must have the same two
    // there.
    const auto all = build_study_queue(candidates, schedules, kTestNow, seed, 8);
    EXPECT_EQ(queue[3], all[3]);
    EXPECT_EQ(queue[4], all[4]);
    const std::set<std::string> chosen = {queue[3].datum_key, queue[4].datum_key};
    nearest_two_only += chosen == std::set<std::string>{"ahead0", "ahead1"};
  }
  EXPECT_LT(nearest_two_only, 8);
}

TEST(BuildStudyQueue, SameInputsSameQueueAndSeedsReorder) {
  CardSchedulesByKey schedules;
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) {
    keys.push_back("card:" + std::to_string(i));
    // Ten cards become reviews, ten become learning cards and the other twenty stay new. Every
    // scheduled one is due, so all 40 are queued with a minimum of 0.
    if (i % 4 == 1) add(schedules, schedule(keys.back(), MemoryState::Review, kTestNow - 100 * i));
    if (i % 4 == 2) add(schedules, schedule(keys.back(), MemoryState::Learning, kTestNow - 50 * i));
  }
  const auto candidates = items(keys);
  const auto first = build_study_queue(candidates, schedules, kTestNow, 123456789, 0);
  EXPECT_EQ(first, build_study_queue(candidates, schedules, kTestNow, 123456789, 0));
  EXPECT_NE(keys_of(first), keys_of(build_study_queue(candidates, schedules, kTestNow, 987654321, 0)));
  EXPECT_EQ(first.size(), 40u);
}

TEST(ShuffleDueWindows, WindowsKeepTheirOrderAndOnlyMixInside) {
  std::vector<StudyQueueEntry> entries;
  // The entries are in order of due time, so windows are runs of neighbours. The gap of exactly
  // 3600 after 20000 stays in its window, and one second more starts a new one.
  const std::int64_t due[] = {0, 10, 20, 30, 5000, 5001, 5002, 20000, 20000 + 3600, 20000 + 3601};
  for (std::size_t i = 0; i < std::size(due); ++i) {
    StudyQueueEntry e;
    e.datum_key = std::to_string(i);
    e.due_at_unix_seconds = due[i];
    entries.push_back(e);
  }
  for (std::uint64_t seed = 0; seed < 16; ++seed) {
    // The shuffle works in place, so each seed starts from a fresh copy of the ordered entries.
    auto shuffled = entries;
    shuffle_due_windows(shuffled, seed);
    auto window_of = [](std::int64_t at) { return at < 5000 ? 0 : at < 20000 ? 1 : at <= 23600 ? 2 : 3; };
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
      // An entry may move, but whatever lands at position i must belong to the window that held
      // position i before.
      EXPECT_EQ(window_of(shuffled[i].due_at_unix_seconds), window_of(due[i]))
          << "seed " << seed << " at " << i;
    }
  }
  // Extreme due times neither overflow nor merge windows.
  std::vector<StudyQueueEntry> extreme(2);
  extreme[0].due_at_unix_seconds = std::numeric_limits<std::int64_t>::min();
  extreme[0].datum_key = "min";
  extreme[1].due_at_unix_seconds = std::numeric_limits<std::int64_t>::max();
  extreme[1].datum_key = "max";
  // The distance between the two times is 2^64 - 1, which a signed 64-bit subtraction cannot hold.
  // Each entry has to end up in a window of its own, so "min" stays first.
  shuffle_due_windows(extreme, 3);
  EXPECT_EQ(extreme[0].datum_key, "min");
}

}  // namespace
}  // namespace brelin
