// The card batch as plain values: cards typed one after another, each added to the deck as it is confirmed.
//
// The dialog (dialogs/card_batch_dialog.h) owns a CardBatch for one modal run and turns each Add into the
// CardBatchStep it is told; the scripted UiPort of the tests drives the same CardBatch. The deck itself is
// reached only through the caller's AddCardToDeck. wx-free; GUI thread only (the callback borrows the
// application state).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "dialogs/dialog_input.h"
#include "engine/deck_format.h"
#include "settings/language.h"

namespace brelin {

// Adds one new card (no id, texts as typed) to the open deck: the deck's whole card count after the add, or
// the operation's error text. The caller's function takes the application state exclusively for the one
// call and releases it before returning; it never opens a window.
using AddCardToDeck = std::function<Result<std::uint64_t, std::string>(Datum card)>;

struct CardBatchInput {
  Language language = Language::English;
  AddCardToDeck add_card{};
  // Add refuses a prompt that this says a card of the deck has.
  PromptInUse prompt_in_use{};
};

struct CardBatchOutcome {
  // At least one card was added while the dialog was open.
  bool card_added = false;

  friend bool operator==(const CardBatchOutcome&, const CardBatchOutcome&) = default;
};

// Every fixed text of the dialog, translated.
struct CardBatchTexts {
  std::string title{};             // "Add Card Batch"
  std::string status{};            // "Ready to add cards."
  std::string prompt_heading{};    // "Prompt"
  std::string response_heading{};  // "Response"
  std::string add{};               // "&Add"
  std::string close{};             // "Close"
};

CardBatchTexts card_batch_texts(Language language);

// What the dialog does after one Add.
struct CardBatchStep {
  std::optional<std::string> status{};  // the new status line; none keeps the old one
  // An error box "Could not add card" (its title in `error_title`) with this text, over the dialog.
  std::optional<std::string> error_text{};
  std::string error_title{};
  bool clear_fields = false;
  CardField focus = CardField::Prompt;
};

// One modal run of the batch dialog.
class CardBatch {
 public:
  explicit CardBatch(CardBatchInput input) : input_(std::move(input)) {}

  // Checks the two texts ("Prompt required." / "Response required.", a reserved line, "A card with this
  // prompt already exists.": the status, the fields kept); otherwise adds the
  // card through the caller: success gives "Card added. {total_cards} cards in deck.", clears both fields
  // and marks the batch changed; failure gives the error box and keeps the fields and status. The focus goes
  // to the blank field, else to the prompt.
  CardBatchStep add(std::string_view prompt, std::string_view response);

  CardBatchOutcome outcome() const { return {card_added_}; }
  Language language() const { return input_.language; }

 private:
  CardBatchInput input_;
  bool card_added_ = false;
};

// What a key-down in one of the two fields does.
enum class BatchKeyAction {
  Skip,         // the text control handles the key as usual
  Add,          // run CardBatch::add; the key is consumed
  FocusPrompt,  // move the focus back to the prompt field; the key is consumed
};

// Prompt field: Ctrl+Enter adds; everything else is the control's (Enter alone starts a new line, Tab moves
// on).
BatchKeyAction batch_prompt_key_action(const KeyPress& key);

// Response field, in this order: Ctrl+Enter adds; Tab without Ctrl and Shift adds when both fields hold
// more than blanks, else goes back to the prompt; Shift+Tab without Ctrl goes back to the prompt; every other
// key is the control's.
BatchKeyAction batch_response_key_action(const KeyPress& key, std::string_view prompt,
                                         std::string_view response);

}  // namespace brelin
