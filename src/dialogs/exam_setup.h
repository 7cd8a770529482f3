// The Start Exam and Start Quiz dialogs as plain values: what they are given, what they show, and the rules
// that turn the typed fields into a setup or keep the dialog open with a reason.
//
// The wx dialogs (dialogs/exam_dialogs.h) and the scripted UiPort of the tests both follow these functions.
// wx-free and pure; any thread may call them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "exams/exam_questions.h"
#include "exams/quiz_session.h"
#include "settings/language.h"

namespace brelin {

// What both setup dialogs are given: the number of active study items (at least 1 in practice) and whether
// the deck has reverse study items (only then is the direction asked).
struct StudySetupInput {
  Language language = Language::English;
  std::uint64_t active_count = 0;
  bool has_reverse_items = false;
};

// The fields as the user left them when pressing Start. Choice positions follow the lists of the texts
// below: size mode 0 "Number of questions", 1 "Percentage of active cards"; direction 0 "Standard only",
// 1 "Reverse only", 2 "Both directions". A position outside a list counts as the first entry (size mode)
// or as Both (direction).
struct ExamSetupFields {
  std::size_t size_mode = 0;
  std::size_t direction = 2;
  std::string size_value{};
  bool exact = false;
  bool timed = false;
  // Read only when `timed` is set.
  std::string time_limit{};

  friend bool operator==(const ExamSetupFields&, const ExamSetupFields&) = default;
};

struct QuizSetupFields {
  std::size_t size_mode = 0;
  std::size_t direction = 2;
  std::string size_value{};

  friend bool operator==(const QuizSetupFields&, const QuizSetupFields&) = default;
};

// The field a refusal puts the focus on, and the status text that replaces the hint.
enum class SetupField { SizeValue, TimeLimit };
struct SetupRefusal {
  SetupField field = SetupField::SizeValue;
  std::string status{};

  friend bool operator==(const SetupRefusal&, const SetupRefusal&) = default;
};

// Every fixed text of a setup dialog, translated.
struct StudySetupTexts {
  std::string title{};       // "Start Exam" / "Start Quiz"
  std::string status{};      // the size hint / "Active cards available for quiz: {active_card_count}."
  std::string size_mode{};   // "Exam size" / "Quiz size"
  std::string direction{};   // "Study direction"
  std::string size_value{};  // "Value"
  std::string exact{};       // "Exact" (exam only)
  std::string timed{};       // "Timed exam" (exam only)
  std::string time_limit{};  // "Time limit in minutes" (exam only)
  std::string cancel{};      // "Cancel"
  std::string start{};       // "Start Exam" / "Start Quiz"
  std::array<std::string, 2> size_modes{};  // "Number of questions", "Percentage of active cards"
  std::array<std::string, 3> directions{};  // "Standard only", "Reverse only", "Both directions"
  // The direction row is shown only for a deck with reverse items.
  bool show_direction = false;
  // The value box's first text: the active count limited to 1..20.
  std::string initial_size_value{};
};

StudySetupTexts exam_setup_texts(const StudySetupInput& input);
StudySetupTexts quiz_setup_texts(const StudySetupInput& input);

// A whole number as the setup boxes take it: Unicode white space trimmed, one optional leading plus sign,
// then ASCII digits only, within the unsigned 64-bit range. None otherwise.
std::optional<std::uint64_t> parse_setup_number(std::string_view text);

// The exam setup of the fields, or why the dialog stays open: "Enter a whole number greater than zero.",
// "Enter a percentage from 1 to 100." (size value) or "Enter a whole number of minutes greater than
// zero." (time limit), translated.
std::variant<ExamSetup, SetupRefusal> read_exam_setup(const StudySetupInput& input,
                                                      const ExamSetupFields& fields);

// The quiz setup of the fields, or "Enter a positive number of quiz questions." / "Enter a percentage from
// 1 to 100.".
std::variant<QuizSetup, SetupRefusal> read_quiz_setup(const StudySetupInput& input,
                                                      const QuizSetupFields& fields);

}  // namespace brelin
