// The exam's setup and its question set: which active study items an exam asks, and in which order.
//
// The exam never changes review history or scheduling. The session code reads the clock, lists the
// sessionable study items and hands them here with the clock's nanoseconds as the seed; the same inputs
// always draw the same questions. Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/study_item.h"
#include "exams/study_selection.h"

namespace brelin {

// What the Start Exam dialog returns.
struct ExamSetup {
  ExamSizeMode size_mode = ExamSizeMode::Count;
  // At least 1; at most 100 in Percentage mode.
  std::uint64_t size_value = 1;
  // At least 1 when present; absent for an untimed exam.
  std::optional<std::uint64_t> time_limit_minutes;
  // Inexact answers count as incorrect without a grading page.
  bool exact = false;
  StudyDirection study_direction = StudyDirection::Both;

  friend bool operator==(const ExamSetup&, const ExamSetup&) = default;
};

// One question: the item's key (ending in ":reverse" for a reverse item) and its sides as asked.
struct ExamQuestion {
  std::string item_key;
  std::string prompt;
  std::string expected_response;

  friend bool operator==(const ExamQuestion&, const ExamQuestion&) = default;
};

ExamQuestion new_exam_question(std::string_view item_key, std::string_view prompt, std::string_view response);

// The drawn questions in asking order and, position by position, the study-item index of each (the
// session's queue). Both are empty when no active item is left in the direction asked.
struct ExamDraw {
  std::vector<ExamQuestion> questions;
  std::vector<std::size_t> item_indices;
};

// Keeps the items of `sessionable` (indices into `items`, ascending) that belong to the setup's direction,
// shuffles them with `seed` (seeded_shuffle), and makes questions of the first selection_size of them.
// Indices outside `items` are skipped.
ExamDraw draw_exam_questions(std::span<const StudyItem> items, std::span<const std::size_t> sessionable,
                             const ExamSetup& setup, std::uint64_t seed);

}  // namespace brelin
