/*
 * Checks the grading of typed exam answers. An answer is exact when it equals the expected
 * response after both are trimmed and their line breaks unified; case, inner spaces and Unicode
 * form still count. Collecting grades a whole list and sets the inexact answers apart, and the
 * graded list is then taken from that result. The stored answer keeps the typed text, since
 * normalizing belongs to the comparison.
 */
#include "exams/exam_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelin::test {
namespace {

// The typed text comes first here but last in ExamAnswer, after the key, the prompt and the
// expected response.
ExamAnswer answer(std::string given, std::string expected, std::string key = "card:1") {
  return {std::move(key), "prompt", std::move(expected), std::move(given)};
}

TEST(ExamAnswerMatchesExactly, IgnoresOnlyOuterWhiteSpaceAndLineBreakForms) {
  struct Case {
    const char* name;
    std::string given;
    std::string expected;
    bool exact;
  };
  // Blank against blank matches because both sides shrink to empty text. An "e" with a combining
  // accent and the single accented letter look alike but differ in bytes, so they do not match.
  const Case cases[] = {
      {"spaces around and a trailing CR LF", "  word \r\n", "word", true},
      {"other letter case", "Word", "word", false},
      {"two inner spaces against one", "two  words", "two words", false},
      {"CR LF lines against LF lines", "line one\r\nline two", "line one\nline two", true},
      {"lone CR lines against LF lines", "line one\rline two", "line one\nline two", true},
      {"CR LF against lone CR", "a\r\nb", "a\rb", true},
      {"no-break space and ideographic space trimmed", "\xC2\xA0word\xE3\x80\x80", "word", true},
      {"empty against a response", "", "word", false},
      {"blank against blank", " ", "\n", true},
      {"no Unicode normalisation", "e\xCC\x81", "\xC3\xA9", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exam_answer_matches_exactly(answer(c.given, c.expected)), c.exact) << c.name;
}

TEST(NormalizeExamAnswer, TrimsThenUnifiesLineBreaks) {
  // The outer breaks and blanks go; inside, a lone CR and a CR LF become one LF each, which leaves
  // an empty line.
  EXPECT_EQ(normalize_exam_answer(" \r\na\r\r\nb\r "), "a\n\nb");
  EXPECT_EQ(normalize_exam_answer("\t"), "");
}

TEST(CollectInexactExamAnswers, GradesEveryAnswerInOrderAndCopiesTheInexactOnes) {
  std::vector<ExamAnswer> answers{answer("uno", "uno", "card:1"), answer("Dos", "dos", "card:2"),
                                  answer(" tres ", "tres", "card:3"), answer("", "cuatro", "card:4")};
  const InexactExamAnswers collected = collect_inexact_exam_answers(answers);
  ASSERT_EQ(collected.graded.size(), 4u);
  // Graded answers keep the input's order and the original text, so " tres " still has its blanks
  // although it counts as correct.
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(collected.graded[i].answer, answers[i]);
  EXPECT_TRUE(collected.graded[0].counted_correct);
  EXPECT_FALSE(collected.graded[1].counted_correct);
  EXPECT_TRUE(collected.graded[2].counted_correct);
  EXPECT_FALSE(collected.graded[3].counted_correct);
  EXPECT_EQ(collected.inexact, (std::vector<ExamAnswer>{answers[1], answers[3]}));

  // `collected` is read again on the next line, so taking the list must leave this argument as it
  // was.
  const std::vector<GradedExamAnswer> graded = take_graded_exam_answers(collected);
  EXPECT_EQ(graded, collected.graded);
}

TEST(NewExamAnswer, KeepsTheTypedTextUntouched) {
  // The item key carries its direction, and the sides are already swapped to the way they are
  // asked.
  const ExamQuestion question = new_exam_question("card:9:reverse", "perro", "dog");
  EXPECT_EQ(new_exam_answer(question, "  Dog\r\n"),
            (ExamAnswer{"card:9:reverse", "perro", "dog", "  Dog\r\n"}));
}

}  // namespace
}  // namespace brelin::test
