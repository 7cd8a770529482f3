// What study passes, exams and quizzes hand to their summary texts and reports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brelin {

// One recorded answer of a study session.
struct SessionLogEntry {
  std::int64_t review_event_id = 0;
  std::uint64_t position = 0;  // 1-based position in the queue of the answered card
  bool was_repeat = false;     // answered before in this session, or beyond the seen flags

  friend bool operator==(const SessionLogEntry&, const SessionLogEntry&) = default;
};

// One finished or early-ended study pass, as the summary dialog, the session report and the stored
// review pass read it.
struct SessionSummary {
  // The session's answers in the order they were given.
  std::vector<SessionLogEntry> log;
  // Why the pass itself could not be stored; none when it was.
  std::optional<std::string> warning;
  // Answers graded Again, Hard, Good and Easy, in that order.
  std::array<std::uint64_t, 4> grade_counts{};
  // Recorded answers, repeats included.
  std::uint64_t answers = 0;
  // Distinct study items answered.
  std::uint64_t unique_items = 0;
  // Length of the queue when the pass ended.
  std::uint64_t total_questions = 0;
  // Cards in the queue the pass started with, less those deferred out of it.
  std::uint64_t total_cards = 0;
  std::int64_t started_at = 0;   // Unix seconds
  std::int64_t finished_at = 0;  // Unix seconds, never before started_at
  std::uint64_t duration_seconds = 0;
  // Answers whose confidence guess was Not answered, Don't know, Probably don't know, Probably know and
  // Certainly know, in that order.
  std::array<std::uint64_t, 5> guess_counts{};
  bool ended_early = false;
  bool was_scheduled = false;

  friend bool operator==(const SessionSummary&, const SessionSummary&) = default;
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
