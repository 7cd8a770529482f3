// The large review database the review-store benchmarks run on: bench_deck_cards() cards ("card:0" to
// "card:49999" by default) with 20 answers each (1,000,000 by default), the first 1,000 of them on "card:0",
// and every card's replayed schedule.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "../bench_deck_size.h"
#include "engine/review_store.h"

namespace brelin::bench {

inline int large_deck_cards() { return bench_deck_cards(); }
inline int large_deck_events() { return bench_deck_cards() * kAnswersPerCard; }
inline constexpr int kBusyCardEvents = 1'000;
// Answers follow every 60 seconds and the last one is given at the same moment whatever the deck's size, so
// that at 200,000 cards too they lie years before today and the real program finds most cards due.
inline constexpr std::int64_t kAnswersEndAt = 1'660'000'000;
inline const std::int64_t kFirstAnswerAt = kAnswersEndAt - std::int64_t{large_deck_events()} * 60;

// The value of a result a benchmark cannot go on without; a failure ends the run with the error's text.
template <class T>
T must(Result<T, ReviewStoreError> result) {
  if (!result) throw std::runtime_error(review_store_error_text(result.error()));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The key of card `card` (0 to large_deck_cards() - 1) in the database: "card:{card}" unless a benchmark
// names its cards otherwise.
using CardKeyNaming = std::function<std::string(int card)>;
std::string numbered_card_key(int card);

// The answers of the large database, in insertion order.
std::vector<ReviewEvent> generated_review_events(const CardKeyNaming& key_of_card = numbered_card_key);

// The database, written on first use into a private temporary folder that goes with the object.
class LargeReviewDatabase {
 public:
  explicit LargeReviewDatabase(const CardKeyNaming& key_of_card = numbered_card_key);
  ~LargeReviewDatabase();
  LargeReviewDatabase(const LargeReviewDatabase&) = delete;
  LargeReviewDatabase& operator=(const LargeReviewDatabase&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// One database per benchmark run, built on first use.
const LargeReviewDatabase& large_review_database();

}  // namespace brelin::bench
