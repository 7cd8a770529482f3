// Review store on a large database: 50,000 cards with 1,000,000 answers, one card with 1,000 of them.
// Targets: opening (integrity check and schema judging included) under 1 s, recording an answer under 2 ms.
// Also measured: the one-time migration of such a database from version 13, which replays every history.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/review_store.h"
#include "review_store_bench_data.h"

namespace brelin {
namespace {

using bench::kFirstAnswerAt;
using bench::large_review_database;
using bench::must;

const std::string kBusyCard = "card:0";

void BM_OpenLargeReviewStore(benchmark::State& state) {
  const auto& path = large_review_database().path();
  for (auto _ : state) {
    ReviewStore store = must(open_review_store(path));
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_OpenLargeReviewStore)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RecordReviewOnCardWithLongHistory(benchmark::State& state) {
  ReviewStore store = must(open_review_store(large_review_database().path()));
  std::int64_t at = kFirstAnswerAt + std::int64_t{bench::large_deck_events()} * 60;
  for (auto _ : state) {
    at += 600;
    benchmark::DoNotOptimize(
        must(record_review(store, kBusyCard, PromptGuess::ProbablyKnow, RecallFeedback::Good, at)));
  }
  state.counters["history"] = static_cast<double>(must(load_review_history(store, kBusyCard)).size());
}
BENCHMARK(BM_RecordReviewOnCardWithLongHistory)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A copy of the large database that says it is at version 13, so the open replays every card's history.
void BM_OpenLargeVersion13Database(benchmark::State& state) {
  const auto& source = large_review_database().path();
  const auto copy = source.parent_path() / "version-13.reviews.sqlite3";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    {
      ReviewStore store = must(open_review_store(copy));
      must(store.db().execute("UPDATE brelin_schema_version SET version = 13"));
    }
    state.ResumeTiming();
    ReviewStore store = must(open_review_store(copy));
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_OpenLargeVersion13Database)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadHistoryOfCardWithLongHistory(benchmark::State& state) {
  ReviewStore store = must(open_review_store(large_review_database().path()));
  for (auto _ : state) benchmark::DoNotOptimize(must(load_review_history(store, kBusyCard)));
}
BENCHMARK(BM_LoadHistoryOfCardWithLongHistory)->Unit(benchmark::kMicrosecond);

// The schedules of a deck whose every card may also be asked reversed: 100,000 keys, half of them stored.
void BM_LoadCardSchedules(benchmark::State& state) {
  ReviewStore store = must(open_review_store(large_review_database().path()));
  std::vector<std::string> keys;
  for (int card = 0; card < bench::large_deck_cards(); ++card) {
    keys.push_back(bench::numbered_card_key(card));
    keys.push_back(bench::numbered_card_key(card) + ":reverse");
  }
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  for (auto _ : state) benchmark::DoNotOptimize(must(load_card_schedules(store, views)));
}
BENCHMARK(BM_LoadCardSchedules)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
