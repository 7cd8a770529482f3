// The card list model on the large review database (50,000 cards, 1,000,000 answers). Targets: loading the
// review statistics with the filter counts, or with a statistical filter, under 300 ms; each sort order, in
// either direction, under 100 ms at 200,000 cards, and growing no faster than n log n from 50,000.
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
  // The read cache hands every list its schedules looked up by item once per read.
  inputs.item_schedules = std::make_shared<const ItemSchedules>(look_up_items(items, inputs.schedules));
  for (std::size_t index = 0; index < items.size(); index += 97)
    inputs.suspended_keys.insert(items[index].key);
  for (std::size_t index = 5; index < items.size(); index += 89) inputs.flagged_keys.insert(items[index].key);
  for (std::size_t index = 7; index < items.size(); index += 83)
    inputs.deferred_keys.insert(items[index].key);
  inputs.now = kNow;
  return inputs;
}

// The items shared as a deck snapshot shares them, with the text orders it keeps.
struct LargeDeck {
  std::shared_ptr<const std::vector<StudyItem>> shared_items =
      std::make_shared<const std::vector<StudyItem>>(large_deck_items());
  const std::vector<StudyItem>& items = *shared_items;
  ReadyFilterInputs inputs = [this] {
    ReadyFilterInputs read = large_deck_inputs(items);
    read.text_orders = std::make_shared<const KeptSideTextOrders>(shared_items);
    read.text_orders->of(ItemSide::Prompt);  // ordered by the snapshot's first text-ordered lists
    read.text_orders->of(ItemSide::Response);
    return read;
  }();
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

// The four statistical filters marked on the snapshot, with the statistics and their look-ups kept as the
// read cache keeps them between lists: what a statistical filter adds to a list once nothing is read. Arg 0
// leaves the statistics out, so that the stored states that also rule items out are timed alone.
void BM_MarkStatisticalFilters(benchmark::State& state) {
  const LargeDeck& deck = large_deck();
  ReviewStore store = must(open_review_store(bench::large_review_database().path()));
  ReadyFilterInputs inputs = deck.inputs;
  inputs.review_stats = std::make_shared<const AttemptSummariesByKey>(
      *load_study_item_review_stats(store, deck.items, CalibrationRecallRule::Lenient));
  inputs.item_review_stats =
      std::make_shared<const ItemReviewStats>(look_up_items(deck.items, inputs.review_stats));
  if (state.range(0) == 0) inputs.review_stats = nullptr;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mark_ready_filter_members(deck.items, inputs, ReadyCardFilter::ProblemCards));
  }
}
BENCHMARK(BM_MarkStatisticalFilters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// The first prompt or response order of a deck snapshot (arg 0 prompt, 1 response), which orders every item
// by its text once for the later lists.
void BM_FirstTextOrderOfASnapshot(benchmark::State& state) {
  const LargeDeck& deck = large_deck();
  const auto sort = state.range(0) == 0 ? ReadyCardSort::PromptText : ReadyCardSort::ResponseText;
  ReadyFilterInputs inputs = deck.inputs;
  for (auto _ : state) {
    inputs.text_orders = std::make_shared<const KeptSideTextOrders>(deck.shared_items);
    benchmark::DoNotOptimize(
        sort_ready_indices(deck.items, ReadyCardFilter::All, "", sort, SortDirection::Ascending, inputs));
  }
}
BENCHMARK(BM_FirstTextOrderOfASnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
