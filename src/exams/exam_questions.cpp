/*
 * Draws an exam: filters the offered indices by range and study direction, shuffles the rest with
 * the seed, cuts the list to the size asked for and copies the texts into questions.
 */
#include "exams/exam_questions.h"

#include "engine/seeded_shuffle.h"

namespace brelin {

ExamQuestion new_exam_question(std::string_view item_key, std::string_view prompt,
                               std::string_view response) {
  return {std::string(item_key), std::string(prompt), std::string(response)};
}

ExamDraw draw_exam_questions(std::span<const StudyItem> items, std::span<const std::size_t> sessionable,
                             const ExamSetup& setup, std::uint64_t seed) {
  std::vector<std::size_t> kept;
  kept.reserve(sessionable.size());
  for (const std::size_t index : sessionable) {
    // The range test comes first, so that `items` is not read beyond its end.
    if (index < items.size() && is_in_study_direction(setup.study_direction, items[index].is_reverse)) {
      kept.push_back(index);
    }
  }
  seeded_shuffle(std::span<std::size_t>(kept), seed);
  // Cutting after the shuffle gives a mixed sample instead of the first items, and the size is
  // worked out from the items left in the direction asked.
  kept.resize(selection_size(kept.size(), setup.size_mode, setup.size_value));

  ExamDraw draw;
  draw.questions.reserve(kept.size());
  for (const std::size_t index : kept) {
    const StudyItem& item = items[index];
    draw.questions.push_back(new_exam_question(item.key, item.datum.prompt, item.datum.response));
  }
  draw.item_indices = std::move(kept);
  return draw;
}

}  // namespace brelin
