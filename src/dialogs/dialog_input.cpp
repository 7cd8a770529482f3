/*
 * Checks the two texts of a card before a dialog accepts them, and recognises the Enter key in its
 * several forms. The checks run from the texts alone to the deck: blank text, reserved lines, then
 * a prompt already in use. The first failure wins and comes back with the field to focus, so a
 * user sees one problem at a time.
 */
#include "dialogs/dialog_input.h"

#include "engine/deck_format.h"
#include "settings/translations.h"

namespace brelin {
namespace {

constexpr std::string_view kReservedPromptLine =
    "The prompt holds the line \"{line}\", which the deck file keeps for itself. Change that line.";
constexpr std::string_view kReservedResponseLine =
    "The response holds the line \"{line}\", which the deck file keeps for itself. Change that line.";

}  // namespace

std::optional<CardTextProblem> check_card_texts(Language language, std::string_view prompt,
                                                std::string_view response) {
  // A trial build: the card itself is dropped and only its error matters. An error other than
  // EmptyPrompt is reported against the response.
  const auto card = new_datum(prompt, response);
  if (!card) {
    if (card.error() == DatumError::EmptyPrompt) {
      return CardTextProblem{CardField::Prompt, translate_message(language, "Prompt required.")};
    }
    return CardTextProblem{CardField::Response, translate_message(language, "Response required.")};
  }
  // Refused here, while the typed text is still in the dialog: the deck file could not be written later.
  if (const auto line = first_reserved_line(prompt)) {
    return CardTextProblem{
        CardField::Prompt,
        translate_message(language, kReservedPromptLine, {MessageArgument{"line", std::string(*line)}})};
  }
  if (const auto line = first_reserved_line(response)) {
    return CardTextProblem{
        CardField::Response,
        translate_message(language, kReservedResponseLine, {MessageArgument{"line", std::string(*line)}})};
  }
  return std::nullopt;
}

std::optional<CardTextProblem> check_card_texts_for_deck(Language language, std::string_view prompt,
                                                         std::string_view response, const PromptInUse& in_use) {
  if (auto problem = check_card_texts(language, prompt, response)) return problem;
  // An empty std::function tests false; calling it would throw, so the test comes first.
  if (in_use && in_use(prompt)) {
    return CardTextProblem{CardField::Prompt,
                           translate_message(language, "A card with this prompt already exists.")};
  }
  return std::nullopt;
}

bool is_enter_key(const KeyPress& key) {
  // Either half is enough: a keypad Enter that arrives with unicode 0 and key code 370 still
  // counts.
  const bool enter_character = key.unicode == 10 || key.unicode == 13;
  const bool enter_code = key.key_code == 10 || key.key_code == kKeyReturn || key.key_code == kKeyNumpadEnter;
  return enter_character || enter_code;
}

}  // namespace brelin
