/*
 * Supplies the card editor's translated texts and turns what was typed into a result, or into none
 * when the texts fail the check.
 */
#include "dialogs/card_editor.h"

#include <utility>

#include "dialogs/dialog_input.h"
#include "settings/translations.h"

namespace brelin {

CardEditorTexts card_editor_texts(const CardEditorInput& input) {
  const Language language = input.language;
  return {translate_message(language, "Card Editor"),
          translate_message(language, input.card ? "Edit card." : "New card."),
          translate_message(language, "Prompt"),
          translate_message(language, "Response"),
          translate_message(language, "Mark as non-reversible"),
          translate_message(language, "Cancel"),
          translate_message(language, "&Save")};
}

std::optional<CardEditorResult> card_editor_result(const CardEditorInput& input, std::string prompt,
                                                   std::string response, bool non_reversible_checked) {
  // Only the texts themselves are checked here; whether the prompt is already in use is not asked
  // again.
  if (check_card_texts(input.language, prompt, response)) return std::nullopt;
  // For an edited card the flag is false even if the box was somehow checked.
  return CardEditorResult{std::move(prompt), std::move(response), !input.card && non_reversible_checked};
}

}  // namespace brelin
