// The ready screen on the large deck (50,000 cards, 1,000,000 answers) in a real main window. Targets: the
// refresh after an answer under 50 ms; the refresh after a change with an unchanged card list (least-change
// row update) under 50 ms; the 60-second tick under 100 ms.
#include <benchmark/benchmark.h>

#include "../app/large_deck_folder.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "deck_view/ready_refresh_timer.h"
#include "deck_view/ready_screen.h"
#include "ui/main_frame.h"
#include "ui/main_window_xrc.h"

namespace brelin {
namespace {

struct Screen {
  MainWindowXrc window = load_xrc_main_window(nullptr, true);
  MainFrame frame = build_main_frame(window);
  AppStateCell cell;

  explicit Screen(std::uint64_t minimum_cards) {
    SettingsSection options;
    options.minimum_cards_per_session = minimum_cards;
    options.review_db_backup_policy = ReviewDbBackupPolicy::Off;
    cell = make_app_state_cell(bench::large_deck_with_ids().open(options));
    refresh_ready_screen(frame, *cell->borrow());
  }
};

void BM_RefreshAfterAnswer(benchmark::State& state) {
  Screen screen(100);
  start_scheduled_review(*screen.cell->borrow_mut());
  if (!screen.cell->borrow()->session) return state.SkipWithError("no session");
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto app = screen.cell->borrow_mut();
      reveal_response_with_guess(*app, PromptGuess::ProbablyKnow);
      (void)record_feedback(*app, RecallFeedback::Good);
      if (!app->session || app->session->cursor + 1 >= app->session->queue.size()) start_scheduled_review(*app);
    }
    state.ResumeTiming();
    refresh_ready_screen(screen.frame, *screen.cell->borrow());
  }
}
BENCHMARK(BM_RefreshAfterAnswer)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterChange(benchmark::State& state) {
  Screen screen(100);
  for (auto _ : state) refresh_ready_screen_after_change(screen.frame, screen.cell);
}
BENCHMARK(BM_RefreshAfterChange)->Unit(benchmark::kMillisecond);

void BM_ReadyRefreshTick(benchmark::State& state) {
  Screen screen(100);
  const ReadyRefreshHooks hooks{[](bool) {}, [] { return false; }};
  for (auto _ : state) ready_refresh_tick(screen.frame, screen.cell, hooks);
}
BENCHMARK(BM_ReadyRefreshTick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
