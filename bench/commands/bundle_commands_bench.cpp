// The export with study history and the restore as the menu runs them, on the large deck of the bundle
// benchmarks (50,000 cards, 1,000,000 answers, 200 MB of audio): the flows add the chooser, the snapshot of
// the open database, the safety backup of the overwritten deck and the reopening of the restored deck to the
// bundle writer and reader. Compare with BM_ZipToolExport and BM_UnzipToolRestore of deck_bundle_bench, and
// the restore with BM_UnzipOfTheRestoredBundle here.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/deck_opening.h"
#include "commands/bundle_commands.h"
#include "large_deck_bench_data.h"
#include "settings/credential_store.h"
#include "silent_ui_port.h"
#include "test_support/scripted_ui_port.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

// Answers every chooser with `chosen` and every question with Yes; a failure box ends the benchmark.
class AnsweringUiPort final : public bench::SilentUiPort {
 public:
  fs::path chosen;
  void show_message(const MessageBoxRequest& box) override {
    if (box.style == MessageStyle::Error) throw std::runtime_error(box.title + ": " + box.text);
  }
  bool ask_yes_no(const QuestionRequest&) override { return true; }
  YesNoCancel ask_yes_no_cancel(const QuestionRequest&) override { return YesNoCancel::Yes; }
  std::optional<fs::path> choose_file(const FileChooserRequest&) override { return chosen; }
};

// The large deck opened as the program opens it, with the program beside its decks folder.
struct OpenLargeDeck {
  bench::LargeDeck deck;
  FixedProgramLocation program{deck.root() / "brelin"};
  AppServices services{&system_wall_clock(), &system_file_system(), &program};
  InMemoryCredentialStore credentials;
  SettingsStorage settings{deck.root() / "brelin.ini", credentials};
  AppStateCell cell;
  AnsweringUiPort ui;
  test::RecordingScreenPort screen;

  OpenLargeDeck() {
    SettingsSection options;
    options.review_db_backup_policy = ReviewDbBackupPolicy::Off;
    auto opened = reopen_deck(deck.deck(), Language::English, options, services);
    if (!opened) throw std::runtime_error(opened.error());
    cell = make_app_state_cell(std::move(*opened));
  }
};

OpenLargeDeck& large_deck() {
  static OpenLargeDeck deck;
  return deck;
}

void BM_ExportWithStudyHistoryCommand(benchmark::State& state) {
  auto& open = large_deck();
  open.ui.chosen = open.deck.root() / "flow-export.zip";
  for (auto _ : state) {
    export_deck_bundle_with_study_history_command(open.cell, open.ui, open.screen, open.settings);
  }
}
BENCHMARK(BM_ExportWithStudyHistoryCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreCommand(benchmark::State& state) {
  auto& open = large_deck();
  const fs::path bundle = open.deck.root() / "flow-restore.zip";
  open.ui.chosen = bundle;
  export_deck_bundle_with_study_history_command(open.cell, open.ui, open.screen, open.settings);
  for (auto _ : state) {
    restore_deck_bundle_command(open.cell, open.ui, open.screen, open.settings);
  }
}
BENCHMARK(BM_RestoreCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick of the restore: a plain unzip of the very bundle BM_RestoreCommand restores.
void BM_UnzipOfTheRestoredBundle(benchmark::State& state) {
  auto& open = large_deck();
  const fs::path bundle = open.deck.root() / "flow-restore.zip";
  open.ui.chosen = bundle;
  export_deck_bundle_with_study_history_command(open.cell, open.ui, open.screen, open.settings);
  const fs::path target = open.deck.root() / "unzipped";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    bench::run_command("unzip -q -o '" + bundle.string() + "' -d '" + target.string() + "'");
  }
}
BENCHMARK(BM_UnzipOfTheRestoredBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brelin
