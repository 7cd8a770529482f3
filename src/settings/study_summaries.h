// What the exam and quiz flows hand to their summary texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace brelin {

// One finished or early-ended study pass, as the summary dialog, the session report and the stored
// review pass read it.
struct SessionSummary {
  // Answers graded Again, Hard, Good and Easy, in that order.
  std::array<std::uint64_t, 4> grade_counts{};
  // Recorded answers, repeats included.
  std::uint64_t answers = 0;
  // Distinct study items answered.
  std::uint64_t unique_items = 0;
  // Cards in the queue the pass started with.
  std::uint64_t total_cards = 0;
  std::uint64_t duration_seconds = 0;
  // Answers whose confidence guess was Not answered, Don't know, Probably don't know, Probably know and
  // Certainly know, in that order.
  std::array<std::uint64_t, 5> guess_counts{};
  bool ended_early = false;
  bool was_scheduled = false;
};

struct ExamSummary {
  std::uint64_t total_questions = 0;
  std::uint64_t submitted_answers = 0;
  std::uint64_t correct_answers = 0;
  // Of the submitted answers, truncated; 0 without answers.
  std::uint64_t correct_percentage = 0;
  std::uint64_t exact_matches = 0;
  std::uint64_t accepted_non_exact = 0;
  std::uint64_t incorrect_answers = 0;
  std::uint64_t elapsed_seconds = 0;
  // Present only for a timed exam.
  std::optional<std::uint64_t> time_limit_minutes;
  bool ended_early = false;
  bool timed_out = false;

  friend bool operator==(const ExamSummary&, const ExamSummary&) = default;
};

struct QuizSummary {
  std::uint64_t total_questions = 0;
  std::uint64_t submitted_answers = 0;
  std::uint64_t correct_answers = 0;
  // Of the submitted answers, truncated; 0 without answers.
  std::uint64_t correct_percentage = 0;
  std::uint64_t incorrect_answers = 0;
  std::uint64_t elapsed_seconds = 0;
  bool ended_early = false;

  friend bool operator==(const QuizSummary&, const QuizSummary&) = default;
};

}  // namespace brelin
