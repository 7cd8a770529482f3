// The card list model on the large review database (50,000 cards, 1,000,000 answers). Targets: loading the
// review statistics with the filter counts, or with a statistical filter, under 300 ms; each sort order, in
// either direction, under 100 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/review_store_bench_data.h"
#include "app/ready_filters.h"
#include "app/ready_sort.h"
#include "app/study_item_review_stats.h"

namespace brelin {
namespace {

using bench::must;

const std::int64_t kNow = bench::kFirstAnswerAt + std::int64_t{bench::large_deck_events()} * 60;

// Prompts in no particular order, a third of them with letters outside ASCII.
std::string prompt_text(int card) {
  static constexpr const char* kWords[] = {"árbol", "Casa", "perro", "Ñandú", "gato", "Öl", "río", "Sol"};
  const auto mixed = static_cast<unsigned>(card) * 2654435761u;
  return std::string(kWords[mixed % 8]) + " " + std::to_string(mixed % 100'000) + "\nsecond line";
}

std::vector<StudyItem> large_deck_items() {
  std::vector<Datum> cards;
  cards.reserve(bench::large_deck_cards());
  for (int card = 0; card < bench::large_deck_cards(); ++card) {
    cards.push_back(Datum{static_cast<std::uint64_t>(card), prompt_text(card),
                          "response " + std::to_string(card % 40'000), false});
  }
  return build_study_items(cards, {});
}

// Inputs of one refresh: every replayed schedule, and a few hundred cards in each state.
ReadyFilterInputs large_deck_inputs(const std::vector<StudyItem>& items) {
  ReadyFilterInputs inputs;
  CardSchedulesByKey schedules;
  for (CardSchedule& schedule : replay_all_review_histories(bench::generated_review_events())) {
    std::string key = schedule.datum_key;
    schedules.emplace(std::move(key), std::move(schedule));
  }
  inputs.schedules = std::make_shared<const CardSchedulesByKey>(std::move(schedules));
  for (std::size_t index = 0; index < items.size(); index += 97)
    inputs.suspended_keys.insert(items[index].key);
  for (std::size_t index = 5; index < items.size(); index += 89) inputs.flagged_keys.insert(items[index].key);
  for (std::size_t index = 7; index < items.size(); index += 83)
    inputs.deferred_keys.insert(items[index].key);
  inputs.now = kNow;
  return inputs;
}

struct LargeDeck {
  std::vector<StudyItem> items = large_deck_items();
  ReadyFilterInputs inputs = large_deck_inputs(items);
};

const LargeDeck& large_deck() {
  static const LargeDeck deck;
  return deck;
}

void BM_LoadReviewStats(benchmark::State& state) {
  const LargeDeck& deck = large_deck();
  ReviewStore store = must(open_review_store(bench::large_review_database().path()));
  for (auto _ : state) {
    auto stats = load_study_item_review_stats(store, deck.items, CalibrationRecallRule::Lenient);
    if (!stats) state.SkipWithError(stats.error().c_str());
    benchmark::DoNotOptimize(stats);
  }
}
BENCHMARK(BM_LoadReviewStats)->Unit(benchmark::kMillisecond);

// A refresh that needs the statistics: loaded, then every filter counted (arg 0) or the list of problem cards
// computed (arg 1).
void BM_ReviewStatsThen(benchmark::State& state) {
  const LargeDeck& deck = large_deck();
  ReviewStore store = must(open_review_store(bench::large_review_database().path()));
  ReadyFilterInputs inputs = deck.inputs;
  for (auto _ : state) {
    inputs.review_stats = std::make_shared<const AttemptSummariesByKey>(
        *load_study_item_review_stats(store, deck.items, CalibrationRecallRule::Lenient));
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(count_ready_filter_matches(deck.items, "", inputs));
    } else {
      benchmark::DoNotOptimize(sort_ready_indices(deck.items, ReadyCardFilter::ProblemCards, "",
                                                  ReadyCardSort::DeckOrder, SortDirection::Ascending,
                                                  inputs));
    }
  }
}
BENCHMARK(BM_ReviewStatsThen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every order and direction over all cards, without statistics: args are the sort and the direction.
void BM_SortOrder(benchmark::State& state) {
  const LargeDeck& deck = large_deck();
  const auto sort = static_cast<ReadyCardSort>(state.range(0));
  const auto direction = static_cast<SortDirection>(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sort_ready_indices(deck.items, ReadyCardFilter::All, "", sort, direction, deck.inputs));
  }
}
BENCHMARK(BM_SortOrder)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

// A search text makes every item's two sides lower-cased.
void BM_SearchText(benchmark::State& state) {
  const LargeDeck& deck = large_deck();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sort_ready_indices(deck.items, ReadyCardFilter::All, "ñandú 1",
                                                ReadyCardSort::DeckOrder, SortDirection::Ascending,
                                                deck.inputs));
  }
}
BENCHMARK(BM_SearchText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
