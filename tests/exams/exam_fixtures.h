// Small decks as study items for the exam and quiz tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/study_item.h"
#include "exams/quiz_session.h"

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

// Every question of a quiz, each waited for as the asking waits.
inline std::vector<QuizQuestion> every_question(const QuizQuestions& questions) {
  std::vector<QuizQuestion> all;
  for (std::size_t at = 0; at < questions.size(); ++at) all.push_back(questions[at]);
  return all;
}

// The first `asked` questions of `built` (all by default) against each ranked on its own by
// build_quiz_question over the quiz's items `eligible_items` (ascending): what ranking every question up
// front gives.
inline void expect_questions_ranked_on_their_own(
    const std::vector<StudyItem>& items, std::span<const std::size_t> eligible_items, const QuizBuild& built,
    std::uint64_t seed, std::size_t asked = std::numeric_limits<std::size_t>::max()) {
  std::vector<QuizItem> eligible;
  for (const std::size_t index : eligible_items) eligible.push_back(*quiz_item_from_study_item(items, index));
  ASSERT_EQ(built.queue.size(), built.session.questions.size());
  for (std::size_t q = 0; q < std::min(asked, built.queue.size()); ++q) {
    const auto at = std::find(eligible_items.begin(), eligible_items.end(), built.queue[q]);
    ASSERT_NE(at, eligible_items.end()) << "item " << built.queue[q];
    const auto index = static_cast<std::size_t>(at - eligible_items.begin());
    EXPECT_EQ(built.session.questions[q], build_quiz_question(eligible, index, seed))
        << "seed " << seed << ", question " << q << ", item " << built.queue[q];
  }
}

}  // namespace brelin::test
