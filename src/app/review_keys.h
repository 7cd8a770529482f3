// The main window's key map: what a key pressed during a study session means in the session's phase (digits
// give the confidence guess and then the grade, the space bar reveals the response, and Ctrl+F, Ctrl+D and
// Ctrl+P flag, defer and play the current card); between passes F5 refreshes the ready screen, and the card
// list's own keys act on the selected card.
//
// Pure except current_review_phase, which reads the state; the GUI thread calls them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/app_state.h"
#include "app/menu_commands.h"

namespace brelin {

// The session's phase as the keys see it. The values 0 to 4 all mean that the response is shown, the value
// being the confidence guess given (0 when revealed without one); ResponseShown names the first of them.
enum class ReviewPhase : std::uint8_t {
  ResponseShown = 0,
  NoSession = 5,
  WaitingForGuess = 6,
};

// The phase of the state's session: NoSession, WaitingForGuess, or the pending guess once the response is
// shown.
ReviewPhase current_review_phase(const AppState& state);

// Whether the phase is one of the response-shown values 0 to 4.
bool is_response_shown(ReviewPhase phase);

struct ReviewAction {
  enum class Kind : std::uint8_t {
    ToggleCardFlag = 0,
    DeferSessionCard = 1,
    PlayCardAudio = 2,
    EditCurrentCard = 3,
    RevealResponse = 4,
    EndSession = 5,
    AnswerDigit = 6,  // digit `digit` + 1: the guess while waiting for one, else the grade
    NoAction = 7,     // the key goes on to the focused control
    RefreshReadyScreen = 8,
    RunCommand = 9,  // the card list's keys: `command`, on the selected card
  };
  Kind kind = Kind::NoAction;
  std::uint8_t digit = 0;                               // 0 to 3, for AnswerDigit only
  MenuCommandKind command = MenuCommandKind::OpenDeck;  // RunCommand only

  friend bool operator==(const ReviewAction&, const ReviewAction&) = default;
};

// Ctrl with the lower-case ASCII `letter`: the character in either case (a Unicode scalar value only), or the
// key code of the upper-case letter or of the control character it produces.
bool is_ctrl_letter(std::optional<std::uint32_t> character, std::optional<std::uint32_t> key_code, bool ctrl,
                    char letter);

// The action of one key-down event: `is_button` when it comes from a button of the main frame, the phase,
// the event's Unicode character and key code (each absent when the event reports 0) and whether Ctrl is
// held; Shift and Alt play no part. A character counts only when it is a Unicode scalar value; letters
// match in either case; within a rule the character and the key code are alternatives.
ReviewAction map_review_key(bool is_button, ReviewPhase phase, std::optional<std::uint32_t> character,
                            std::optional<std::uint32_t> key_code, bool ctrl);

// A key of the card list and the command it runs on the selected card: Ctrl with `ctrl_letter`, or the key
// code `key_code` without Ctrl.
struct CardListKey {
  char ctrl_letter = 0;
  std::uint32_t key_code = 0;
  MenuCommandKind command;
};

// Delete (127) removes the selected card; Ctrl+S, Ctrl+F, Ctrl+D, Ctrl+P and Ctrl+R suspend, flag, defer,
// play and reverse it.
std::span<const CardListKey> card_list_keys();

// Where a key-down event of the main window comes from.
enum class KeySource : std::uint8_t { Window, Button, CardList };

// The action of a key-down event anywhere in the main window, in this order: F5 (key code 344, or 116 as
// some keyboards report it) between passes refreshes the ready screen; then the review keys
// (map_review_key); then, from the card list only, the keys of card_list_keys. Anything else is NoAction.
ReviewAction map_frame_key(KeySource source, ReviewPhase phase, std::optional<std::uint32_t> character,
                           std::optional<std::uint32_t> key_code, bool ctrl);

}  // namespace brelin
