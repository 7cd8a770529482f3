/*
 * Supplies the texts of the exam and quiz setup windows and turns their raw field values into a
 * setup or a refusal. Both kinds share one path: shared_setup_texts fills the common rows, and
 * read_size_and_direction reads the common fields, after which the exam adds its time limit and
 * exact option. Choice rows travel as positions, so the order of the labels here must match the
 * order in which positions are read back. A refusal names the field at fault and carries a
 * translated reason.
 */
#include "dialogs/exam_setup.h"

#include <algorithm>
#include <charconv>

#include "common/text.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Caps only the size value the window starts with; larger numbers can still be entered.
constexpr std::uint64_t kLargestPresetSize = 20;

// Position 1 is the percentage; any other position, including one outside the list, falls back to
// a count.
ExamSizeMode size_mode_at(std::size_t position) {
  return position == 1 ? ExamSizeMode::Percentage : ExamSizeMode::Count;
}

// A hidden direction row always asks both directions, whatever its choice holds.
StudyDirection direction_at(const StudySetupInput& input, std::size_t position) {
  if (!input.has_reverse_items) return StudyDirection::Both;
  if (position == 0) return StudyDirection::StandardOnly;
  if (position == 1) return StudyDirection::ReverseOnly;
  return StudyDirection::Both;
}

// Leaves the title, status, size heading and start label to the callers, whose wording differs.
StudySetupTexts shared_setup_texts(const StudySetupInput& input) {
  const Language language = input.language;
  StudySetupTexts texts;
  texts.direction = translated_text(language, "Study direction");
  texts.size_value = translated_text(language, "Value");
  texts.cancel = translated_text(language, "Cancel");
  // Order matters: size_mode_at reads position 1 as the percentage.
  texts.size_modes = {translated_text(language, "Number of questions"),
                      translated_text(language, "Percentage of active cards")};
  // Same order as direction_at: 0 standard, 1 reverse, 2 both.
  texts.directions = {translated_text(language, "Standard only"), translated_text(language, "Reverse only"),
                      translated_text(language, "Both directions")};
  texts.show_direction = input.has_reverse_items;
  // Starts within 1 to 20: 7 active cards give "7", 250 give "20", and 0 give "1", so the first
  // value is never the refused 0.
  texts.initial_size_value =
      std::to_string(std::clamp<std::uint64_t>(input.active_count, 1, kLargestPresetSize));
  return texts;
}

// The size value's refusal, or none: `not_a_number` for text that is no whole number above 0.
std::optional<SetupRefusal> check_size_value(Language language, std::optional<std::uint64_t> value,
                                             ExamSizeMode mode, std::string_view not_a_number) {
  // Missing and zero share one reason, which the caller words for its own kind of setup.
  if (!value || *value == 0)
    return SetupRefusal{SetupField::SizeValue, translated_text(language, not_a_number)};
  // The upper limit applies to percentages alone: 150 is refused as a percentage but accepted as a
  // count, and no count is compared with the active cards here.
  if (mode == ExamSizeMode::Percentage && *value > 100) {
    return SetupRefusal{SetupField::SizeValue,
                        translated_text(language, "Enter a percentage from 1 to 100.")};
  }
  return std::nullopt;
}

// Reads the size mode, direction and size value both setups have into `setup`; the size value's refusal, or
// none.
template <typename Setup>
std::optional<SetupRefusal> read_size_and_direction(const StudySetupInput& input, std::size_t size_mode,
                                                    std::size_t direction, std::string_view size_value,
                                                    std::string_view not_a_number, Setup& setup) {
  // The mode is stored first because the size check depends on it. After a refusal `setup` is only
  // partly filled, so the callers return the refusal and drop it.
  setup.size_mode = size_mode_at(size_mode);
  setup.study_direction = direction_at(input, direction);
  const auto size = parse_setup_number(size_value);
  if (auto refusal = check_size_value(input.language, size, setup.size_mode, not_a_number)) return refusal;
  // Reached only when there is a number, since check_size_value refuses an empty optional.
  setup.size_value = *size;
  return std::nullopt;
}

}  // namespace

StudySetupTexts exam_setup_texts(const StudySetupInput& input) {
  const Language language = input.language;
  StudySetupTexts texts = shared_setup_texts(input);
  texts.title = translated_text(language, "Start Exam");
  texts.status = message_exam_setup_size_hint(language, input.active_count);
  texts.size_mode = translated_text(language, "Exam size");
  texts.exact = translated_text(language, "Exact");
  texts.timed = translated_text(language, "Timed exam");
  texts.time_limit = translated_text(language, "Time limit in minutes");
  texts.start = translated_text(language, "Start Exam");
  return texts;
}

// The exact, timed and time limit texts stay empty, as a quiz has no such fields.
StudySetupTexts quiz_setup_texts(const StudySetupInput& input) {
  const Language language = input.language;
  StudySetupTexts texts = shared_setup_texts(input);
  texts.title = translated_text(language, "Start Quiz");
  texts.status = message_quiz_active_cards_available(language, input.active_count);
  texts.size_mode = translated_text(language, "Quiz size");
  texts.start = translated_text(language, "Start Quiz");
  return texts;
}

// Gives none for anything but a plain whole number: " +15 " gives 15 and "007" gives 7, while "",
// "+", "++5", "-3" and "1.5" give none. Zero is a valid result here; the callers refuse it.
std::optional<std::uint64_t> parse_setup_number(std::string_view text) {
  text = trim_white_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The digits are already checked, so this catches overflow: 18446744073709551616, one above the
  // largest 64-bit value, gives none instead of a wrapped number.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Stops at the first refusal, so with both a bad size and a bad time limit the size is reported.
std::variant<ExamSetup, SetupRefusal> read_exam_setup(const StudySetupInput& input,
                                                      const ExamSetupFields& fields) {
  ExamSetup setup;
  if (auto refusal = read_size_and_direction(input, fields.size_mode, fields.direction, fields.size_value,
                                             "Enter a whole number greater than zero.", setup)) {
    return *refusal;
  }
  // The time limit text is read only for a timed exam; whatever it holds otherwise cannot cause a
  // refusal, and the setup keeps its default limit.
  if (fields.timed) {
    const auto minutes = parse_setup_number(fields.time_limit);
    if (!minutes || *minutes == 0) {
      return SetupRefusal{
          SetupField::TimeLimit,
          translated_text(input.language, "Enter a whole number of minutes greater than zero.")};
    }
    setup.time_limit_minutes = *minutes;
  }
  setup.exact = fields.exact;
  return setup;
}

// The size value is the one field that can be refused here; positions always map to some mode and
// direction.
std::variant<QuizSetup, SetupRefusal> read_quiz_setup(const StudySetupInput& input,
                                                      const QuizSetupFields& fields) {
  QuizSetup setup;
  if (auto refusal = read_size_and_direction(input, fields.size_mode, fields.direction, fields.size_value,
                                             "Enter a positive number of quiz questions.", setup)) {
    return *refusal;
  }
  return setup;
}

}  // namespace brelin
