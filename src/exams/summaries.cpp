/*
 * Reduces the answers of a finished exam or quiz to counts, a whole percentage and an elapsed
 * time. Both summaries use the same helpers, which keep unsigned results from wrapping and avoid
 * dividing by zero. The percentage is taken of the submitted answers, while the planned number of
 * questions only decides whether the run ended early.
 */
#include "exams/summaries.h"

#include <algorithm>

#include "common/numbers.h"

namespace brelin {
namespace {

// Seconds from start to finish, held at the signed 64-bit limit; 0 when the clock went back.
std::uint64_t seconds_between(std::int64_t started_at, std::int64_t finished_at) {
  // Negative differences become 0 before the cast; otherwise -5 would turn into a huge unsigned
  // number.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(saturating_sub_i64(finished_at, started_at), 0));
}

// count × 100 / total, truncated; 0 when there is nothing to share.
std::uint64_t whole_percentage(std::uint64_t count, std::uint64_t total) {
  if (total == 0) return 0;
  // The product is formed in 128 bits, so a large count can't overflow. 2 of 3 gives 200 / 3 = 66.
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(count) * 100 / total);
}

std::uint64_t saturating_difference(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

ExamSummary summarize_exam(std::uint64_t total_questions, std::span<const GradedExamAnswer> answers,
                           std::int64_t started_at, std::int64_t finished_at,
                           std::optional<std::uint64_t> time_limit_minutes, bool timed_out) {
  const auto count_of = [&](auto predicate) {
    return static_cast<std::uint64_t>(std::count_if(answers.begin(), answers.end(), predicate));
  };
  const std::uint64_t submitted = answers.size();
  const std::uint64_t counted_correct = count_of([](const GradedExamAnswer& a) { return a.counted_correct; });
  const std::uint64_t exact =
      count_of([](const GradedExamAnswer& a) { return exam_answer_matches_exactly(a.answer); });
  // With 7 answers counted correct and 5 of them exact, 2 are accepted non-exact and `correct` is
  // 7. The difference stops at 0, so `correct` is the larger of the two counts.
  const std::uint64_t accepted_non_exact = saturating_difference(counted_correct, exact);
  const std::uint64_t correct = exact + accepted_non_exact;

  ExamSummary summary;
  summary.total_questions = total_questions;
  summary.submitted_answers = submitted;
  summary.correct_answers = correct;
  summary.correct_percentage = whole_percentage(correct, submitted);
  summary.exact_matches = exact;
  summary.accepted_non_exact = accepted_non_exact;
  summary.incorrect_answers = saturating_difference(submitted, counted_correct);
  summary.elapsed_seconds = seconds_between(started_at, finished_at);
  summary.time_limit_minutes = time_limit_minutes;
  // Judged by the count alone, independently of `timed_out`; both can be true.
  summary.ended_early = submitted < total_questions;
  summary.timed_out = timed_out;
  return summary;
}

QuizSummary summarize_quiz(std::uint64_t total_questions, std::span<const QuizAnswer> answers,
                           std::int64_t started_at, std::int64_t finished_at) {
  const std::uint64_t submitted = answers.size();
  const auto correct =
      static_cast<std::uint64_t>(std::count_if(answers.begin(), answers.end(), is_correct_quiz_answer));

  QuizSummary summary;
  summary.total_questions = total_questions;
  summary.submitted_answers = submitted;
  summary.correct_answers = correct;
  summary.correct_percentage = whole_percentage(correct, submitted);
  // Can't wrap, because `correct` counts a subset of these same answers.
  summary.incorrect_answers = submitted - correct;
  summary.elapsed_seconds = seconds_between(started_at, finished_at);
  summary.ended_early = submitted < total_questions;
  return summary;
}

}  // namespace brelin
