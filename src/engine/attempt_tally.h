// A running attempt summary, fed one answer at a time in history order (by time, same-second answers by id).
// Internal to src/engine: summarize_attempt_history and the one-scan reading of every history share it, so
// both give the same summary for the same answers in the same order.
#pragma once

#include <array>
#include <cstdint>

#include "engine/review_statistics.h"

namespace brelin {

class AttemptTally {
 public:
  void add(PromptGuess guess, RecallFeedback feedback);
  // What summarize_attempt_history gives for the answers added so far.
  AttemptSummary summary(CalibrationRecallRule rule) const;

 private:
  struct GuessedAnswer {
    PromptGuess guess = PromptGuess::NotAnswered;
    RecallFeedback feedback = RecallFeedback::Again;
  };

  std::uint64_t attempts_ = 0;
  std::uint64_t again_ = 0;
  std::uint64_t good_or_easy_ = 0;
  std::uint64_t guessed_ = 0;
  // The newest answers and the newest answers with a guess, each a ring indexed by its count modulo five.
  std::array<RecallFeedback, kRecentAnswerWindow> newest_grades_{};
  std::array<GuessedAnswer, kRecentAnswerWindow> newest_guessed_{};
};

}  // namespace brelin
