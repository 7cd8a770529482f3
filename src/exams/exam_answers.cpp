/*
 * Builds exam answers and grades them by the exact-match rule. collect_inexact_exam_answers tests
 * each answer once and returns the full graded list beside copies of the answers that failed;
 * take_graded_exam_answers then keeps that list alone.
 */
#include "exams/exam_answers.h"

#include <utility>

#include "engine/study_item.h"

namespace brelin {

ExamAnswer new_exam_answer(const ExamQuestion& question, std::string given_answer) {
  return {question.item_key, question.prompt, question.expected_response, std::move(given_answer)};
}

// Trimming first or last gives the same text, since CR and LF are white space themselves.
std::string normalize_exam_answer(std::string_view text) { return normalize_line_breaks(text); }

bool exam_answer_matches_exactly(const ExamAnswer& answer) {
  return normalize_exam_answer(answer.given_answer) == normalize_exam_answer(answer.expected_response);
}

InexactExamAnswers collect_inexact_exam_answers(std::vector<ExamAnswer> answers) {
  InexactExamAnswers result;
  result.graded.reserve(answers.size());
  for (ExamAnswer& answer : answers) {
    const bool exact = exam_answer_matches_exactly(answer);
    // The copy has to be made before the next line moves the answer's texts away.
    if (!exact) result.inexact.push_back(answer);
    result.graded.push_back({std::move(answer), exact});
  }
  return result;
}

std::vector<GradedExamAnswer> take_graded_exam_answers(InexactExamAnswers answers) {
  return std::move(answers.graded);
}

}  // namespace brelin
