// The statistics of the large deck (50,000 cards, 1,000,000 answers) where the kept answer statistics serve
// them. Targets: the card list with a statistical filter and the filter counts, drawn after an answer, under
// 100 ms; the first learning dashboard after the opening (gathered, modelled and rendered) under 400 ms.
#include <benchmark/benchmark.h>

#include "app/learning_dashboard_data.h"
#include "app/ready_list.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "large_deck_folder.h"

namespace brelin {
namespace {

void BM_StatisticsListAfterAnswer(benchmark::State& state) {
  bench::large_deck_with_ids().reset();
  {
    AppState app = bench::large_deck_with_ids().open();
    app.ready_card_filter = ReadyCardFilter::ProblemCards;
    benchmark::DoNotOptimize(compute_ready_list(app, true));
    force_start_session(app);
    for (auto _ : state) {
      state.PauseTiming();
      reveal_response_with_guess(app, PromptGuess::ProbablyKnow);
      if (record_feedback(app, RecallFeedback::Again)) state.SkipWithError("the session came to its end");
      state.ResumeTiming();
      auto list = compute_ready_list(app, true);
      if (!list) state.SkipWithError(list.error().c_str());
      benchmark::DoNotOptimize(list);
    }
  }
  bench::large_deck_with_ids().reset();
}
BENCHMARK(BM_StatisticsListAfterAnswer)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstLearningDashboardAfterOpening(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      AppState app = bench::large_deck_with_ids().open();
      // The window shows the card list with its filter counts before its menu can be opened.
      if (!compute_ready_list(app, true)) state.SkipWithError("the card list could not be read");
      state.ResumeTiming();
      auto sections = gather_learning_dashboard(app);
      if (!sections) state.SkipWithError(sections.error().c_str());
      benchmark::DoNotOptimize(sections);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLearningDashboardAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace brelin
