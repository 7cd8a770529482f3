// Queue building over a large deck and replaying a long history, the two costs a study pass pays up front.
#include <benchmark/benchmark.h>

#include "../bench_deck_size.h"

#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "engine/study_queue.h"

namespace brelin {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;
const std::size_t kCards = static_cast<std::size_t>(bench::bench_deck_cards());

// Schedules are looked up by item key and cover three of every four items; the rest count as new.
struct Deck {
  std::vector<StudyItem> items;
  CardSchedulesByKey schedules;
};

// A quarter each of cards in learning, due reviews, new cards and cards ahead; half with content-hash keys,
// which are too long for the small-string buffer.
Deck mixed_deck() {
  Deck deck;
  deck.items.reserve(kCards);
  for (std::size_t i = 0; i < kCards; ++i) {
    StudyItem item;
    // The second form has 8 + 16 = 24 characters. Key form follows parity, so learning and new
    // cards get the short keys, due and ahead cards the long ones.
    item.key =
        i % 2 == 0 ? "card:" + std::to_string(i + 1) : "fnv1a64:" + std::to_string(1000000000000000 + i);
    item.card_index = i;
    CardSchedule s = initial_card_schedule(item.key);
    s.last_reviewed_at_unix_seconds = kNow - 86400;
    s.last_recall_feedback = RecallFeedback::Good;
    // Ranges from 0 to 976 * 37 = 36,112 seconds. As 977 is odd, the spread does not run in step
    // with the four-way split below.
    const auto spread = static_cast<std::int64_t>(i % 977) * 37;
    switch (i % 4) {
      case 0:
        s.memory_state = MemoryState::Learning;
        s.learning_step_index = 0;
        s.due_at_unix_seconds = kNow - spread;
        deck.schedules.emplace(item.key, s);
        break;
      case 1:
        s.memory_state = MemoryState::Review;
        // Overdue by up to 722,240 seconds, a little over eight days.
        s.due_at_unix_seconds = kNow - spread * 20;
        deck.schedules.emplace(item.key, s);
        break;
      case 2:
        // The schedule prepared above is dropped: having no entry in the map is what makes the
        // card new.
        break;  // new
      case 3:
        s.memory_state = MemoryState::Review;
        // The extra second keeps a card with spread 0 strictly in the future.
        s.due_at_unix_seconds = kNow + 1 + spread * 50;
        deck.schedules.emplace(item.key, s);
        break;
    }
    // The move comes last because the key is still needed for the map entries above.
    deck.items.push_back(std::move(item));
  }
  return deck;
}

void BM_BuildStudyQueue50k(benchmark::State& state) {
  const Deck deck = mixed_deck();
  std::uint64_t seed = 1;
  for (auto _ : state) {
    // The seed changes with each iteration but starts at 1, so every run goes through the same
    // series of shuffles.
    auto queue = build_study_queue(deck.items, deck.schedules, kNow, seed++,
                                   static_cast<std::uint64_t>(state.range(0)));
    benchmark::DoNotOptimize(queue.data());
  }
}
BENCHMARK(BM_BuildStudyQueue50k)->Arg(0)->Arg(kCards)->Unit(benchmark::kMillisecond);

void BM_ReplayHistory1000(benchmark::State& state) {
  const RecallFeedback grades[] = {RecallFeedback::Good,  RecallFeedback::Good, RecallFeedback::Hard,
                                   RecallFeedback::Again, RecallFeedback::Easy, RecallFeedback::Good};
  for (auto _ : state) {
    const SchedulerConfig config;
    CardSchedule schedule = initial_card_schedule("fnv1a64:0123456789abcdef");
    std::int64_t now = 1'600'000'000;
    for (int i = 0; i < 1000; ++i) {
      // Each answer builds on the schedule before it, so the steps cannot be reordered.
      schedule = next_card_schedule(config, schedule, grades[i % 6], now);
      // An interval under 30 days is waited out plus one hour. A longer one wraps, so 45 days
      // becomes 15 days and an hour, which keeps the clock from running far ahead over 1,000
      // answers.
      now += schedule.interval_seconds % (30 * 86400) + 3600;
    }
    benchmark::DoNotOptimize(schedule.due_at_unix_seconds);
  }
}
BENCHMARK(BM_ReplayHistory1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brelin
