/*
 * Checks how the app state picks, starts and stops card audio, using real small audio files but a
 * recording output in place of a sound device. The fixture writes a two-card deck in which only
 * card 1 has audio, then opens it under a given policy and cue setting. Each test drives
 * selection, session or revealed side and reads back the requests of the active playback. Calls
 * that can fail return a status text, so nullopt means that nothing went wrong.
 */
#include "app/review_audio.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "app/selection.h"
#include "app/study_session.h"
#include "audio/audio_test_support.h"

namespace brelin::test {
namespace {

class ReviewAudioStateTest : public AppStateTest {
 protected:
  // Audio is found by name in a folder called after the deck: card id, side, then extension. Card
  // 1 gets one file for each side in different formats, and card 2 gets none.
  ReviewAudioStateTest() {
    write_deck("First\n---\nPrimero\n=1=\nSecond\n---\nSegundo\n=2=\n");
    std::filesystem::create_directories(dir_ / "decks" / "deck");
    std::filesystem::create_directories(dir_ / "run");
    write_file_bytes(dir_ / "decks" / "deck" / "1.prompt.opus", opus_tone_bytes(2.0, 48000, 1));
    write_file_bytes(dir_ / "decks" / "deck" / "1.response.wav", wav_tone_bytes(2.0, 16000, 1));
  }
  // Playback uses the output and environment below through pointers, so it is stopped and waited
  // for before any member is destroyed. The state is empty if a test never opened a deck.
  ~ReviewAudioStateTest() override {
    if (state_) stop_and_wait(state_->review_audio);
  }

  // Calling this again destroys the earlier AppState, so a test goes on with the reference from
  // its latest call. The player is replaced after opening, so that sound goes to the recording
  // output.
  AppState& open_with(ReviewAudioPolicy policy, bool cues = false) {
    SettingsSection options;
    options.review_audio_policy = policy;
    options.review_audio_cues = cues;
    state_.emplace(opened(options));
    state_->review_audio = ReviewAudioPlayer(AudioServices{&output_, &environment_});
    return *state_;
  }

  void start_session(AppState& state) {
    state.session = session_on_items(state, {0, 1}, SessionKind::SessionScheduled, kTestNow);
  }

  // Gives an empty list when nothing is playing, so tests can compare without checking the
  // optional first.
  std::vector<AudioRequest> playing(const AppState& state) {
    const ReviewAudioPlayer& player = state.review_audio;
    return player.active_playback ? player.active_playback->items : std::vector<AudioRequest>{};
  }

  AudioRequest card_file(const char* name, CardSide side) {
    return AudioRequest{dir_ / "decks" / "deck" / name, 1, side, side, false};
  }

  RecordingAudioOutput output_;
  FixedEnvironment environment_{{{"XDG_RUNTIME_DIR", (dir_ / "run").string()}}};
  std::optional<AppState> state_;
};

TEST_F(ReviewAudioStateTest, TheSelectedCardsAudioFollowsPolicySelectionAndSession) {
  AppState& off = open_with(ReviewAudioPolicy::Off);
  select_study_item(off, 0);
  EXPECT_FALSE(selected_card_has_audio(off));

  AppState& state = open_with(ReviewAudioPolicy::Manual);
  // Clears the selection explicitly, so the check does not depend on what opening a deck selects.
  state.selected_item_key.reset();
  EXPECT_FALSE(selected_card_has_audio(state));  // nothing selected
  select_study_item(state, 0);
  auto requests = selected_card_audio_requests(state);
  // The result has two layers, and both must hold something before the double dereference below.
  ASSERT_TRUE(requests && *requests);
  EXPECT_EQ(**requests, (std::vector{card_file("1.prompt.opus", CardSide::Prompt),
                                     card_file("1.response.wav", CardSide::Response)}));
  select_study_item(state, 1);
  EXPECT_FALSE(selected_card_has_audio(state));  // card 2 has no file
  select_study_item(state, 0);
  // Item 0 is still selected and still has its files; the running session alone makes the answer
  // false.
  start_session(state);
  EXPECT_FALSE(selected_card_has_audio(state));
}

TEST_F(ReviewAudioStateTest, AutoplayFollowsTheShownSide) {
  AppState& state = open_with(ReviewAudioPolicy::Automatic);
  start_session(state);
  EXPECT_EQ(current_card_side_audio(state), card_file("1.prompt.opus", CardSide::Prompt));
  EXPECT_EQ(autoplay_review_audio(state), std::nullopt);
  EXPECT_EQ(playing(state), std::vector{card_file("1.prompt.opus", CardSide::Prompt)});

  // Any guess counts as revealing the response, so the next autoplay replaces the prompt's audio
  // with the response's.
  state.session->guess = 3;  // the response is revealed
  EXPECT_EQ(autoplay_review_audio(state), std::nullopt);
  EXPECT_EQ(playing(state), std::vector{card_file("1.response.wav", CardSide::Response)});

  // The response is still playing, so the toggle stops it instead of starting it again.
  EXPECT_EQ(toggle_current_card_audio(state), std::nullopt);
  EXPECT_TRUE(playing(state).empty());
}

TEST_F(ReviewAudioStateTest, ACueThatCannotBeWrittenGivesTheStatusText) {
  // A plain file stands where the runtime folder should be, so no folder for the cue can be made
  // beneath it.
  write_file_bytes(dir_ / "not-a-folder", "x");
  environment_ = FixedEnvironment({{"XDG_RUNTIME_DIR", (dir_ / "not-a-folder").string()}});
  AppState& state = open_with(ReviewAudioPolicy::Automatic, true);
  start_session(state);
  EXPECT_EQ(autoplay_review_audio(state),
            "Could not play audio file: " +
                (dir_ / "not-a-folder" / "brelin" / "brelin-review-prompt-cue-v2.wav").string());
}

TEST_F(ReviewAudioStateTest, TheCardListToggleAndTheEndOfAPass) {
  AppState& state = open_with(ReviewAudioPolicy::Manual, true);
  select_study_item(state, 0);
  EXPECT_EQ(toggle_selected_card_audio(state), std::nullopt);
  // Just the prompt and response files: although cues are on, none is added to this list.
  EXPECT_EQ(playing(state).size(), 2u);
  EXPECT_EQ(toggle_selected_card_audio(state), std::nullopt);
  EXPECT_TRUE(playing(state).empty());

  // Starts the audio once more, so that the end of the pass has something to stop.
  EXPECT_EQ(toggle_selected_card_audio(state), std::nullopt);
  play_end_of_pass_audio(state);  // Manual: silence
  EXPECT_TRUE(playing(state).empty());
  EXPECT_FALSE(state.review_audio.active_playback);

  AppState& automatic = open_with(ReviewAudioPolicy::Automatic, true);
  play_end_of_pass_audio(automatic);
  EXPECT_TRUE(automatic.review_audio.active_playback);  // the summary cue
}

}  // namespace
}  // namespace brelin::test
