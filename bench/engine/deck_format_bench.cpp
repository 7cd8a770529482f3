// Deck reading, writing and key computation on a deck of 50,000 cards (about 5 MB).
#include <benchmark/benchmark.h>

#include "../bench_deck_size.h"

#include <string>
#include <vector>

#include "engine/deck_format.h"
#include "engine/study_item.h"

namespace brelin {
namespace {

const std::size_t kCards = static_cast<std::size_t>(bench::bench_deck_cards());

// Cards of about 100 bytes each: a third without id, some non-reversible, a few with two-line sides.
Deck generated_deck() {
  Deck deck;
  deck.datums.reserve(kCards);
  for (std::size_t i = 0; i < kCards; ++i) {
    Datum datum;
    datum.prompt = "What does word " + std::to_string(i) + " of this deck mean?";
    datum.response = "It means what card " + std::to_string(i) + " is about, in short.";
    if (i % 7 == 0) datum.response += "\nA second line of the answer.";
    // Ids are the index plus one, so no card gets id 0. Card 0 has no id, card 1 gets id 2, and
    // card 21 has no id but a two-line response, since 21 divides by both 3 and 7.
    if (i % 3 != 0) datum.id = i + 1;
    datum.non_reversible = i % 11 == 0;
    deck.datums.push_back(std::move(datum));
  }
  set_deck_metadata_value(deck, "title", "Benchmark deck");
  // Must stay above every id handed out in the loop, whose largest possible value is kCards.
  set_deck_metadata_value(deck, "next_card_id", std::to_string(kCards + 1));
  return deck;
}

const Deck& shared_deck() {
  // Built on the first call and then kept for the whole run. The benchmarks call this before their
  // timed loops, so generating the cards is not measured.
  static const Deck deck = generated_deck();
  return deck;
}

const std::string& shared_text() {
  static const std::string text = *serialize_deck(shared_deck());
  return text;
}

void BM_ParseDeck(benchmark::State& state) {
  const std::string& text = shared_text();
  for (auto _ : state) {
    auto deck = parse_deck(text);
    if (!deck) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(deck);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDeck)->Unit(benchmark::kMillisecond);

void BM_WriteDeck(benchmark::State& state) {
  const Deck& deck = shared_deck();
  for (auto _ : state) {
    auto text = serialize_deck(deck);
    if (!text) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(text);
  }
  // The text is fetched after the loop, so when this benchmark runs alone, the extra serialization
  // that gives the size falls outside the measured time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shared_text().size()));
}
BENCHMARK(BM_WriteDeck)->Unit(benchmark::kMillisecond);

void BM_DatumKeys(benchmark::State& state) {
  const Deck& deck = shared_deck();
  for (auto _ : state) {
    // A fresh vector in each iteration puts its allocation and the freeing of the keys into the
    // measurement; the reserve keeps regrowth out.
    std::vector<std::string> keys;
    keys.reserve(deck.datums.size());
    for (const Datum& datum : deck.datums) keys.push_back(datum_key_for(datum));
    benchmark::DoNotOptimize(keys);
  }
}
BENCHMARK(BM_DatumKeys)->Unit(benchmark::kMillisecond);

void BM_BuildStudyItems(benchmark::State& state) {
  const Deck& deck = shared_deck();
  DatumKeySet reversed;
  // Marks every fourth card, which includes some non-reversible ones: cards 0, 44 and 88 are
  // multiples of both 4 and 11.
  for (std::size_t i = 0; i < deck.datums.size(); i += 4) reversed.insert(datum_key_for(deck.datums[i]));
  for (auto _ : state) benchmark::DoNotOptimize(build_study_items(deck.datums, reversed));
}
BENCHMARK(BM_BuildStudyItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
