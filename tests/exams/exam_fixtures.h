// Small decks as study items for the exam and quiz tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/study_item.h"

namespace brelin::test {

struct CardSides {
  std::string prompt;
  std::string response;
  bool reversed = false;
};

// The study items of cards with ids 1, 2, ... in order; a reversed card is followed by its reverse item.
inline std::vector<StudyItem> study_items_of(const std::vector<CardSides>& cards) {
  std::vector<Datum> datums;
  DatumKeySet reversed;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    datums.push_back({.id = i + 1, .prompt = cards[i].prompt, .response = cards[i].response});
    if (cards[i].reversed) reversed.insert(card_id_datum_key(i + 1));
  }
  return build_study_items(datums, reversed);
}

// 0, 1, ..., n - 1.
inline std::vector<std::size_t> all_indices(std::size_t n) {
  std::vector<std::size_t> indices(n);
  for (std::size_t i = 0; i < n; ++i) indices[i] = i;
  return indices;
}

}  // namespace brelin::test
