/*
 * Turns a key-down event into a ReviewAction through ordered rules in which the first match wins.
 * map_frame_key tries F5, then hands the event to map_review_key, and lets the card list's table
 * see only what that left as NoAction. Letters, digits and the space bar are matched through
 * PressedKey, so either the character or the key code can satisfy a rule, while F5 and Delete go
 * by key code alone. No state is changed here: the result only names the action.
 */
#include "app/review_keys.h"

#include <initializer_list>

namespace brelin {
namespace {

using Kind = ReviewAction::Kind;

// The pressed key as the rules read it: a character only when it is a Unicode scalar value.
struct PressedKey {
  std::optional<std::uint32_t> character;
  std::optional<std::uint32_t> key_code;

  // The character is `lower` in either ASCII case, or the key code is one of `codes`.
  bool is(char lower, std::initializer_list<std::uint32_t> codes) const {
    // The upper case is computed by ASCII offset, so `lower` must be 'a' to 'z': for 'f', 102 - 97
    // + 65 gives 70, 'F'.
    if (character && (*character == static_cast<std::uint32_t>(lower) ||
                      *character == static_cast<std::uint32_t>(lower - 'a' + 'A'))) {
      return true;
    }
    return is_key_code(codes);
  }

  bool is_key_code(std::initializer_list<std::uint32_t> codes) const {
    if (!key_code) return false;
    for (const std::uint32_t code : codes) {
      if (*key_code == code) return true;
    }
    return false;
  }
};

bool is_unicode_scalar_value(std::uint32_t value) {
  return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Dropping an invalid character, such as the surrogate 0xD800, leaves the key code in place, so
// the key can still match by its code.
PressedKey pressed_key(std::optional<std::uint32_t> character, std::optional<std::uint32_t> key_code) {
  PressedKey key{std::nullopt, key_code};
  if (character && is_unicode_scalar_value(*character)) key.character = *character;
  return key;
}

ReviewAction action(Kind kind) { return ReviewAction{kind, 0}; }

// Digit 0 ends the session; 1 to 4 answer with n 0 to 3.
ReviewAction digit_action(std::uint32_t digit) {
  if (digit == 0) return action(Kind::EndSession);
  return ReviewAction{Kind::AnswerDigit, static_cast<std::uint8_t>(digit - 1)};
}

// The character is tried first, then the key code: code 51 gives 3, which digit_action turns into
// n 2. 5 to 9 are no digits here.
std::optional<std::uint32_t> digit_of(const PressedKey& key) {
  if (key.character && *key.character >= '0' && *key.character <= '4') return *key.character - '0';
  if (key.key_code && *key.key_code >= 48 && *key.key_code <= 52) return *key.key_code - 48;
  return std::nullopt;
}

using K = MenuCommandKind;

constexpr std::uint32_t kDeleteKey = 127;

// A zero `ctrl_letter` marks a row matched by key code; in the other rows `key_code` is not read.
constexpr CardListKey kCardListKeys[] = {
    {0, kDeleteKey, K::RemoveCard},  {'s', 0, K::ToggleCardSuspension},  {'f', 0, K::ToggleCardFlag},
    {'d', 0, K::ToggleCardDeferral}, {'p', 0, K::PlaySelectedCardAudio}, {'r', 0, K::ToggleCardReversal},
};

bool is_card_list_key(const CardListKey& key, std::optional<std::uint32_t> character,
                      std::optional<std::uint32_t> key_code, bool ctrl) {
  // An absent key code compares unequal to every value, so it never matches.
  if (key.ctrl_letter == 0) return key_code == key.key_code;
  return is_ctrl_letter(character, key_code, ctrl, key.ctrl_letter);
}

ReviewAction card_list_action(std::optional<std::uint32_t> character, std::optional<std::uint32_t> key_code,
                              bool ctrl) {
  for (const CardListKey& key : kCardListKeys) {
    if (is_card_list_key(key, character, key_code, ctrl))
      return ReviewAction{Kind::RunCommand, 0, key.command};
  }
  return action(Kind::NoAction);
}

}  // namespace

ReviewPhase current_review_phase(const AppState& state) {
  if (!state.session) return ReviewPhase::NoSession;
  if (state.session->guess == kNoGuessYet) return ReviewPhase::WaitingForGuess;
  // A guess of 3 becomes the phase value 3, which has no enumerator of its own. Guesses must stay
  // within 0 to 4, since 5 and 6 would read as the other phases.
  return static_cast<ReviewPhase>(state.session->guess);
}

std::span<const CardListKey> card_list_keys() { return kCardListKeys; }

bool is_response_shown(ReviewPhase phase) { return static_cast<std::uint8_t>(phase) <= 4; }

ReviewAction map_review_key(bool is_button, ReviewPhase phase, std::optional<std::uint32_t> character,
                            std::optional<std::uint32_t> key_code, bool ctrl) {
  if (phase == ReviewPhase::NoSession) return action(Kind::NoAction);
  const PressedKey key = pressed_key(character, key_code);
  const bool waiting = phase == ReviewPhase::WaitingForGuess;
  // Key codes 6, 4 and 16 are the control characters that Ctrl+F, Ctrl+D and Ctrl+P produce.
  if (ctrl && key.is('f', {70, 6})) return action(Kind::ToggleCardFlag);
  // Once the response is shown this rule fails and Ctrl+D ends as NoAction, so from the card list
  // it goes on to toggle the selected card's deferral.
  if (ctrl && key.is('d', {68, 4}) && waiting) return action(Kind::DeferSessionCard);
  if (ctrl && key.is('p', {80, 16})) return action(Kind::PlayCardAudio);
  if (key.is('e', {69}) && is_response_shown(phase)) return action(Kind::EditCurrentCard);
  if ((key.character == 32u || key.is_key_code({32})) && waiting) {
    // On a button the space bar yields NoAction, so the key reaches the button itself instead of
    // revealing the response.
    return action(is_button ? Kind::NoAction : Kind::RevealResponse);
  }
  if (const auto digit = digit_of(key)) return digit_action(*digit);
  return action(Kind::NoAction);
}

bool is_ctrl_letter(std::optional<std::uint32_t> character, std::optional<std::uint32_t> key_code, bool ctrl,
                    char letter) {
  if (!ctrl) return false;
  const auto upper = static_cast<std::uint32_t>(letter - 'a' + 'A');
  // For 's', upper is 83 and control is 83 - 65 + 1 = 19, so key codes 19 and 83 both match.
  const std::uint32_t control = upper - 'A' + 1;
  return pressed_key(character, key_code).is(letter, {control, upper});
}

ReviewAction map_frame_key(KeySource source, ReviewPhase phase, std::optional<std::uint32_t> character,
                           std::optional<std::uint32_t> key_code, bool ctrl) {
  constexpr std::uint32_t kF5 = 344;
  constexpr std::uint32_t kOtherF5 = 116;
  if (phase == ReviewPhase::NoSession && (key_code == kF5 || key_code == kOtherF5)) {
    return action(Kind::RefreshReadyScreen);
  }
  const ReviewAction review = map_review_key(source == KeySource::Button, phase, character, key_code, ctrl);
  // During a session Ctrl+F and Ctrl+P therefore act on the current card even from the card list,
  // whereas Ctrl+S, Ctrl+R and Delete still reach the list's table.
  if (review.kind != Kind::NoAction || source != KeySource::CardList) return review;
  return card_list_action(character, key_code, ctrl);
}

}  // namespace brelin
