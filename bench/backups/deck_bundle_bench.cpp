// Export and restore of a large deck: 50,000 cards, a review database of 1,000,000 answers and a sidecar
// folder of 2,000 audio files (200 MB of random bytes), side by side with `zip -1 -r` and `unzip` on the same
// files. Target: each within 1.5 times the tool's time. Our writer also flushes the bundle to the disk and
// the restore checks the deck and opens the review database; the tools do neither.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "backups/deck_bundle.h"
#include "large_deck_bench_data.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

using bench::must;
using bench::run_command;

const bench::LargeDeck& large_deck() {
  static const bench::LargeDeck deck;
  return deck;
}

void BM_ExportDeckBundle(benchmark::State& state) {
  const auto& deck = large_deck();
  auto destination = deck.root() / "export.zip";
  for (auto _ : state) {
    auto written = must(write_deck_bundle(deck.deck(), destination,
                                          BundleReviewDatabase{deck.review_db(), deck.review_db()}));
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_ExportDeckBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZipToolExport(benchmark::State& state) {
  const auto& deck = large_deck();
  const auto decks = (deck.root() / "decks").string();
  const auto destination = (deck.root() / "tool.zip").string();
  for (auto _ : state) {
    fs::remove(destination);
    run_command("cd '" + decks + "' && zip -q -1 -r '" + destination +
                "' deck.brelin-deck deck.reviews.sqlite3 deck");
  }
}
BENCHMARK(BM_ZipToolExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreDeckBundle(benchmark::State& state) {
  const auto& deck = large_deck();
  auto bundle = deck.root() / "restore-source.zip";
  must(write_deck_bundle(deck.deck(), bundle, BundleReviewDatabase{deck.review_db(), deck.review_db()}));
  auto target = deck.root() / "restored";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    auto plan = must(open_deck_bundle(bundle, target));
    auto outcome = must(restore_deck_bundle(bundle, target, deck.root() / "backups", 0, plan));
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_RestoreDeckBundle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnzipToolRestore(benchmark::State& state) {
  const auto& deck = large_deck();
  const auto bundle = (deck.root() / "tool-source.zip").string();
  const auto decks = (deck.root() / "decks").string();
  fs::remove(bundle);
  run_command("cd '" + decks + "' && zip -q -1 -r '" + bundle +
              "' deck.brelin-deck deck.reviews.sqlite3 deck");
  auto target = deck.root() / "unzipped";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    run_command("unzip -q -o '" + bundle + "' -d '" + target.string() + "'");
  }
}
BENCHMARK(BM_UnzipToolRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brelin
