// What the exam and quiz flows hand to their summary texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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
  std::uint64_t correct_percentage = 0;  // whole number
  std::uint64_t exact_matches = 0;
  std::uint64_t accepted_non_exact = 0;
  std::uint64_t incorrect_answers = 0;
  // Duration texts, already formed with format_duration_exact.
  std::string elapsed;
  std::string time_per_question;
  // Present only for a timed exam.
  std::optional<std::string> time_limit;
  bool ended_early = false;
  bool timed_out = false;
};

struct QuizSummary {
  std::uint64_t total_questions = 0;
  std::uint64_t submitted_answers = 0;
  std::uint64_t correct_answers = 0;
  std::uint64_t correct_percentage = 0;  // whole number
  std::uint64_t incorrect_answers = 0;
  std::string elapsed;
  std::string time_per_question;
  bool ended_early = false;
};

}  // namespace brelin
