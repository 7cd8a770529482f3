/*
 * Drives the review audio player against a recording output that keeps the opened streams for
 * inspection, from finding a card's file on disk up to what the review screen starts and stops. A
 * request names a file and a card side; playing a list of requests fills `active_playback`, whose
 * flags report stop and finish. The tests hold on to those flags after the player has dropped the
 * playback, which is how they tell a stopped playback from a replaced one. Playback goes on after
 * a call returns, so tests wait for streams or flags before they check them.
 */
#include "audio/review_audio_player.h"

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "audio/review_screen_audio.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::RecordingAudioOutput;
using test::TempDir;
using test::write_file_bytes;

// A plain key maps the side to the file of the same name, while `:reverse` swaps them: the prompt
// of `card:12:reverse` is `12.response.wav`. The request keeps both the side shown and the side of
// the file, so the two differ only for reverse cards.
TEST(FindCardSideAudioFile, CandidatesAndSides) {
  TempDir dir;
  const auto deck = dir / "deck.brelin-deck";
  // The folder has the name that would be preferred over the wav file, so the response of card 12
  // must fall through to `12.response.wav`.
  std::filesystem::create_directories(dir / "deck" / "12.response.opus");  // a folder, not a file
  for (const char* name : {"12.prompt.opus", "12.prompt.wav", "12.response.wav", "7.prompt.wav"}) {
    write_file_bytes(dir / "deck" / name, "x");
  }
  struct Case {
    const char* key;
    CardSide side;
    std::optional<AudioRequest> expected;
  };
  // With both formats present opus wins, as for the prompt of card 12. The id is read as a number,
  // so `+007` finds `7.prompt.wav`. A missing side and a key that is not a card key both give no
  // request.
  const Case cases[] = {
      {"card:12", CardSide::Prompt,
       AudioRequest{dir / "deck" / "12.prompt.opus", 12, CardSide::Prompt, CardSide::Prompt, false}},
      {"card:12", CardSide::Response,
       AudioRequest{dir / "deck" / "12.response.wav", 12, CardSide::Response, CardSide::Response, false}},
      {"card:12:reverse", CardSide::Prompt,
       AudioRequest{dir / "deck" / "12.response.wav", 12, CardSide::Prompt, CardSide::Response, true}},
      {"card:12:reverse", CardSide::Response,
       AudioRequest{dir / "deck" / "12.prompt.opus", 12, CardSide::Response, CardSide::Prompt, true}},
      {"card:+007", CardSide::Prompt,
       AudioRequest{dir / "deck" / "7.prompt.wav", 7, CardSide::Prompt, CardSide::Prompt, false}},
      {"card:7", CardSide::Response, std::nullopt},
      {"fnv1a64:0123456789abcdef", CardSide::Prompt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_card_side_audio_file(deck, c.key, c.side), c.expected) << c.key;
  }
  // A deck path ending in `..` has no deck name to derive a folder from, so the result is empty.
  EXPECT_EQ(find_card_side_audio_file(dir.path() / "..", "card:12", CardSide::Prompt), std::nullopt);
  EXPECT_EQ(deck_audio_folder("decks/deck.brelin-deck"), std::filesystem::path("decks/deck"));
  EXPECT_EQ(deck_audio_folder("deck.brelin-deck"), std::filesystem::path("deck"));
}

TEST(AudioRequestEquality, PathsCompareByComponent) {
  AudioRequest a{"decks/deck/1.prompt.opus", 1, CardSide::Prompt, CardSide::Prompt, false};
  AudioRequest b = a;
  // `std::filesystem::path` compares element by element, so the doubled slash makes no difference,
  // whereas a comparison of the strings would fail here.
  b.path = "decks//deck/1.prompt.opus";
  EXPECT_TRUE(audio_request_in_list(std::vector{b}, a));
  b.is_reverse = true;
  EXPECT_FALSE(audio_request_in_list(std::vector{b}, a));
}

// The player keeps pointers to `output_` and `environment_`, so both are declared before it and
// outlive it. `dir_` comes first because the environment's runtime folder is built from it.
class ReviewAudioPlayerTest : public ::testing::Test {
 protected:
  ReviewAudioPlayerTest() {
    std::filesystem::create_directories(dir_ / "run");
    player_ = ReviewAudioPlayer(AudioServices{&output_, &environment_});
  }
  // Playback must have ended before the members go, since it still uses the output and the files
  // in `dir_`.
  ~ReviewAudioPlayerTest() override { test::stop_and_wait(player_); }

