// Small builders of learning dashboard inputs for the model and text tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exams/learning_dashboard_model.h"
#include "test_support/test_time.h"

namespace brelin::test {

// A fixed "now" well inside the 64-bit range: 2023-11-14 22:13:20 UTC.
inline constexpr std::int64_t kDay = 86400;

// One answer `age` seconds before kTestNow.
inline AnswerMark answer_aged(std::int64_t age, RecallFeedback feedback,
                              PromptGuess guess = PromptGuess::NotAnswered) {
  // The braces follow the field order time, guess, feedback, which is not the parameter order. A
  // negative age gives a time after kTestNow.
  return {kTestNow - age, guess, feedback};
}

// Builds a Review card due ten days after kTestNow, so it is not due yet unless a test moves the
// due time. Tests that need another state, due time or interval overwrite those fields on the
// result.
inline CardSchedule review_schedule(std::string key, double stability_days, std::int64_t last_review_age,
                                    std::uint32_t lapses = 0) {
  CardSchedule schedule;
  schedule.datum_key = std::move(key);
  schedule.memory_state = MemoryState::Review;
  schedule.due_at_unix_seconds = kTestNow + 10 * kDay;
  schedule.stability_days = stability_days;
  schedule.interval_seconds = 10 * kDay;
  schedule.lapses = lapses;
  schedule.last_reviewed_at_unix_seconds = kTestNow - last_review_age;
  return schedule;
}

// The end is counted from the start, so a pass whose start_age is below its seconds ends after
// kTestNow: pass_aged(0, 60, 1, 1) runs from kTestNow to kTestNow + 60.
inline ReviewPass pass_aged(std::int64_t start_age, std::int64_t seconds, std::int64_t questions,
                            std::int64_t unique_cards) {
  ReviewPass pass;
  pass.started_at = kTestNow - start_age;
  pass.finished_at = pass.started_at + seconds;
  pass.total_questions = questions;
  pass.initial_questions = unique_cards;
  pass.unique_cards_reviewed = unique_cards;
  return pass;
}

// An input with the standard items "card:1" .. "card:n".
inline LearningDashboardInput standard_items(std::size_t count) {
  LearningDashboardInput input;
  // Numbering starts at 1, and a count of 0 leaves the list empty.
  for (std::size_t i = 1; i <= count; ++i) input.items.push_back({"card:" + std::to_string(i), false});
  return input;
}

inline LearningDashboardModel dashboard_of(const LearningDashboardInput& input,
                                           CalibrationRecallRule rule = CalibrationRecallRule::Lenient) {
  return build_learning_dashboard_model(input, rule, kTestNow);
}

}  // namespace brelin::test
