/*
 * Decides whether an item fits the chosen study direction and turns the size setting into a number
 * of items, without keeping any state.
 */
#include "exams/study_selection.h"

#include <algorithm>

namespace brelin {

bool is_in_study_direction(StudyDirection direction, bool is_reverse) {
  switch (direction) {
    case StudyDirection::StandardOnly:
      return !is_reverse;
    case StudyDirection::ReverseOnly:
      return is_reverse;
    case StudyDirection::Both:
      break;
  }
  return true;
}

std::size_t selection_size(std::size_t available, ExamSizeMode mode, std::uint64_t size_value) {
  if (available == 0) return 0;
  const std::uint64_t value = std::max<std::uint64_t>(size_value, 1);
  if (mode == ExamSizeMode::Percentage) {
    // 128 bits, so that no deck size overflows the product.
    const auto percent = static_cast<unsigned __int128>(std::min<std::uint64_t>(value, 100));
    // Adding 99 before dividing rounds up: 7 items at 30 percent give (210 + 99) / 100 = 3. One
    // item at 1 percent still gives 1.
    const unsigned __int128 ceiling = (static_cast<unsigned __int128>(available) * percent + 99) / 100;
    return static_cast<std::size_t>(std::min<unsigned __int128>(ceiling, available));
  }
  return static_cast<std::size_t>(std::min<std::uint64_t>(value, available));
}

}  // namespace brelin
