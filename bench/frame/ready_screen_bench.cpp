// The ready screen on the large deck (50,000 cards, 1,000,000 answers) in a real main window. Targets: the
// refresh after an answer under 50 ms; the refresh after a change with an unchanged card list (least-change
// row update) under 50 ms; the 60-second tick under 100 ms; at 200,000 cards a new card filter under 100 ms
// and the selection moved one row (the Down key) under 50 ms.
#include <benchmark/benchmark.h>

#include <optional>

#include "../app/large_deck_folder.h"
#include "../commands/silent_ui_port.h"
#include "app/card_edits.h"
#include "app/review_keys.h"
#include "app/selection.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "commands/card_commands.h"
#include "commands/ready_list_commands.h"
#include "commands/ready_screen_flows.h"
#include "commands/study_pass.h"
#include "frame/wx_screen_port.h"
#include "settings/credential_store.h"
#include "ui/main_frame.h"
#include "ui/main_window_xrc.h"

namespace brelin {
namespace {

struct Screen {
  MainWindowXrc window = load_xrc_main_window(nullptr, true);
  MainFrame frame = build_main_frame(window);
  AppStateCell cell;
  std::optional<WxScreenPort> port;

  explicit Screen(std::uint64_t minimum_cards) {
    SettingsSection options;
    options.minimum_cards_per_session = minimum_cards;
    options.review_db_backup_policy = ReviewDbBackupPolicy::Off;
    cell = make_app_state_cell(bench::large_deck_with_ids().open(options));
    port.emplace(frame, cell);
    refresh_ready_screen(cell, *port);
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
      if (!app->session || app->session->cursor + 1 >= app->session->queue.size())
        start_scheduled_review(*app);
    }
    state.ResumeTiming();
    refresh_ready_screen(screen.cell, *screen.port);
  }
}
BENCHMARK(BM_RefreshAfterAnswer)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterChange(benchmark::State& state) {
  Screen screen(100);
  for (auto _ : state) refresh_ready_screen_after_change(screen.cell, *screen.port);
}
BENCHMARK(BM_RefreshAfterChange)->Unit(benchmark::kMillisecond);

// The key "3" while the response shows, through the frame's key map and the flow: the answer stored, the next
// card drawn (the commit to the review database included).
void BM_AnswerKeyToNextCardDrawn(benchmark::State& state) {
  Screen screen(100);
  ScreenPort& port = *screen.port;
  bench::SilentUiPort ui;
  InMemoryCredentialStore credentials;  // the answer keys read no settings
  const SettingsStorage settings{bench::large_deck_with_ids().deck_path().parent_path() / "brelin.ini",
                                 credentials};
  start_scheduled_review(*screen.cell->borrow_mut());
  if (!screen.cell->borrow()->session) return state.SkipWithError("no session");
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto app = screen.cell->borrow_mut();
      if (!app->session || app->session->cursor + 1 >= app->session->queue.size())
        start_scheduled_review(*app);
      reveal_response_with_guess(*app, PromptGuess::ProbablyKnow);
    }
    refresh_ready_screen(screen.cell, port);
    state.ResumeTiming();
    const ReviewPhase phase = current_review_phase(*screen.cell->borrow());
    const ReviewAction action =
        map_frame_key(KeySource::Window, phase, std::uint32_t{'3'}, std::nullopt, false);
    dispatch_review_action(screen.cell, ui, port, settings, action);
  }
}
BENCHMARK(BM_AnswerKeyToNextCardDrawn)->Unit(benchmark::kMillisecond);

// The ready screen drawn again after the selected card's prompt was edited in memory (the deck file is not
// written, so only the drawing is timed).
void BM_RefreshAfterCardEdit(benchmark::State& state) {
  Screen screen(100);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto app = screen.cell->borrow_mut();
      std::vector<Datum> cards = app->deck.cards();
      cards[0].prompt = "edited " + std::to_string(++round);
      app->deck = DeckItems(std::move(cards), app->deck.reversed_keys());
      app->selected_item_key = app->deck.items().front().key;
    }
    state.ResumeTiming();
    refresh_ready_screen_after_change(screen.cell, *screen.port);
  }
}
BENCHMARK(BM_RefreshAfterCardEdit)->Unit(benchmark::kMillisecond);

// The selected card's flag toggled through its flow: the write to the review database, the operation and
// the screen drawn after the change.
void BM_FlagToggleToScreenDrawn(benchmark::State& state) {
  Screen screen(100);
  bench::SilentUiPort ui;
  for (auto _ : state) toggle_card_flag_command(screen.cell, ui, *screen.port, FlagRefocus::Keep);
}
BENCHMARK(BM_FlagToggleToScreenDrawn)->Unit(benchmark::kMillisecond);

void BM_ReadyRefreshTick(benchmark::State& state) {
  Screen screen(100);
  const ReadyRefreshHooks hooks{[](bool) {}, [] { return false; }};
  ready_refresh_tick(screen.cell, *screen.port, hooks);  // the first tick builds what the next ones reuse
  for (auto _ : state) ready_refresh_tick(screen.cell, *screen.port, hooks);
}
BENCHMARK(BM_ReadyRefreshTick)->Unit(benchmark::kMillisecond);

// The card filter of the argument chosen, then All again, as the filter choice's handler does: the list, its
// rows and the filter choice drawn. Each iteration is one change.
void BM_CardFilterChange(benchmark::State& state) {
  Screen screen(100);
  const int filters[] = {static_cast<int>(state.range(0)), static_cast<int>(ReadyCardFilter::All)};
  std::size_t round = 0;
  for (auto _ : state) on_filter_choice(screen.cell, *screen.port, filters[++round % 2]);
}
BENCHMARK(BM_CardFilterChange)->DenseRange(1, 14)->Unit(benchmark::kMillisecond);

// The card list's selection moved one row down, as the Down key moves it: the row's card selected and the
// parts that follow the selection drawn. The first move after the window is drawn is timed like the others.
void BM_SelectionMovedOneRow(benchmark::State& state) {
  Screen screen(100);
  std::size_t row = 0;
  for (auto _ : state) on_card_list_selection(screen.cell, *screen.port, ++row % 1000);
}
BENCHMARK(BM_SelectionMovedOneRow)->Unit(benchmark::kMillisecond);

// A menu opened: the card menus drawn from the kept view.
void BM_MenuOpened(benchmark::State& state) {
  Screen screen(100);
  for (auto _ : state) refresh_card_menus(screen.cell, *screen.port);
}
BENCHMARK(BM_MenuOpened)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
