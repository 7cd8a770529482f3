// Opening a large deck and refreshing its card list: 50,000 cards with 1,000,000 answers. Targets: opening a
// deck that needs no rewrite under 1 s; the first opening of the same deck without card ids (ids, deck
// rewrite, history moved to card keys) under 3 s; the card list refresh with the default view under 50 ms,
// with a statistical filter under 300 ms and with each sort order under 100 ms; the window's first card list
// after the opening under 150 ms at 200,000 cards.
#include <benchmark/benchmark.h>

#include "app/ready_list_order.h"
#include "app/ready_view_data.h"
#include "large_deck_folder.h"

namespace brelin {
namespace {

using bench::LargeDeckFolder;

void BM_OpenDeckThatNeedsNoRewrite(benchmark::State& state) {
  const LargeDeckFolder& folder = bench::large_deck_with_ids();
  for (auto _ : state) benchmark::DoNotOptimize(folder.open());
}
BENCHMARK(BM_OpenDeckThatNeedsNoRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstOpenOfADeckWithoutCardIds(benchmark::State& state) {
  static const bench::LargeReviewDatabase database(bench::large_deck_content_key);
  static const LargeDeckFolder folder(database, false);
  for (auto _ : state) {
    state.PauseTiming();
    folder.reset();
    state.ResumeTiming();
    benchmark::DoNotOptimize(folder.open());
  }
}
BENCHMARK(BM_FirstOpenOfADeckWithoutCardIds)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's first card list with its counts, read on the opening's thread from what the opening's check
// read (the opening itself not timed).
void BM_FirstReadyViewAfterOpening(benchmark::State& state) {
  const LargeDeckFolder& folder = bench::large_deck_with_ids();
  for (auto _ : state) {
    state.PauseTiming();
    {
      AppState app = folder.open();
      state.ResumeTiming();
      prepare_ready_view(app);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstReadyViewAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshShownStudyItems(benchmark::State& state) {
  AppState app = bench::large_deck_with_ids().open();
  app.ready_card_filter = static_cast<ReadyCardFilter>(state.range(0));
  app.ready_card_sort = static_cast<ReadyCardSort>(state.range(1));
  app.ready_card_sort_direction = static_cast<SortDirection>(state.range(2));
  for (auto _ : state) carry_selection_to_current_list(app);
  state.counters["shown"] = static_cast<double>(compute_ready_list_order(app).size());
}
BENCHMARK(BM_RefreshShownStudyItems)
    ->ArgNames({"filter", "sort", "descending"})
    ->Args({0, 0, 0})  // the default view
    ->Args({0, 1, 0})
    ->Args({0, 2, 1})
    ->Args({0, 3, 0})
    ->Args({0, 4, 1})
    ->Args({0, 5, 0})
    ->Args({0, 0, 1})
    ->Args({11, 0, 0})  // problem cards: reads every answer
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace brelin
