// Exam answers and their checking: the exact-match rule and the split into exact and inexact answers.
//
// An answer that matches its expected response after normalisation always counts as correct; the others
// are graded by the user or, in an exact exam, count as incorrect. Pure functions; any thread may call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exams/exam_questions.h"

namespace brelin {

// One recorded answer: the question's texts and the answer box's text exactly as typed.
struct ExamAnswer {
  std::string item_key;
  std::string prompt;
  std::string expected_response;
  std::string given_answer;

  friend bool operator==(const ExamAnswer&, const ExamAnswer&) = default;
};

ExamAnswer new_exam_answer(const ExamQuestion& question, std::string given_answer);

// What one question dialog returns. `answer` is present for Answered and AnsweredAndEnded, may be present
// for TimedOut (when something was typed) and is absent for EndedWithoutAnswer.
struct ExamQuestionOutcome {
  enum class Kind { Answered, AnsweredAndEnded, TimedOut, EndedWithoutAnswer };
  Kind kind = Kind::EndedWithoutAnswer;
  std::optional<ExamAnswer> answer;

  friend bool operator==(const ExamQuestionOutcome&, const ExamQuestionOutcome&) = default;
};

// An answer with its grade: exact, or accepted on its grading page.
struct GradedExamAnswer {
  ExamAnswer answer;
  bool counted_correct = false;

  friend bool operator==(const GradedExamAnswer&, const GradedExamAnswer&) = default;
};

// Every answer graded by the exact rule alone, and copies of the inexact ones for the review pages; both
// in the answers' order.
struct InexactExamAnswers {
  std::vector<GradedExamAnswer> graded;
  std::vector<ExamAnswer> inexact;
};

// Unicode white space trimmed from both ends, then every CR LF and every remaining CR made LF.
std::string normalize_exam_answer(std::string_view text);

// The normalised given answer equals the normalised expected response byte for byte (case, inner spaces
// and every other character count).
bool exam_answer_matches_exactly(const ExamAnswer& answer);

InexactExamAnswers collect_inexact_exam_answers(std::vector<ExamAnswer> answers);

// The graded list; the inexact copies are dropped.
std::vector<GradedExamAnswer> take_graded_exam_answers(InexactExamAnswers answers);

}  // namespace brelin
