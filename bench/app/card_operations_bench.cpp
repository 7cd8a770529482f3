// Card operations on the large deck (50,000 cards, 1,000,000 answers). Targets: adding or editing one card
// (numbered backup, atomic deck write, review database) under 300 ms; flagging or unflagging 50,000 shown
// cards under 1 s; the card details text of the busiest card under 10 ms; the learning dashboard (gathered,
// modelled and rendered) under 1 s.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "../engine/review_store_bench_data.h"
#include "app/bulk_shown_actions.h"
#include "app/card_details.h"
#include "app/card_edits.h"
#include "app/deck_opening.h"
#include "app/learning_dashboard_data.h"
#include "platform/program_location.h"

namespace brelin {
namespace {

const std::int64_t kNow = bench::kFirstAnswerAt + std::int64_t{bench::large_deck_events()} * 60;

// Cards 1 to 50,000; the database's answers are under "card:0" to "card:49999".
std::filesystem::path write_large_deck(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "bench.brelin-deck";
  std::ofstream out(path, std::ios::binary);
  out << "deck_version=2\n:::\n";
  for (int card = 1; card <= bench::large_deck_cards(); ++card) {
    out << "\nprompt " << card << "\n---\nresponse " << card << "\n=" << card << "=\n";
  }
  if (!out.flush()) throw std::runtime_error("could not write the bench deck");
  return path;
}

struct LargeDeckState {
  FixedClock clock{kNow};
  FixedProgramLocation program{bench::large_review_database().folder() / "program" / "brelin"};
  AppState state = open();

  AppState open() {
    const auto& database = bench::large_review_database();
    auto opened = open_deck(write_large_deck(database.folder()), database.path(), Language::English,
                            SettingsSection{}, AppServices{&clock, &system_file_system(), &program});
    if (!opened) throw std::runtime_error(opened.error());
    return std::move(*opened);
  }
};

LargeDeckState& large_deck() {
  static LargeDeckState deck;
  return deck;
}

void check(benchmark::State& run, const auto& result) {
  if (!result) run.SkipWithError(std::string(result.error()).c_str());
}

void BM_AddCard(benchmark::State& run) {
  AppState& state = large_deck().state;
  static int added = 0;  // the benchmark runs this function more than once
  for (auto _ : run) {
    check(run, add_card_to_deck(state, Datum{{}, "added " + std::to_string(++added), "new response", false}));
  }
}
BENCHMARK(BM_AddCard)->Unit(benchmark::kMillisecond);

void BM_EditCard(benchmark::State& run) {
  AppState& state = large_deck().state;
  static int edits = 0;
  for (auto _ : run) {
    state.selected_item_key = "card:2";
    check(run,
          save_card_editor_changes(state, Datum{{}, "prompt 2", "edited " + std::to_string(++edits), false}));
  }
}
BENCHMARK(BM_EditCard)->Unit(benchmark::kMillisecond);

void BM_BulkFlagShownCards(benchmark::State& run) {
  AppState& state = large_deck().state;
  bool flag = true;
  for (auto _ : run) {
    auto changed = apply_bulk_action_to_shown_cards(
        state, flag ? BulkShownCardAction::Flag : BulkShownCardAction::Unflag);
    check(run, changed);
    flag = !flag;
  }
}
BENCHMARK(BM_BulkFlagShownCards)->Unit(benchmark::kMillisecond);

void BM_CardDetailsText(benchmark::State& run) {
  AppState& state = large_deck().state;
  const std::vector<ReviewEvent> history = bench::must(load_review_history(state.review_store, "card:0"));
  const auto schedule = bench::must(load_card_schedule(state.review_store, "card:0"));
  const StudyItem item{Datum{0, "prompt", "response", false}, "card:0", 0, false};
  for (auto _ : run) {
    benchmark::DoNotOptimize(card_details_text(Language::Spanish, item.key, item, history, schedule,
                                               CardDetailsFlags{.flagged = true}, kNow));
  }
}
BENCHMARK(BM_CardDetailsText)->Unit(benchmark::kMicrosecond);

// The first dashboard of a deck records every card's first-seen time; the benchmarks time the later ones.
AppState& dashboard_deck_seen_once(benchmark::State& run) {
  AppState& state = large_deck().state;
  check(run, gather_learning_dashboard_input(state));
  return state;
}

void BM_LearningDashboard(benchmark::State& run) {
  AppState& state = dashboard_deck_seen_once(run);
  for (auto _ : run) {
    auto sections = gather_learning_dashboard(state);
    check(run, sections);
    benchmark::DoNotOptimize(sections);
  }
}
BENCHMARK(BM_LearningDashboard)->Unit(benchmark::kMillisecond);

// The gathering alone, to tell the queries from the model.
void BM_GatherLearningDashboardInput(benchmark::State& run) {
  AppState& state = dashboard_deck_seen_once(run);
  for (auto _ : run) {
    auto gathered = gather_learning_dashboard_input(state);
    check(run, gathered);
    benchmark::DoNotOptimize(gathered);
  }
}
BENCHMARK(BM_GatherLearningDashboardInput)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
