/*
 * Checks how an exam's questions are drawn from a deck's study items. The caller passes the items
 * and the indices that may be used; the draw keeps those in the wanted direction, shuffles them
 * with the seed and takes as many from the front as selection_size allows. The result holds the
 * item indices and the questions side by side, in the same order. One seed repeats a draw exactly.
 */
#include "exams/exam_questions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/seeded_shuffle.h"
#include "exams/exam_fixtures.h"

namespace brelin::test {
namespace {

TEST(SelectionSize, TakesTheCeilingOfAPercentageOrTheCountWithinTheAvailableItems) {
  struct Case {
    const char* name;
    std::size_t available;
    ExamSizeMode mode;
    std::uint64_t value;
    std::size_t expected;
  };
  // Percentages round up, so 34 % of 12 is 4.08 and gives 5, and a value is first held within 1 to
  // 100. Having no items wins over the lower limit of one question. In the last row, multiplying
  // the size by 100 before dividing would overflow.
  const Case cases[] = {
      {"34 % of 12 (4.08)", 12, ExamSizeMode::Percentage, 34, 5},
      {"1 % of 12", 12, ExamSizeMode::Percentage, 1, 1},
      {"100 % of 12", 12, ExamSizeMode::Percentage, 100, 12},
      {"10 % of 7 (0.7)", 7, ExamSizeMode::Percentage, 10, 1},
      {"0 % counts as 1 %", 7, ExamSizeMode::Percentage, 0, 1},
      {"250 % counts as 100 %", 7, ExamSizeMode::Percentage, 250, 7},
      {"count above the items", 12, ExamSizeMode::Count, 5000, 12},
      {"count 0 counts as 1", 7, ExamSizeMode::Count, 0, 1},
      {"count within the items", 12, ExamSizeMode::Count, 3, 3},
      {"nothing available", 0, ExamSizeMode::Count, 3, 0},
      {"no overflow for the largest list", std::numeric_limits<std::size_t>::max(), ExamSizeMode::Percentage,
       100, std::numeric_limits<std::size_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(selection_size(c.available, c.mode, c.value), c.expected) << c.name;
}

// Three of the five cards are reversed, which makes eight items: the reverse ones sit at 1, 3 and
// 6, each right after its card.
std::vector<StudyItem> reversed_deck() {
  return study_items_of({{"one", "uno", true},
                         {"two", "dos", true},
                         {"three", "tres", false},
                         {"four", "cuatro", true},
                         {"five", "cinco", false}});
}

// The size mode keeps its default, which these tests rely on being Count: a value of 4 has to mean
// four questions and not 4 %.
ExamSetup count_setup(std::uint64_t count, StudyDirection direction) {
  ExamSetup setup;
  setup.size_value = count;
  setup.study_direction = direction;
  return setup;
}

TEST(DrawExamQuestions, ShufflesTheKeptItemsWithTheSeedAndTakesTheFirst) {
  const std::vector<StudyItem> items = reversed_deck();             // 8 items
  const std::vector<std::size_t> sessionable{0, 1, 2, 4, 5, 6, 7};  // item 3 (two, reversed) is suspended
  const std::uint64_t seed = 0x0123456789ABCDEF;
  const ExamDraw draw = draw_exam_questions(items, sessionable, count_setup(4, StudyDirection::Both), seed);

  // The permutation runs over the seven usable entries and not the eight items. Each value is
  // therefore a position in `sessionable` and has to go through it to reach an item.
  const std::vector<std::size_t> perm = shuffle_indices(sessionable.size(), seed);
  ASSERT_EQ(draw.item_indices.size(), 4u);
  ASSERT_EQ(draw.questions.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const StudyItem& item = items[sessionable[perm[i]]];
    EXPECT_EQ(draw.item_indices[i], sessionable[perm[i]]);
    EXPECT_EQ(draw.questions[i], new_exam_question(item.key, item.datum.prompt, item.datum.response));
  }
}

TEST(DrawExamQuestions, KeepsOnlyTheDirectionAskedWithTheSidesAsAsked) {
  const std::vector<StudyItem> items = reversed_deck();
  const std::vector<std::size_t> sessionable = all_indices(items.size());
  // 99 exceeds what each direction offers, so every matching item is drawn: three reverse, five
  // standard, and eight for both.
  const ExamDraw reverse =
      draw_exam_questions(items, sessionable, count_setup(99, StudyDirection::ReverseOnly), 5);
  ASSERT_EQ(reverse.questions.size(), 3u);
  for (const ExamQuestion& question : reverse.questions) {
    EXPECT_TRUE(question.item_key.ends_with(":reverse")) << question.item_key;
  }
  // A reverse question asks for the response side, so "uno" is the prompt. It is searched for
  // because its place depends on the shuffle.
  const ExamQuestion uno = new_exam_question("card:1:reverse", "uno", "one");
  EXPECT_NE(std::find(reverse.questions.begin(), reverse.questions.end(), uno), reverse.questions.end());

  const ExamDraw standard =
      draw_exam_questions(items, sessionable, count_setup(99, StudyDirection::StandardOnly), 5);
  EXPECT_EQ(standard.questions.size(), 5u);
  EXPECT_EQ(
      draw_exam_questions(items, sessionable, count_setup(99, StudyDirection::Both), 5).questions.size(), 8u);
}

TEST(DrawExamQuestions, NothingLeftInTheDirectionDrawsNothing) {
  const std::vector<StudyItem> items = reversed_deck();
  // Every reverse item (1, 3, 6) is suspended or deferred; an index past the list is skipped.
  const std::vector<std::size_t> sessionable{0, 2, 4, 5, 7, 99};
  const ExamDraw draw =
      draw_exam_questions(items, sessionable, count_setup(3, StudyDirection::ReverseOnly), 1);
  EXPECT_TRUE(draw.questions.empty());
  EXPECT_TRUE(draw.item_indices.empty());
  // With no items at all the draw is empty as well, even though a count of 3 was asked for.
  EXPECT_TRUE(draw_exam_questions({}, {}, count_setup(3, StudyDirection::Both), 1).questions.empty());
}

TEST(DrawExamQuestions, OneSeedAlwaysDrawsTheSameQuestionsAndAnotherSeedUsuallyNot) {
  const std::vector<StudyItem> items = reversed_deck();
  const std::vector<std::size_t> sessionable = all_indices(items.size());
  ExamSetup setup = count_setup(1, StudyDirection::Both);
  // At 100 % each draw holds all eight items, so two draws can differ in order alone. That makes
  // the comparison between seeds 77 and 78 one of the shuffles and not of which items were picked.
  setup.size_mode = ExamSizeMode::Percentage;
  setup.size_value = 100;
  const ExamDraw first = draw_exam_questions(items, sessionable, setup, 77);
  EXPECT_EQ(draw_exam_questions(items, sessionable, setup, 77).item_indices, first.item_indices);
  EXPECT_NE(draw_exam_questions(items, sessionable, setup, 78).item_indices, first.item_indices);
}

}  // namespace
}  // namespace brelin::test
