#include "dialogs/dialog_input.h"

#include "engine/deck_format.h"
#include "settings/translations.h"

namespace brelin {

std::optional<CardTextProblem> check_card_texts(Language language, std::string_view prompt,
                                                std::string_view response) {
  const auto card = new_datum(prompt, response);
  if (card) return std::nullopt;
  if (card.error() == DatumError::EmptyPrompt) {
    return CardTextProblem{CardField::Prompt, translate_message(language, "Prompt required.")};
  }
  return CardTextProblem{CardField::Response, translate_message(language, "Response required.")};
}

bool is_enter_key(const KeyPress& key) {
  const bool enter_character = key.unicode == 10 || key.unicode == 13;
  const bool enter_code = key.key_code == 10 || key.key_code == kKeyReturn || key.key_code == kKeyNumpadEnter;
  return enter_character || enter_code;
}

}  // namespace brelin
