// Internal to src/exams: the wrong-choice candidates of one direction, prepared once per quiz so that
// each question only ranks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exams/quiz_question.h"

namespace brelin {

class QuizChoicePool {
 public:
  // The distinct responses of `direction` among `eligible`, in eligible order, each with its first item.
  QuizChoicePool(std::span<const QuizItem> eligible, QuizItemDirection direction);

  // The question for `eligible[index]` (an item of this pool's direction); see build_quiz_question.
  std::optional<QuizQuestion> question_for(std::span<const QuizItem> eligible, std::size_t index,
                                           std::uint64_t quiz_seed) const;

 private:
  struct Candidate {
    const QuizItem* item;
    std::u32string folded_response;
  };
  std::vector<Candidate> candidates_;
};

}  // namespace brelin
