/*
 * Decides what the batch dialog does, without touching a window. The two key functions turn a key
 * press into an action, and CardBatch::add checks the texts, stores the card through the caller's
 * callback and describes the outcome as a step for the dialog to carry out.
 */
#include "dialogs/card_batch.h"

#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

bool is_tab(const KeyPress& key) { return key.key_code == kKeyTab; }

bool is_ctrl_enter(const KeyPress& key) { return key.ctrl && is_enter_key(key); }

}  // namespace

CardBatchTexts card_batch_texts(Language language) {
  // The values are matched to the fields of CardBatchTexts by position. All are strings, so a
  // swapped pair would still compile.
  return {translate_message(language, "Add Card Batch"), translate_message(language, "Ready to add cards."),
          translate_message(language, "Prompt"),         translate_message(language, "Response"),
          translate_message(language, "&Add"),           translate_message(language, "Close")};
}

CardBatchStep CardBatch::add(std::string_view prompt, std::string_view response) {
  const Language language = input_.language;
  if (auto problem = check_card_texts_for_deck(language, prompt, response, input_.prompt_in_use)) {
    return {std::move(problem->status), std::nullopt, "", false, problem->field};
  }
  // The dereference relies on the check above having turned away any texts that make no card.
  auto card = new_datum(prompt, response);
  auto added = input_.add_card(std::move(*card));
  if (!added) {
    return {std::nullopt, std::move(added).error(), translate_message(language, "Could not add card"), false,
            CardField::Prompt};
  }
  // Never set back, so a failed add after a successful one still leaves the outcome at true.
  card_added_ = true;
  return {message_card_added_cards_in_deck(language, *added), std::nullopt, "", true, CardField::Prompt};
}

BatchKeyAction batch_prompt_key_action(const KeyPress& key) {
  return is_ctrl_enter(key) ? BatchKeyAction::Add : BatchKeyAction::Skip;
}

BatchKeyAction batch_response_key_action(const KeyPress& key, std::string_view prompt,
                                         std::string_view response) {
  if (is_ctrl_enter(key)) return BatchKeyAction::Add;
  if (is_tab(key) && !key.ctrl && !key.shift) {
    // The card built here serves only as a test and is dropped; CardBatch::add builds its own.
    // With a blank response, Tab leads back to the prompt.
    return new_datum(prompt, response) ? BatchKeyAction::Add : BatchKeyAction::FocusPrompt;
  }
  if (is_tab(key) && key.shift && !key.ctrl) return BatchKeyAction::FocusPrompt;
  // Ctrl+Tab also ends up here, with or without Shift.
  return BatchKeyAction::Skip;
}

}  // namespace brelin
