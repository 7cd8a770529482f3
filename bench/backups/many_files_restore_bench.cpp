// Restore of a bundle of many small files: a deck and 20,000 audio files of 2 KB (20,001 entries), beside
// `unzip` of the same bundle followed by one `sync -f` of the file system it was unpacked on. The restore
// makes its files durable before its journal and moves them into place; the tool only writes them out.
// Target: the restore within 2 times the tool's time.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "backups/deck_bundle.h"
#include "large_deck_bench_data.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

using bench::must;
using bench::run_command;

constexpr int kAudioFiles = 20'000;
constexpr std::size_t kAudioFileBytes = 2'000;

// A deck of one card per audio file, its sidecar folder and the bundle of both, in a private folder.
class ManyFilesBundle {
 public:
  ManyFilesBundle() {
    std::string pattern = (fs::temp_directory_path() / "brelin-many-files-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    const fs::path deck = root_ / "source" / "deck.brelin-deck";
    fs::create_directories(deck.parent_path() / "deck");
    std::ofstream deck_file(deck);
    std::mt19937_64 random(7);
    std::string bytes(kAudioFileBytes, '\0');
    for (int file = 0; file < kAudioFiles; ++file) {
      deck_file << "prompt " << file << "\n---\nresponse " << file << "\n=" << file + 1 << "=\n";
      for (auto& byte : bytes) byte = static_cast<char>(random());
      std::ofstream(deck.parent_path() / "deck" / (std::to_string(file + 1) + ".prompt.opus"), std::ios::binary)
          << bytes;
    }
    deck_file.close();
    must(write_deck_bundle(deck, bundle(), std::nullopt));
  }
  ~ManyFilesBundle() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ManyFilesBundle(const ManyFilesBundle&) = delete;
  ManyFilesBundle& operator=(const ManyFilesBundle&) = delete;

  fs::path bundle() const { return root_ / "many-files.zip"; }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const ManyFilesBundle& many_files() {
  static const ManyFilesBundle bundle;
  return bundle;
}

// Removes `target` and syncs the disk, off the clock: neither the removal nor an earlier write is timed.
void clear_off_the_clock(benchmark::State& state, const fs::path& target) {
  state.PauseTiming();
  fs::remove_all(target);
  run_command("sync -f '" + many_files().root().string() + "'");
  state.ResumeTiming();
}

void BM_RestoreOfManyFiles(benchmark::State& state) {
  const auto& source = many_files();
  const auto target = source.root() / "restored";
  for (auto _ : state) {
    clear_off_the_clock(state, target);
    auto plan = must(open_deck_bundle(source.bundle(), target));
    auto outcome = must(restore_deck_bundle(source.bundle(), target, source.root() / "backups", 0, plan));
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_RestoreOfManyFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnzipAndSyncOfManyFiles(benchmark::State& state) {
  const auto& source = many_files();
  const auto target = source.root() / "unzipped";
  for (auto _ : state) {
    clear_off_the_clock(state, target);
    run_command("unzip -q -o '" + source.bundle().string() + "' -d '" + target.string() + "' && sync -f '" +
                target.string() + "'");
  }
}
BENCHMARK(BM_UnzipAndSyncOfManyFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brelin
