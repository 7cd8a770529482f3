/*
 * Plays queues of WAV and Opus files through a recording output that also passes the sound on to
 * the system output, then checks which streams were opened, in what order and with how much sound.
 * Most tests call play_audio_queue directly and so get control back when the queue is done; the
 * stop test runs it on a thread of its own. The flags are shared between player and controller:
 * one side asks for a stop, the other reports that it has finished.
 */
#include "audio/audio_playback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/audio_test_support.h"
#include "audio/review_audio_player.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using namespace std::chrono_literals;
using test::RecordingAudioOutput;
using test::TempDir;
using test::write_file_bytes;

class PlayAudioQueueTest : public ::testing::Test {
 protected:
  std::filesystem::path file(std::string_view name, const std::string& bytes) {
    write_file_bytes(dir_ / name, bytes);
    return dir_ / name;
  }

  TempDir dir_;
  RecordingAudioOutput output_;
  std::shared_ptr<PlaybackFlags> flags_ = std::make_shared<PlaybackFlags>();
};

TEST_F(PlayAudioQueueTest, PlaysTheCueWavAndThenTheOpusFileAndSetsFinished) {
  const auto cue = file("cue.wav", test::wav_tone_bytes(0.05, 16000, 1));
  const auto card = file("12.prompt.opus", test::opus_tone_bytes(0.1, 48000, 2));
  play_audio_queue({cue, card}, flags_, output_);
  EXPECT_TRUE(flags_->finished);
  const auto streams = output_.streams();
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].sample_rate, 16000);
  EXPECT_EQ(streams[0].channels, 1);
  // 0.05 seconds at 16000 frames a second, with one channel, is exactly 800 samples.
  EXPECT_EQ(streams[0].queued_samples, 800u);
  EXPECT_TRUE(streams[0].started);
  EXPECT_EQ(streams[1].sample_rate, 48000);
  EXPECT_EQ(streams[1].channels, 2);
  // The tone holds 9600 samples over two channels. Opus works in whole frames, so the count may
  // differ by one 20 ms frame, 960 samples for each channel.
  EXPECT_NEAR(static_cast<double>(streams[1].queued_samples), 0.1 * 48000 * 2, 960 * 2);
  EXPECT_LT(streams[0].first_queued, streams[1].first_queued);
}

TEST_F(PlayAudioQueueTest, AStopDuringTheCueEndsItAndTheCardFileNeverStarts) {
  const auto cue = file("cue.wav", test::wav_tone_bytes(3.0, 16000, 1));
  const auto card = file("12.prompt.opus", test::opus_tone_bytes(0.1, 48000, 1));
  std::thread playing(play_audio_queue, std::vector{cue, card}, flags_, std::ref(output_));
  // Waits until the cue has really started, so that the stop interrupts a playing sound and not an
  // empty queue.
  ASSERT_TRUE(test::wait_until([&] { return !output_.streams().empty() && output_.streams()[0].started; }));
  const auto asked = std::chrono::steady_clock::now();
  // The request is set before the sound is cut, so a queue that moves on at once already finds it
  // and does not open the card file.
  flags_->stop_requested = true;
  stop_current_sound();
  playing.join();
  // The cue lasts three seconds, so returning within half a second proves that it was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
  EXPECT_TRUE(flags_->finished);
  const auto streams = output_.streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].stopped);
}

TEST_F(PlayAudioQueueTest, FilesThatCannotBePlayedAreSkippedAndTheNextOnePlays) {
  // The mixed file chains a mono and a stereo Opus stream and is refused as a whole. None of the
  // first four files opens a stream, so the only one recorded belongs to the last, at 8000 Hz.
  const std::vector<std::filesystem::path> paths{
      file("garbage.opus", std::string(5000, 'g')),
      file("text.wav", "not a wave file"),
      dir_ / "missing.wav",
      file("mixed.opus", test::opus_tone_bytes(0.05, 48000, 1) + test::opus_tone_bytes(0.05, 48000, 2)),
      file("ok.wav", test::wav_tone_bytes(0.02, 8000, 1)),
  };
  play_audio_queue(paths, flags_, output_);
  EXPECT_TRUE(flags_->finished);
  const auto streams = output_.streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].sample_rate, 8000);
}

TEST_F(PlayAudioQueueTest, TheExtensionAloneChoosesTheDecoder) {
  const std::string opus = test::opus_tone_bytes(0.05, 48000, 1);
  // Both files hold the same Opus bytes. The extension is compared without regard to case, and
  // only the last one counts, so "hidden.opus.wav" is treated as WAV.
  play_audio_queue({file("upper.OPUS", opus), file("hidden.opus.wav", opus)}, flags_, output_);
  const auto streams = output_.streams();
  ASSERT_EQ(streams.size(), 1u);  // the second went to the WAV device, which cannot read Opus
  EXPECT_EQ(streams[0].sample_rate, 48000);
}

TEST_F(PlayAudioQueueTest, WithoutAnOutputDeviceEveryFileIsSkippedSilently) {
  output_.refuse_streams(true);
  play_audio_queue({file("a.opus", test::opus_tone_bytes(0.05, 48000, 1)),
                    file("b.wav", test::wav_tone_bytes(0.05, 8000, 1))},
                   flags_, output_);
  EXPECT_TRUE(flags_->finished);
  EXPECT_TRUE(output_.streams().empty());
}

TEST(WavAlias, EachPlaybackTakesTheNextNumber) {
  const std::string first = next_wav_alias();
  const std::string second = next_wav_alias();
  ASSERT_TRUE(first.starts_with("brelin_review_audio_"));
  // The prefix is 20 characters long, so the rest of the alias is the number.
  EXPECT_EQ(std::stoull(second.substr(20)), std::stoull(first.substr(20)) + 1);
}

// Starts a long playback and leaves the process while its thread still plays.
[[noreturn]] void exit_while_playing(const std::filesystem::path& folder) {
  ReviewAudioPlayer player;
  const std::vector<AudioRequest> requests{
      {folder / "long.opus", 1, CardSide::Prompt, CardSide::Prompt, false},
      {folder / "long.wav", 1, CardSide::Prompt, CardSide::Prompt, false}};
  // A result here means that playback did not start. Exit code 3 then fails the test, which
  // expects 0.
  if (play_audio_requests(player, requests)) std::_Exit(3);
  std::this_thread::sleep_for(200ms);
  // std::exit runs the cleanup of static objects but does not unwind this stack, so the player is
  // not destroyed and its thread is still busy during that cleanup.
  std::exit(0);
}

TEST(PlaybackAtExit, TheProcessEndsCleanlyWhileAThreadStillPlays) {
  // This style runs the test binary again for the child process instead of only forking, which
  // matters when threads are involved. The child repeats the lines below and so writes its own
  // files.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  write_file_bytes(dir / "long.wav", test::wav_tone_bytes(5.0, 16000, 1));
  write_file_bytes(dir / "long.opus", test::opus_tone_bytes(2.0, 48000, 1));
  EXPECT_EXIT(exit_while_playing(dir.path()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brelin
