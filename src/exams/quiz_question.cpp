/*
 * Builds a single question from scratch, making the views, response table, candidates and pool for
 * that one call, and judges an answer by the position chosen.
 */
#include "exams/quiz_question.h"

#include <cassert>
#include <numeric>
#include <vector>

#include "engine/seeded_shuffle.h"
#include "exams/quiz_choice_pool.h"

namespace brelin {
namespace {

QuizItemView view_of(const QuizItem& item) {
  return {item.item_key, item.base_key, item.prompt, item.response, item.direction};
}

}  // namespace

std::optional<QuizQuestion> build_quiz_question(std::span<const QuizItem> eligible, std::size_t index,
                                                std::uint64_t quiz_seed) {
  assert(index < eligible.size());
  std::vector<QuizItemView> views;
  views.reserve(eligible.size());
  for (const QuizItem& item : eligible) views.push_back(view_of(item));
  // Every item is eligible here, so positions are 0, 1, 2 and so on, and `index` means the same in
  // `views` and `positions`.
  std::vector<std::size_t> positions(views.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  const QuizResponseTable table(views, views[index].direction);
  const QuizCandidates candidates(table, positions);
  // The pool keeps references to these locals, so they must be declared before it.
  QuizChoicePool pool(table, candidates, views, positions);
  return pool.question_for(index, quiz_seed);
}

void shuffle_quiz_choices(std::span<QuizChoice> choices, std::uint64_t seed) {
  seeded_shuffle(choices, seed);
}

bool is_correct_quiz_answer(const QuizAnswer& answer) {
  return answer.selected_index == answer.question.correct_index;
}

}  // namespace brelin
