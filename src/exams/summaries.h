// The counts of a finished exam or quiz, as their summary texts and reports show them.
// Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "exams/exam_answers.h"
#include "exams/quiz_question.h"
#include "settings/study_summaries.h"

namespace brelin {

// The summary of an exam of `total_questions` with its graded answers. Exact matches are recounted with
// exam_answer_matches_exactly; every other answer counted correct is an accepted non-exact one. The share
// is of the submitted answers (truncated), 0 without answers; the elapsed time never goes below 0.
ExamSummary summarize_exam(std::uint64_t total_questions, std::span<const GradedExamAnswer> answers,
                           std::int64_t started_at, std::int64_t finished_at,
                           std::optional<std::uint64_t> time_limit_minutes, bool timed_out);

// The summary of a quiz of `total_questions` with its given answers; shares and times as for the exam.
QuizSummary summarize_quiz(std::uint64_t total_questions, std::span<const QuizAnswer> answers,
                           std::int64_t started_at, std::int64_t finished_at);

}  // namespace brelin
