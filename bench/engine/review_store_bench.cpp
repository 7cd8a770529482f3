// Review store on a large database: 50,000 cards with 1,000,000 answers, one card with 1,000 of them.
// Targets: opening (integrity check and schema judging included) under 1 s, recording an answer under 2 ms.
// Also measured: the one-time migration of such a database from version 13, which replays every history.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/review_store.h"

namespace brelin {
namespace {

constexpr int kCards = 50'000;
constexpr int kEvents = 1'000'000;
constexpr int kBusyCardEvents = 1'000;
constexpr std::int64_t kStart = 1'600'000'000;
const std::string kBusyCard = "card:0";

template <class T>
T must(Result<T, ReviewStoreError> result) {
  if (!result) throw std::runtime_error(review_store_error_text(result.error()));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

std::vector<ReviewEvent> generated_events() {
  std::vector<ReviewEvent> events;
  events.reserve(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    // The busy card gets the first 1,000 answers, the other cards share the rest.
    const int card = i < kBusyCardEvents ? 0 : 1 + (i % (kCards - 1));
    const auto grade = static_cast<RecallFeedback>(1 + (i * 7 % 13) % 4);
    events.push_back({0, "card:" + std::to_string(card), kStart + i * 60, PromptGuess::ProbablyKnow, grade});
  }
  return events;
}

// The database, written once per run into a private temporary folder with one transaction of bulk inserts.
class LargeReviewDatabase {
 public:
  LargeReviewDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brelin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ / "bench.reviews.sqlite3";

    ReviewStore store = must(open_review_store(path_));
    std::vector<ReviewEvent> events = generated_events();
    auto transaction = must(WriteTransaction::begin(store.db()));
    auto insert = must(store.db().prepare(
        "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
        "VALUES (?1, ?2, ?3, ?4)"));
    for (const ReviewEvent& event : events) {
      insert.reset();
      must(insert.bind_all(std::string_view(event.datum_key), event.reviewed_at_unix_seconds,
                           prompt_guess_value(event.prompt_guess), recall_feedback_value(event.recall_feedback)));
      must(insert.run());
    }
    must(replace_all_card_schedules(store, replay_all_review_histories(std::move(events))));
    must(transaction.commit());
  }
  ~LargeReviewDatabase() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

const LargeReviewDatabase& large_database() {
  static const LargeReviewDatabase database;
  return database;
}

void BM_OpenLargeReviewStore(benchmark::State& state) {
  const auto& path = large_database().path();
  for (auto _ : state) {
    ReviewStore store = must(open_review_store(path));
    benchmark::DoNotOptimize(store);
  }
}
BENCHMARK(BM_OpenLargeReviewStore)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RecordReviewOnCardWithLongHistory(benchmark::State& state) {
  ReviewStore store = must(open_review_store(large_database().path()));
  std::int64_t at = kStart + std::int64_t{kEvents} * 60;
  for (auto _ : state) {
    at += 600;
    benchmark::DoNotOptimize(must(record_review(store, kBusyCard, PromptGuess::ProbablyKnow, RecallFeedback::Good, at)));
  }
  state.counters["history"] = static_cast<double>(must(load_review_history(store, kBusyCard)).size());
}
BENCHMARK(BM_RecordReviewOnCardWithLongHistory)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A copy of the large database that says it is at version 13, so the open replays every card's history.
void BM_OpenLargeVersion13Database(benchmark::State& state) {
  const auto& source = large_database().path();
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
  ReviewStore store = must(open_review_store(large_database().path()));
  for (auto _ : state) benchmark::DoNotOptimize(must(load_review_history(store, kBusyCard)));
}
BENCHMARK(BM_LoadHistoryOfCardWithLongHistory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brelin
