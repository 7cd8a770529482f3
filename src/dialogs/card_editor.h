// The card editor as plain values: what it is given, what it shows and what it returns.
//
// The editor asks for a new card's texts, or for new texts of an existing card; storing the card is the
// caller's business. The wx dialog (dialogs/card_editor_dialog.h) and the scripted UiPort of the tests both
// follow these functions. wx-free and pure; any thread may call them.
#pragma once

#include <optional>
#include <string>

#include "dialogs/dialog_input.h"
#include "engine/deck_format.h"
#include "settings/language.h"

namespace brelin {

struct CardEditorInput {
  Language language = Language::English;
  // The card to edit (only its prompt and response are shown); none for a new card.
  std::optional<Datum> card{};
  // Save refuses a prompt that this says another card has (the edited card not counted).
  PromptInUse prompt_in_use{};
};

// The texts exactly as typed (not trimmed, never blank) and, for a new card, the non-reversible check box.
// An edited card's result always has `non_reversible` false: the caller keeps the card's own mark and id.
struct CardEditorResult {
  std::string prompt{};
  std::string response{};
  bool non_reversible = false;

  friend bool operator==(const CardEditorResult&, const CardEditorResult&) = default;
};

// Every fixed text of the editor, translated.
struct CardEditorTexts {
  std::string title{};             // "Card Editor"
  std::string status{};            // "Edit card." with a card, else "New card."
  std::string prompt_heading{};    // "Prompt"
  std::string response_heading{};  // "Response"
  std::string non_reversible{};    // "Mark as non-reversible": the check box's label and window name
  std::string cancel{};            // "Cancel"
  std::string save{};              // "&Save"
};

CardEditorTexts card_editor_texts(const CardEditorInput& input);

// What the editor returns when it closes with Save: none when the texts do not make a card; the check box
// counts only for a new card.
std::optional<CardEditorResult> card_editor_result(const CardEditorInput& input, std::string prompt,
                                                   std::string response, bool non_reversible_checked);

}  // namespace brelin
