// The input rules that several dialogs share: the check of a card's two texts and the Enter key.
// wx-free and pure; any thread may call these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/language.h"

namespace brelin {

// The two text fields of a card dialog.
enum class CardField { Prompt, Response };

// Why a card cannot be built from two texts: the status text to show and the field to focus.
struct CardTextProblem {
  CardField field = CardField::Prompt;
  std::string status{};

  friend bool operator==(const CardTextProblem&, const CardTextProblem&) = default;
};

// None when a card can be built from the texts as typed and the deck file can hold it; otherwise "Prompt
// required." for a blank prompt (checked first), "Response required." for a blank response, or, prompt
// first, a text naming a line the deck file reserves ("---", "===", ...), translated, with that field.
std::optional<CardTextProblem> check_card_texts(Language language, std::string_view prompt,
                                                std::string_view response);

// Whether another card of the open deck already has `prompt`; the dialog's caller answers from the deck
// (taking the application state for the one call). Empty: no prompt is taken.
using PromptInUse = std::function<bool(std::string_view prompt)>;

// check_card_texts, then "A card with this prompt already exists." for the prompt when `in_use` says so,
// so the dialog refuses it while the typed text is still there.
std::optional<CardTextProblem> check_card_texts_for_deck(Language language, std::string_view prompt,
                                                         std::string_view response, const PromptInUse& in_use);

// A key-down event as the dialogs see it: the Unicode character (0 when none), the key code and the
// modifiers.
struct KeyPress {
  int unicode = 0;
  int key_code = 0;
  bool ctrl = false;
  bool shift = false;
};

inline constexpr int kKeyTab = 9;
// wx's WXK_RETURN and WXK_NUMPAD_ENTER, spelled out so that these rules stay wx-free.
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyNumpadEnter = 370;

// Enter in any form: the character LF or CR, or the key codes 10, Return or keypad Enter. (372 is the
// keypad's F2 in wx, not an Enter.)
bool is_enter_key(const KeyPress& key);

}  // namespace brelin