  // The tone file is written only on the first call for an id and side. A later call with another
  // `seconds` value gets the existing file with its old length.
  AudioRequest request(std::uint64_t id, CardSide side, double seconds = 0.05) {
    const auto path = dir_ / (std::to_string(id) + "." + std::string(card_side_word(side)) + ".opus");
    if (!std::filesystem::exists(path)) write_file_bytes(path, test::opus_tone_bytes(seconds, 48000, 1));
    return AudioRequest{path, id, side, side, false};
  }

  // A playback that ran to its end stays in `active_playback` with `finished` set, while a stopped
  // one is removed from it. Both count as finished here.
  bool playback_finished() const {
    return !player_.active_playback || player_.active_playback->flags->finished;
  }

  TempDir dir_;
  RecordingAudioOutput output_;
  FixedEnvironment environment_{{{"XDG_RUNTIME_DIR", (dir_ / "run").string()}}};
  ReviewAudioPlayer player_;
};

TEST_F(ReviewAudioPlayerTest, TheFirstMissingFileFailsTheStartAndNothingPlays) {
  AudioRequest missing{dir_ / "5.prompt.opus", 5, CardSide::Prompt, CardSide::Prompt, false};
  AudioRequest also_missing{dir_ / "6.prompt.opus", 6, CardSide::Prompt, CardSide::Prompt, false};
  // The playable file comes first on purpose: the start must fail as a whole instead of playing up
  // to the gap, and it reports the first missing path, not the last.
  const std::vector<AudioRequest> list{request(1, CardSide::Prompt), missing, also_missing};
  EXPECT_EQ(play_audio_requests(player_, list), missing.path);
  EXPECT_FALSE(player_.active_playback);
  EXPECT_TRUE(player_.queue.empty());
}

TEST_F(ReviewAudioPlayerTest, AnEmptyListLeavesARunningPlaybackAlone) {
  ASSERT_EQ(play_audio_request(player_, request(1, CardSide::Prompt, 2.0)), std::nullopt);
  // A new start gets new flags, so finding the same flags later proves that this playback was
  // neither replaced nor restarted.
  const auto flags = player_.active_playback->flags;
  EXPECT_EQ(play_audio_requests(player_, {}), std::nullopt);
  EXPECT_EQ(player_.active_playback->flags, flags);
  EXPECT_FALSE(flags->stop_requested);
  EXPECT_EQ(toggle_audio_requests(player_, {}), std::nullopt);
  EXPECT_EQ(player_.active_playback->flags, flags);
}

// Toggling a list that is playing stops it. Toggling a list whose playback has already ended
// starts it again, although `active_playback` is still set at that moment.
TEST_F(ReviewAudioPlayerTest, ToggleStopsWhatPlaysAndReplaysAFinishedPlayback) {
  const std::vector<AudioRequest> list{request(1, CardSide::Prompt, 2.0)};
  ASSERT_EQ(toggle_audio_requests(player_, list), std::nullopt);
  ASSERT_TRUE(player_.active_playback);
  const auto first = player_.active_playback->flags;
  EXPECT_EQ(toggle_audio_requests(player_, list), std::nullopt);
  EXPECT_FALSE(player_.active_playback);
  EXPECT_TRUE(first->stop_requested);
  // The stop only sets a request; the playback reaches `finished` a little later, so this has to
  // be waited for.
  ASSERT_TRUE(test::wait_until([&] { return first->finished.load(); }));

  const std::vector<AudioRequest> short_list{request(2, CardSide::Prompt)};
  ASSERT_EQ(toggle_audio_requests(player_, short_list), std::nullopt);
  ASSERT_TRUE(test::wait_until([&] { return playback_finished(); }));
  const auto finished = player_.active_playback->flags;
  ASSERT_EQ(toggle_audio_requests(player_, short_list), std::nullopt);
  ASSERT_TRUE(player_.active_playback);
  EXPECT_NE(player_.active_playback->flags, finished);  // played again, not stopped
}

