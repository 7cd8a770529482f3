// What the exam and quiz flows hand to their summary texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brelin {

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
