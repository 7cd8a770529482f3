// The review key map: what a key pressed during a study session means in the session's phase. Digits give
// the confidence guess and then the grade, the space bar reveals the response, and Ctrl+F, Ctrl+D and
// Ctrl+P flag, defer and play the current card.
//
// Pure except current_review_phase, which reads the state; the GUI thread calls them.
#pragma once

#include <cstdint>
#include <optional>

#include "app/app_state.h"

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
  };
  Kind kind = Kind::NoAction;
  std::uint8_t digit = 0;  // 0 to 3, for AnswerDigit only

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

}  // namespace brelin
