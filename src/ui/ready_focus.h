// The focus targets of the main window: the ready screen's controls and the answer area of a running pass.
// Plain values without wx, so the command flows can name them headless.
#pragma once

#include <cstdint>

namespace brelin {

// The controls of the ready screen that can hold the keyboard focus; `Keep` leaves the focus where it is.
// `CardList` falls back to the deck summary when the deck has no study items.
enum class ReadyFocus : std::uint8_t {
  Summary = 0,
  CardList = 1,
  TextFilter = 2,
  FilterChoice = 3,
  AddCard = 4,
  EditCard = 5,
  RemoveCard = 6,
  Audio = 7,
  Start = 8,
  ForceStart = 9,
  StudyFlagged = 10,
  StartExam = 11,
  StartQuiz = 12,
  Quit = 13,
  Keep = 14,
};

// The controls of the answer area during a pass. `Grade` names the grade button `grade_index` (0 is grade 1
// ... 3 is grade 4); `None` means none of them had the focus.
struct FeedbackFocus {
  enum class Kind : std::uint8_t {
    ResponseText = 0,
    ReviewAudio = 1,
    Grade0 = 2,
    Grade = 3,
    FeedbackFlag = 4,
    FeedbackEdit = 5,
    None = 6,
  };
  Kind kind = Kind::None;
  std::uint8_t grade_index = 0;  // only for Grade

  friend bool operator==(const FeedbackFocus&, const FeedbackFocus&) = default;
};

}  // namespace brelin
