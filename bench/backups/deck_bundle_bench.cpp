// Export and restore of a large deck: 50,000 cards, a review database of 1,000,000 answers and a sidecar
// folder of 2,000 audio files (200 MB of random bytes), side by side with `zip -1 -r` and `unzip` on the same
// files. Target: each within 1.5 times the tool's time. Our writer also flushes the bundle to the disk and
// the restore checks the deck and opens the review database; the tools do neither.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "backups/deck_bundle.h"
#include "review_store_bench_data.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

constexpr int kAudioFiles = 2'000;
constexpr std::size_t kAudioFileBytes = 100'000;

template <class T>
T must(Result<T, FileOpError> result) {
  if (!result) throw std::runtime_error(result.error().text);
  return std::move(*result);
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

std::string deck_text() {
  std::string text;
  for (int card = 0; card < bench::kLargeDeckCards; ++card) {
    text += "prompt " + std::to_string(card) + "\n---\nresponse " + std::to_string(card) +
            "\n=" + std::to_string(card + 1) + "=\n";
  }
  return text;
}

// The deck folder, built once per run in a private temporary folder.
class LargeDeck {
 public:
  LargeDeck() {
    std::string pattern = (fs::temp_directory_path() / "brelin-bundle-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "decks" / "deck" / "voices");
    std::ofstream(deck()) << deck_text();
    fs::copy_file(bench::large_review_database().path(), review_db());
    std::mt19937_64 random(42);
    std::string bytes(kAudioFileBytes, '\0');
    for (int file = 0; file < kAudioFiles; ++file) {
      for (auto& byte : bytes) byte = static_cast<char>(random());
      auto name = std::to_string(file + 1) + (file % 2 == 0 ? ".prompt.opus" : ".response.opus");
      std::ofstream(root_ / "decks" / "deck" / (file % 10 == 0 ? fs::path("voices") / name : fs::path(name)),
                    std::ios::binary)
          << bytes;
    }
  }
  ~LargeDeck() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path deck() const { return root_ / "decks" / "deck.brelin-deck"; }
  fs::path review_db() const { return root_ / "decks" / "deck.reviews.sqlite3"; }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const LargeDeck& large_deck() {
  static const LargeDeck deck;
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
    run("cd '" + decks + "' && zip -q -1 -r '" + destination +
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
  run("cd '" + decks + "' && zip -q -1 -r '" + bundle + "' deck.brelin-deck deck.reviews.sqlite3 deck");
  auto target = deck.root() / "unzipped";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    run("unzip -q -o '" + bundle + "' -d '" + target.string() + "'");
  }
}
BENCHMARK(BM_UnzipToolRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brelin
