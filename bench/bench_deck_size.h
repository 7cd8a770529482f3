// The size of the deck every benchmark runs on, from one environment variable, so that each figure can be
// taken at 50,000 cards and again at 200,000: BRELIN_BENCH_CARDS=200000 build/bench/...
#pragma once

#include <cstdlib>
#include <string>

namespace brelin::bench {

inline constexpr int kDefaultDeckCards = 50'000;
// Each card of the generated review databases has this many answers on average.
inline constexpr int kAnswersPerCard = 20;

// BRELIN_BENCH_CARDS when it holds a whole number from 100 to 10,000,000, else 50,000.
inline int bench_deck_cards() {
  static const int cards = [] {
    const char* text = std::getenv("BRELIN_BENCH_CARDS");
    if (text == nullptr) return kDefaultDeckCards;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 100 || value > 10'000'000) return kDefaultDeckCards;
    return static_cast<int>(value);
  }();
  return cards;
}

}  // namespace brelin::bench