TEST_F(ReviewAudioPlayerTest, CardSideWithACuePlaysTheCueToneFirst) {
  const AudioRequest card = request(3, CardSide::Response);
  ASSERT_EQ(play_card_side_audio(player_, card, true), std::nullopt);
  // `items` holds only the card requests. The cue is played but not listed, so comparing items
  // with the shown side works with or without a cue.
  EXPECT_EQ(player_.active_playback->items, std::vector{card});
  ASSERT_TRUE(test::wait_until([&] { return playback_finished(); }));
  const auto streams = output_.streams();
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].sample_rate, 16000);
  // At 16000 Hz a millisecond is 16 samples: 1600 + 480 + 1600 = 3680.
  EXPECT_EQ(streams[0].queued_samples, 3680u);  // 100 ms, 30 ms silence, 100 ms
  EXPECT_EQ(streams[1].sample_rate, 48000);
  EXPECT_TRUE(
      std::filesystem::is_regular_file(dir_ / "run" / "brelin" / "brelin-review-response-cue-v2.wav"));
}

TEST_F(ReviewAudioPlayerTest, ACueThatCannotBeWrittenNamesTheCueAndPlaysNothing) {
  // A regular file stands where the runtime folder should be, so no folder can be created below it
  // and writing the cue fails.
  write_file_bytes(dir_ / "not-a-folder", "x");
  // Assigning to the member keeps its address, so the player sees the new environment through the
  // pointer it already holds.
  environment_ = FixedEnvironment({{"XDG_RUNTIME_DIR", (dir_ / "not-a-folder").string()}});
  const AudioRequest card = request(3, CardSide::Prompt);
  EXPECT_EQ(play_card_side_audio(player_, card, true),
            dir_ / "not-a-folder" / "brelin" / "brelin-review-prompt-cue-v2.wav");
  EXPECT_FALSE(player_.active_playback);

  // The quiz and summary cues are left out silently instead.
  EXPECT_EQ(play_quiz_feedback_audio(player_, std::vector{card}, QuizAnswerCue::Correct), std::nullopt);
  ASSERT_TRUE(player_.active_playback);
  EXPECT_EQ(player_.active_playback->items, std::vector{card});
  // The cue cannot be written, yet the call still ends the card audio that was playing.
  play_summary_cue(player_);
  EXPECT_FALSE(player_.active_playback);
}

// No cue and no choices start nothing. A cue alone does start a playback, with empty `items`
// because the cue is not a request.
TEST_F(ReviewAudioPlayerTest, QuizFeedbackQueuesTheAnswerCueBeforeTheChoices) {
  EXPECT_EQ(play_quiz_feedback_audio(player_, {}, QuizAnswerCue::None), std::nullopt);
  EXPECT_FALSE(player_.active_playback);
  ASSERT_EQ(play_quiz_feedback_audio(player_, {}, QuizAnswerCue::Incorrect), std::nullopt);
  ASSERT_TRUE(player_.active_playback);
  EXPECT_TRUE(player_.active_playback->items.empty());
  ASSERT_TRUE(test::wait_until([&] { return playback_finished(); }));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "run" / "brelin" / "brelin-quiz-incorrect-cue-v1.wav"));
}

// ---- Review screen --------------------------------------------------------------------------------

class ReviewScreenAudioTest : public ReviewAudioPlayerTest {
 protected:
  // One `session` argument fills both session fields, so these tests never mix the two states.
  ReviewScreenAudio screen(ReviewAudioPolicy policy, std::optional<AudioRequest> shown, bool session = true) {
    return ReviewScreenAudio{policy, cues_, session, session, shown};
  }

  bool cues_ = false;
};

