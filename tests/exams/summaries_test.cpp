/*
 * Checks how graded exam answers and quiz choices are reduced to counts, a percentage and an
 * elapsed time. Small builders make the answers, and most tests compare whole summaries, so a
 * change to any compared field shows up. Start and end times are passed in, which keeps the
 * results independent of the clock.
 */
#include "exams/summaries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace brelin::test {
namespace {

// The verdict is handed in rather than worked out from the texts, so "b" against "B" can count as
// correct without matching exactly.
GradedExamAnswer graded(std::string given, std::string expected, bool counted_correct) {
  return {{"card:1", "prompt", std::move(expected), std::move(given)}, counted_correct};
}

TEST(SummarizeExam, CountsSharesOfTheSubmittedAnswers) {
  struct Case {
    const char* name;
    std::uint64_t total_questions;
    std::vector<GradedExamAnswer> answers;
    ExamSummary expected;
  };
  const auto right = graded("a", "a", true);
  const auto accepted = graded("b", "B", true);
  const auto wrong = graded("c", "C", false);
  // Percentages are of submitted answers and round down: 2 of 3 gives 66, and 2 of 4 submitted out
  // of 10 gives 50, not 20.
  const Case cases[] = {
      {"3 of 3, 2 correct", 3, {right, right, wrong}, {3, 3, 2, 66, 2, 0, 1, 30, {}, false, false}},
      {"4 of 10 submitted",
       10,
       {right, accepted, wrong, wrong},
       {10, 4, 2, 50, 1, 1, 2, 30, {}, true, false}},
      {"exact exam accepts nothing else", 2, {right, wrong}, {2, 2, 1, 50, 1, 0, 1, 30, {}, false, false}},
      {"no answer", 5, {}, {5, 0, 0, 0, 0, 0, 0, 30, {}, true, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summarize_exam(c.total_questions, c.answers, 1000, 1030, std::nullopt, false), c.expected)
        << c.name;
  }
}

TEST(SummarizeExam, KeepsTheTimeLimitAndTheTimeOut) {
  const ExamSummary summary = summarize_exam(2, {}, 0, 60, 1, true);
  EXPECT_EQ(summary.time_limit_minutes, 1u);
  EXPECT_TRUE(summary.timed_out);
}

TEST(SummarizeExam, ElapsedTimeNeverGoesBelowZeroNorOverflows) {
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(summarize_exam(1, {}, 2000, 1000, std::nullopt, false).elapsed_seconds, 0u);
  // The true difference is 2^64 - 1, yet the result is capped at the signed maximum.
  EXPECT_EQ(summarize_exam(1, {}, lowest, highest, std::nullopt, false).elapsed_seconds,
            static_cast<std::uint64_t>(highest));
}

QuizAnswer quiz_answer(std::size_t selected, std::size_t correct) {
  QuizAnswer answer;
  answer.question.correct_index = correct;
  answer.selected_index = selected;
  return answer;
}

TEST(SummarizeQuiz, CountsTheAnswersThatChoseTheCorrectChoice) {
  const std::vector<QuizAnswer> answers{quiz_answer(0, 0), quiz_answer(1, 2), quiz_answer(3, 3)};
  // Three answers to four questions set the last flag; three to three clear it.
  EXPECT_EQ(summarize_quiz(4, answers, 100, 190), (QuizSummary{4, 3, 2, 66, 1, 90, true}));
  EXPECT_EQ(summarize_quiz(3, answers, 100, 50), (QuizSummary{3, 3, 2, 66, 1, 0, false}));
  EXPECT_EQ(summarize_quiz(6, {}, 100, 100), (QuizSummary{6, 0, 0, 0, 0, 0, true}));
}

}  // namespace
}  // namespace brelin::test
