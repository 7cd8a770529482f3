/*
 * Checks how tones are written as wav files into a private runtime folder and then played, with
 * the terminal bell as the fallback. `ensure_audio_cue_file` returns the path of an existing file
 * or writes it first; the notification functions play such a file and ring the bell callback when
 * the file or the output fails. The fixture points `XDG_RUNTIME_DIR` into a temporary folder, so
 * each test starts without any tone file.
 */
#include "audio/tone_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/audio_test_support.h"
#include "test_support/expect_ok.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;
using test::write_file_in_new_folders;

class ToneFilesTest : public ::testing::Test {
 protected:
  ToneFilesTest() { std::filesystem::create_directories(dir_ / "run"); }

  std::filesystem::path folder() const { return dir_ / "run" / "brelin"; }
  // The count is taken as soon as `play_tone_file` returns, so it covers only bells rung during
  // the call. Zero means the tone was handed to the output.
  int bells_for(NotificationTone tone) {
    int bells = 0;
    play_tone_file(
        notification_tone(tone), [&] { ++bells; }, AudioServices{&output_, &environment_});
    return bells;
  }

  TempDir dir_;
  test::RecordingAudioOutput output_;
  FixedEnvironment environment_{{{"XDG_RUNTIME_DIR", (dir_ / "run").string()}}};
};

TEST_F(ToneFilesTest, WritesTheCueOnceIntoAPrivateFolder) {
  auto path = ensure_audio_cue_file(AudioCue::PromptCue, environment_);
  ASSERT_OK(path);
  EXPECT_EQ(*path, folder() / "brelin-review-prompt-cue-v2.wav");
  EXPECT_EQ(read_file_bytes(*path), synthesize_tone_wav(audio_cue_tone(AudioCue::PromptCue).segments));
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  // The mask 07777 also covers the set-id and sticky bits, so the mode must be exactly 0700.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // Only the tone itself is left in the folder: the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
}

TEST_F(ToneFilesTest, AnExistingFileIsUsedUnchangedAndADeletedOneIsWrittenAgain) {
  // Existence alone decides: the content is not checked or repaired, and only deleting the file
  // brings the proper tone back.
  write_file_in_new_folders(folder() / "brelin-review-response-cue-v2.wav", "damaged");
  auto kept = ensure_audio_cue_file(AudioCue::ResponseCue, environment_);
  ASSERT_TRUE(kept);
  EXPECT_EQ(read_file_bytes(*kept), "damaged");
  std::filesystem::remove(*kept);
  ASSERT_TRUE(ensure_audio_cue_file(AudioCue::ResponseCue, environment_));
  // The header takes 44 bytes and each of the 3680 samples two, which makes 7404 bytes.
  EXPECT_EQ(std::filesystem::file_size(*kept), 44u + 3680u * 2);
}

TEST_F(ToneFilesTest, AWiderFolderIsNarrowedAndALinkOrAStrangersFolderRefused) {
  std::filesystem::create_directories(folder());
  // `chmod` sets the mode explicitly because the one from `create_directories` depends on the
  // umask.
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  ASSERT_TRUE(ensure_audio_cue_file(AudioCue::SummaryCue, environment_));
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(dir_ / "elsewhere");
  std::filesystem::create_directory_symlink(dir_ / "elsewhere", folder());
  auto linked = ensure_audio_cue_file(AudioCue::SummaryCue, environment_);
  ASSERT_FALSE(linked);
  EXPECT_EQ(tone_file_error_text(linked.error()),
            "could not write tone file " + (folder() / "brelin-review-summary-cue-v2.wav").string() +
                ": private folder is not a folder owned by this user");
  // The refusal has to come before any write, or the tone would land in the folder the link points
  // to.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "elsewhere"));

  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  // `remove` deletes the link itself and leaves its target alone.
  std::filesystem::remove(folder());
  std::filesystem::create_directories(folder());
  ASSERT_EQ(::chown(folder().c_str(), 12345, 12345), 0);
  EXPECT_FALSE(ensure_audio_cue_file(AudioCue::SummaryCue, environment_));
}

TEST_F(ToneFilesTest, NotificationsPlayOnTheirOwnOrRingTheBellInstead) {
  EXPECT_EQ(bells_for(NotificationTone::ReviewDue), 0);
  ASSERT_TRUE(test::wait_until([&] { return output_.streams().size() == 1; }));
  // 140 ms at 16 samples per millisecond are 2240 samples.
  EXPECT_EQ(output_.streams()[0].queued_samples, 140u * 16);

  // A damaged file is played as it is, which fails, so the bells sound.
  write_file_in_new_folders(folder() / "brelin-exam-timeout-v1.wav", "damaged");
  EXPECT_EQ(bells_for(NotificationTone::ExamTimeout), 4);

  // With the output refusing streams, the bell count shows which notification was chosen: two for
  // `true`, one for `false`.
  output_.refuse_streams(true);
  int bells = 0;
  play_review_notification(
      true, [&] { ++bells; }, AudioServices{&output_, &environment_});
  EXPECT_EQ(bells, 2);
  bells = 0;
  play_review_notification(
      false, [&] { ++bells; }, AudioServices{&output_, &environment_});
  EXPECT_EQ(bells, 1);
}

TEST_F(ToneFilesTest, AFolderThatCannotBeMadeRingsTheBell) {
  // A file in place of the runtime folder makes the tone folder impossible to create, so no stream
  // is ever opened.
  write_file_bytes(dir_ / "file", "x");
  environment_ = FixedEnvironment({{"XDG_RUNTIME_DIR", (dir_ / "file").string()}});
  EXPECT_EQ(bells_for(NotificationTone::ExamFinished), 2);
  EXPECT_TRUE(output_.streams().empty());
}

}  // namespace
}  // namespace brelin