// `last_autoplayed` remembers the side started last, which keeps repeated refreshes of one screen
// from restarting it. A refresh with no audio clears it, so the same side can play again.
TEST_F(ReviewScreenAudioTest, AutomaticPlaysEachShownSideOnce) {
  cues_ = true;
  const AudioRequest prompt = request(1, CardSide::Prompt, 2.0);
  const AudioRequest response = request(1, CardSide::Response, 2.0);
  ASSERT_EQ(autoplay_review_audio(player_, screen(ReviewAudioPolicy::Automatic, prompt)), std::nullopt);
  ASSERT_TRUE(player_.active_playback);
  const auto prompt_flags = player_.active_playback->flags;
  // Waiting for both streams makes sure the card file itself is running before the refresh below.
  ASSERT_TRUE(test::wait_until([&] { return output_.streams().size() == 2; }));  // cue, then the card file

  // The same screen again plays nothing new.
  EXPECT_EQ(autoplay_review_audio(player_, screen(ReviewAudioPolicy::Automatic, prompt)), std::nullopt);
  EXPECT_EQ(player_.active_playback->flags, prompt_flags);

  // Revealing the response stops the prompt and plays the response.
  EXPECT_EQ(autoplay_review_audio(player_, screen(ReviewAudioPolicy::Automatic, response)), std::nullopt);
  EXPECT_TRUE(prompt_flags->stop_requested);
  EXPECT_EQ(player_.active_playback->items, std::vector{response});
  EXPECT_EQ(player_.last_autoplayed, response);

  // A side without audio in between makes the same side play again.
  (void)autoplay_review_audio(player_, screen(ReviewAudioPolicy::Automatic, std::nullopt));
  EXPECT_FALSE(player_.active_playback);
  EXPECT_EQ(player_.last_autoplayed, std::nullopt);
  (void)autoplay_review_audio(player_, screen(ReviewAudioPolicy::Automatic, response));
  EXPECT_TRUE(player_.active_playback);
}

// Manual never starts audio, but during a session it stops a playback whose items are not the side
// shown.
TEST_F(ReviewScreenAudioTest, ManualStartsNothingAndStopsOnlySidesNoLongerShown) {
  const AudioRequest prompt = request(1, CardSide::Prompt, 2.0);
  const AudioRequest other = request(2, CardSide::Prompt, 2.0);
  EXPECT_EQ(autoplay_review_audio(player_, screen(ReviewAudioPolicy::Manual, prompt)), std::nullopt);
  EXPECT_FALSE(player_.active_playback);

  // Audio started from the card list goes on while no session runs.
  ASSERT_EQ(play_audio_requests(player_, std::vector{other}), std::nullopt);
  (void)autoplay_review_audio(player_, screen(ReviewAudioPolicy::Manual, std::nullopt, false));
  EXPECT_TRUE(player_.active_playback);
  // During a session it stops when another side is shown.
  (void)autoplay_review_audio(player_, screen(ReviewAudioPolicy::Manual, prompt));
  EXPECT_FALSE(player_.active_playback);
}

// Off stops a running playback even when no session is active, unlike Manual, and ignores the
// toggle even though the side has audio.
TEST_F(ReviewScreenAudioTest, OffStopsEveryRefreshAndTheToggleDoesNothing) {
  const AudioRequest prompt = request(1, CardSide::Prompt, 2.0);
  ASSERT_EQ(play_audio_requests(player_, std::vector{prompt}), std::nullopt);
  (void)autoplay_review_audio(player_, screen(ReviewAudioPolicy::Off, std::nullopt, false));
  EXPECT_FALSE(player_.active_playback);
  EXPECT_EQ(toggle_current_card_audio(player_, screen(ReviewAudioPolicy::Off, prompt)), std::nullopt);
  EXPECT_FALSE(player_.active_playback);
}

TEST_F(ReviewScreenAudioTest, TheSessionToggleStopsThePlayingSideAndPlaysItWithoutACue) {
  cues_ = true;
  const AudioRequest prompt = request(1, CardSide::Prompt, 2.0);
  ASSERT_EQ(toggle_current_card_audio(player_, screen(ReviewAudioPolicy::Manual, prompt)), std::nullopt);
  ASSERT_TRUE(player_.active_playback);
  // The first stream opens after the call has returned. Its rate identifies it: cue tones have
  // 16000 Hz, the test's card files 48000 Hz.
  ASSERT_TRUE(test::wait_until([&] { return !output_.streams().empty(); }));
  EXPECT_EQ(output_.streams()[0].sample_rate, 48000);  // no cue first
  EXPECT_EQ(toggle_current_card_audio(player_, screen(ReviewAudioPolicy::Manual, prompt)), std::nullopt);
  EXPECT_FALSE(player_.active_playback);
  // Without a session the toggle starts nothing, even with a side that has audio.
  EXPECT_EQ(toggle_current_card_audio(player_, screen(ReviewAudioPolicy::Manual, prompt, false)),
            std::nullopt);
  EXPECT_FALSE(player_.active_playback);
}

}  // namespace
}  // namespace brelin
