// Review-store operations on the large database (50,000 cards, 1,000,000 answers) with states, reversals,
// first-seen records and 20,000 passes of 10 answers added. Target for each: under 1 s.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/review_store_card_states.h"
#include "engine/review_store_check.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_passes.h"
#include "engine/review_store_reversals.h"
#include "review_store_bench_data.h"

namespace brelin {
namespace {

using bench::must;

constexpr int kFlaggedCards = 5'000;
constexpr int kReversedCards = 5'000;
constexpr int kPasses = 20'000;
constexpr int kItemsPerPass = 10;
constexpr int kBulkKeys = 10'000;
constexpr std::int64_t kNow = 1'700'000'000;

std::string key_of(int card) { return "card:" + std::to_string(card); }

std::vector<std::string> keys_of_cards(int first, int count) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (int card = first; card < first + count; ++card) keys.push_back(key_of(card));
  return keys;
}

// The deck behind the database: cards 1 to 49,999 with their ids and distinct responses.
std::vector<Datum> deck_cards() {
  std::vector<Datum> cards;
  cards.reserve(bench::large_deck_cards());
  for (int card = 1; card < bench::large_deck_cards(); ++card) {
    cards.push_back(Datum{static_cast<std::uint64_t>(card), "prompt " + std::to_string(card),
                          "response " + std::to_string(card), false});
  }
  return cards;
}

// The large database with everything the maintenance operations work on added, in a file of its own.
class MaintainedDatabase {
 public:
  MaintainedDatabase() : path_(bench::large_review_database().folder() / "ops.reviews.sqlite3") {
    std::filesystem::copy_file(bench::large_review_database().path(), path_,
                               std::filesystem::copy_options::overwrite_existing);
    ReviewStore store = must(open_review_store(path_));
    const DatumKeySet all_keys = [] {
      const auto keys = keys_of_cards(0, bench::large_deck_cards());
      return DatumKeySet(keys.begin(), keys.end());
    }();
    must(record_first_seen_batch(store, all_keys, kNow));
    must(set_indefinite_card_state_for_keys(store, keys_of_cards(0, kFlaggedCards), kCardStateFlag, true));
    must(set_indefinite_card_state_for_keys(store, keys_of_cards(kFlaggedCards, kFlaggedCards),
                                            kCardStateSuspended, true));
    must(set_indefinite_card_state_for_keys(store, keys_of_cards(kFlaggedCards, kFlaggedCards / 2),
                                            kCardStateSuspended, false));
    must(record_bulk_reversal(store, keys_of_cards(1, kReversedCards)));
    add_passes(store);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  // Passes over answers spread through the whole table, in one transaction.
  static void add_passes(ReviewStore& store) {
    auto transaction = must(WriteTransaction::begin(store.db()));
    for (int pass = 0; pass < kPasses; ++pass) {
      NewReviewPass new_pass{kNow, kNow + 600, true, false, kItemsPerPass, kItemsPerPass, kItemsPerPass, {}};
      for (int item = 0; item < kItemsPerPass; ++item) {
        const std::int64_t event_id = 1 + (std::int64_t{pass} * kItemsPerPass + item) * 4;
        new_pass.items.push_back({event_id, item + 1, false});
      }
      must(insert_review_pass(store, new_pass));
    }
    must(transaction.commit());
  }

  std::filesystem::path path_;
};

const MaintainedDatabase& maintained_database() {
  static const MaintainedDatabase database;
  return database;
}

void BM_CheckReviewStore(benchmark::State& state) {
  ReviewStore store = must(open_review_store(maintained_database().path()));
  const std::vector<Datum> deck = deck_cards();
  for (auto _ : state) must(check_review_store(store, deck));
}
BENCHMARK(BM_CheckReviewStore)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Cards 45,000 and up have left the deck, and so have the reverse cards of half the reversed cards.
void BM_ScrubReviewDatabase(benchmark::State& state) {
  const auto copy = maintained_database().path().parent_path() / "scrub.reviews.sqlite3";
  DatumKeySet active_parents;
  for (int card = 0; card < 45'000; ++card) active_parents.insert(key_of(card));
  DatumKeySet active = active_parents;
  for (int card = 1; card <= kReversedCards / 2; ++card) active.insert(reverse_datum_key(key_of(card)));

  ScrubCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(maintained_database().path(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    {
      ReviewStore store = must(open_review_store(copy));
      state.ResumeTiming();
      counts = must(scrub_review_database(store, active, active_parents));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["rows_removed"] = static_cast<double>(total_scrubbed_rows(counts));
}
BENCHMARK(BM_ScrubReviewDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

// The compaction the scrub ends with, alone: the share of the scrub that is file I/O.
void BM_ReclaimReviewDatabaseSpace(benchmark::State& state) {
  const auto copy = maintained_database().path().parent_path() / "reclaim.reviews.sqlite3";
  std::filesystem::copy_file(maintained_database().path(), copy,
                             std::filesystem::copy_options::overwrite_existing);
  ReviewStore store = must(open_review_store(copy));
  for (auto _ : state) must(reclaim_review_database_space(store));
}
BENCHMARK(BM_ReclaimReviewDatabaseSpace)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FlagTenThousandKeys(benchmark::State& state) {
  ReviewStore store = must(open_review_store(maintained_database().path()));
  const auto keys = keys_of_cards(20'000, kBulkKeys);
  bool on = true;
  for (auto _ : state) {
    must(set_indefinite_card_state_for_keys(store, keys, kCardStateFlag, on));
    on = !on;
  }
}
BENCHMARK(BM_FlagTenThousandKeys)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadFirstSeenTimes(benchmark::State& state) {
  ReviewStore store = must(open_review_store(maintained_database().path()));
  const auto keys = keys_of_cards(0, bench::large_deck_cards());
  const DatumKeySet key_set(keys.begin(), keys.end());
  for (auto _ : state) benchmark::DoNotOptimize(must(load_first_seen_times(store, key_set)));
}
BENCHMARK(BM_LoadFirstSeenTimes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What opening a deck of 50,000 cards with ids asks before moving review data to card-id keys: is the content
// key of each card referenced? Argument 1 runs the lookups inside one write transaction, 0 each on its own.
void BM_IsDatumKeyReferencedPerCard(benchmark::State& state) {
  ReviewStore store = must(open_review_store(maintained_database().path()));
  std::vector<std::string> content_keys;
  for (int card = 0; card < bench::large_deck_cards(); ++card) {
    content_keys.push_back(datum_key_for(
        Datum{std::nullopt, "prompt " + std::to_string(card), "response " + std::to_string(card), false}));
  }
  for (auto _ : state) {
    std::optional<WriteTransaction> transaction;
    if (state.range(0) != 0) transaction.emplace(must(WriteTransaction::begin(store.db())));
    for (const std::string& key : content_keys)
      benchmark::DoNotOptimize(must(is_datum_key_referenced(store, key)));
  }
}
BENCHMARK(BM_IsDatumKeyReferencedPerCard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace brelin
