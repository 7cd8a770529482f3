// The review key map: every key of interest in every phase.
#include "app/review_keys.h"

#include <gtest/gtest.h>

#include "app/session_fixtures.h"

namespace brelin::test {
namespace {

using Kind = ReviewAction::Kind;
using K = MenuCommandKind;

// The second member is the answer digit and stays 0 for an action that carries none. The command
// member is left out, so it keeps its default.
constexpr ReviewAction kNone{Kind::NoAction, 0};
constexpr ReviewAction kFlag{Kind::ToggleCardFlag, 0};
// Expected only while a guess is awaited: the Ctrl+D rows give no action once the response is
// shown.
constexpr ReviewAction kDefer{Kind::DeferSessionCard, 0};
constexpr ReviewAction kPlay{Kind::PlayCardAudio, 0};
// The reverse of deferral: e, with or without Ctrl, does nothing until the response is shown.
constexpr ReviewAction kEdit{Kind::EditCurrentCard, 0};
constexpr ReviewAction kReveal{Kind::RevealResponse, 0};
constexpr ReviewAction kEnd{Kind::EndSession, 0};
// Digits count from zero, so key 1 expects digit(0) and key 4 expects digit(3). Key 0 ends the
// session and has no digit.
constexpr ReviewAction digit(std::uint8_t n) { return {Kind::AnswerDigit, n}; }
constexpr ReviewAction act(Kind kind) { return {kind, 0}; }
// Only the command tells these actions apart, as the kind is RunCommand for each and the digit
// stays 0.
constexpr ReviewAction run(MenuCommandKind command) { return {Kind::RunCommand, 0, command}; }

// One reported key press with the action expected in each phase of a session. There is no column
// for NoSession, because the test expects no action there from every row.
struct KeyRow {
  const char* name;
  // A focused button changes the space rows, which then expect no action; 4 and Ctrl+P still work
  // there.
  bool is_button;
  // Either this or the key code can be enough. Where the character names no review key, the key
  // code decides: character 7 with key code 51, the code of 3, expects digit(2). The same goes for
  // values that are no Unicode character, such as 0xD800.
  std::optional<std::uint32_t> character;
  std::optional<std::uint32_t> key_code;
  bool ctrl;
  ReviewAction waiting;        // WaitingForGuess
  ReviewAction shown;          // ResponseShown after guess 0
  // The highest guess, checked apart from guess 0 because the phase value itself differs with the
  // guess.
  ReviewAction shown_guess_4;  // ResponseShown after guess 4
};

constexpr std::optional<std::uint32_t> kAbsent = std::nullopt;

// Characters as wx reports them: with Ctrl a letter arrives as its control character.
const KeyRow kKeys[] = {
    {"Ctrl+F", false, 6, 70, true, kFlag, kFlag, kFlag},
    {"Ctrl+f character only", false, 'f', kAbsent, true, kFlag, kFlag, kFlag},
    {"Ctrl+F character only", false, 'F', kAbsent, true, kFlag, kFlag, kFlag},
    {"Ctrl with key code 6 only", false, kAbsent, 6, true, kFlag, kFlag, kFlag},
    {"f without Ctrl", false, 'f', 70, false, kNone, kNone, kNone},
    {"Ctrl+D", false, 4, 68, true, kDefer, kNone, kNone},
    {"Ctrl+d character only", false, 'd', kAbsent, true, kDefer, kNone, kNone},
    {"d without Ctrl", false, 'd', 68, false, kNone, kNone, kNone},
    {"Ctrl+P", false, 16, 80, true, kPlay, kPlay, kPlay},
    {"Ctrl+P on a button", true, 16, 80, true, kPlay, kPlay, kPlay},
    {"p without Ctrl", false, 'p', 80, false, kNone, kNone, kNone},
    {"e", false, 'e', 69, false, kNone, kEdit, kEdit},
    {"E", false, 'E', 69, false, kNone, kEdit, kEdit},
    {"Ctrl+E", false, 5, 69, true, kNone, kEdit, kEdit},
    {"space", false, ' ', 32, false, kReveal, kNone, kNone},
    {"space key code only", false, kAbsent, 32, false, kReveal, kNone, kNone},
    {"space on a button", true, ' ', 32, false, kNone, kNone, kNone},
    {"0", false, '0', 48, false, kEnd, kEnd, kEnd},
    {"1", false, '1', 49, false, digit(0), digit(0), digit(0)},
    {"2", false, '2', 50, false, digit(1), digit(1), digit(1)},
    {"3", false, '3', 51, false, digit(2), digit(2), digit(2)},
    {"4 on a button", true, '4', 52, false, digit(3), digit(3), digit(3)},
    {"Ctrl+1", false, '1', 49, true, digit(0), digit(0), digit(0)},
    {"5", false, '5', 53, false, kNone, kNone, kNone},
    {"9", false, '9', 57, false, kNone, kNone, kNone},
    {"key code 49 only", false, kAbsent, 49, false, digit(0), digit(0), digit(0)},
    {"surrogate character, key code 50", false, 0xD800, 50, false, digit(1), digit(1), digit(1)},
    {"character past U+10FFFF, key code 48", false, 0x110000, 48, false, kEnd, kEnd, kEnd},
    {"character 7 with key code 51", false, '7', 51, false, digit(2), digit(2), digit(2)},
    {"x", false, 'x', 88, false, kNone, kNone, kNone},
    {"nothing reported", false, kAbsent, kAbsent, true, kNone, kNone, kNone},
};

TEST(MapReviewKey, EveryKeyInEveryPhase) {
  for (const KeyRow& key : kKeys) {
    // Holds the row's key fixed, so that the four checks differ in the phase alone.
    const auto map = [&](ReviewPhase phase) {
      return map_review_key(key.is_button, phase, key.character, key.key_code, key.ctrl);
    };
    EXPECT_EQ(map(ReviewPhase::NoSession), kNone) << key.name;
    EXPECT_EQ(map(ReviewPhase::WaitingForGuess), key.waiting) << key.name;
    EXPECT_EQ(map(ReviewPhase::ResponseShown), key.shown) << key.name;
    // Once the response is shown, the number of the phase is the guess, so the phase after guess 4
    // is made by a cast.
    EXPECT_EQ(map(static_cast<ReviewPhase>(4)), key.shown_guess_4) << key.name;
  }
}

// The frame's map: F5 between passes, the review keys, then the card list's own keys.
TEST(MapFrameKey, F5ThenTheReviewKeysThenTheCardListKeys) {
  constexpr auto kWindow = KeySource::Window;
  constexpr auto kList = KeySource::CardList;
  constexpr auto kNoSession = ReviewPhase::NoSession;
  constexpr auto kWaiting = ReviewPhase::WaitingForGuess;
  const struct {
    const char* name;
    // Delete and Ctrl+S run their commands only from the card list; the same keys from the window
    // expect no action.
    KeySource source;
    // In a pass the review keys are tried first: Ctrl+F in the list gives the review action
    // ToggleCardFlag, not the list's command. Ctrl+S is no review key, so it still reaches the
    // list. F5 acts only without a session.
    ReviewPhase phase;
    std::optional<std::uint32_t> character;
    // Both 344 and 116 are expected to refresh the ready screen.
    std::optional<std::uint32_t> key_code;
    bool ctrl;
    ReviewAction expected;
  } cases[] = {
      {"F5", kWindow, kNoSession, kAbsent, 344, false, act(Kind::RefreshReadyScreen)},
      {"F5 with Ctrl on a button", KeySource::Button, kNoSession, kAbsent, 344, true,
       act(Kind::RefreshReadyScreen)},
      {"key code 116", kList, kNoSession, kAbsent, 116, false, act(Kind::RefreshReadyScreen)},
      {"F5 during a pass", kWindow, kWaiting, kAbsent, 344, false, act(Kind::NoAction)},
      {"Delete in the list", kList, kNoSession, kAbsent, 127, false, run(K::RemoveCard)},
      {"Delete elsewhere", kWindow, kNoSession, kAbsent, 127, false, act(Kind::NoAction)},
      {"Ctrl+S", kList, kNoSession, 19, 83, true, run(K::ToggleCardSuspension)},
      {"Ctrl+F", kList, kNoSession, 6, 70, true, run(K::ToggleCardFlag)},
      {"Ctrl+d character", kList, kNoSession, 'd', kAbsent, true, run(K::ToggleCardDeferral)},
      {"Ctrl+P", kList, kNoSession, 16, 80, true, run(K::PlaySelectedCardAudio)},
      {"Ctrl+R", kList, kNoSession, 18, 82, true, run(K::ToggleCardReversal)},
      {"r without Ctrl", kList, kNoSession, 'r', 82, false, act(Kind::NoAction)},
      {"Ctrl+S elsewhere", kWindow, kNoSession, 19, 83, true, act(Kind::NoAction)},
      {"Ctrl+F in the list during a pass", kList, kWaiting, 6, 70, true, act(Kind::ToggleCardFlag)},
      {"Ctrl+S in the list during a pass", kList, kWaiting, 19, 83, true, run(K::ToggleCardSuspension)},
      {"2 in a pass", kWindow, kWaiting, '2', 50, false, digit(1)},
  };
  for (const auto& key : cases) {
    EXPECT_EQ(map_frame_key(key.source, key.phase, key.character, key.key_code, key.ctrl), key.expected)
        << key.name;
  }
}

// Adds nothing to the session fixture; it gives these tests a suite name of their own.
class ReviewPhaseTest : public SessionTest {};

TEST_F(ReviewPhaseTest, ThePhaseFollowsTheSessionAndItsPendingGuess) {
  AppState& deck = open_cards(1);
  EXPECT_EQ(current_review_phase(deck), ReviewPhase::NoSession);
  // The new session has no guess yet, which is what makes the phase WaitingForGuess.
  deck.session = session_on_items(deck, {0}, SessionKind::SessionScheduled, 0);
  EXPECT_EQ(current_review_phase(deck), ReviewPhase::WaitingForGuess);
  // Guess 0 is a real guess and must count as a shown response, so a test of the guess for zero
  // would be wrong here.
  for (std::uint8_t guess = 0; guess <= 4; ++guess) {
    deck.session->guess = guess;
    // This equality is what the cast to phase 4 in the key table test relies on.
    EXPECT_EQ(static_cast<std::uint8_t>(current_review_phase(deck)), guess);
    EXPECT_TRUE(is_response_shown(current_review_phase(deck)));
  }
  // Neither of these phases may share a number with a guess from 0 to 4, or a shown response could
  // not be told from them.
  EXPECT_FALSE(is_response_shown(ReviewPhase::NoSession));
  EXPECT_FALSE(is_response_shown(ReviewPhase::WaitingForGuess));
}

}  // namespace
}  // namespace brelin::test
