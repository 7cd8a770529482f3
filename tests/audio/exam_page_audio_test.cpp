#include "audio/exam_page_audio.h"

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

class ExamPageAudioTest : public ::testing::Test {
 protected:
  AudioRequest request(CardSide side) {
    const auto path = dir_ / (std::string(card_side_word(side)) + ".opus");
    test::write_file_bytes(path, test::opus_tone_bytes(1.0, 48000, 1));
    return AudioRequest{path, 4, side, side, false};
  }

  test::TempDir dir_;
  test::RecordingAudioOutput output_;
  FixedEnvironment environment_;
  AudioServices services_{&output_, &environment_};
};

TEST_F(ExamPageAudioTest, AnswerPolicyWithOnlyAPromptFilePlaysNothingButTheKeyPlaysThePrompt) {
  const AudioRequest prompt = request(CardSide::Prompt);
  auto start = play_exam_post_answer_audio(Language::English, ExamPostAnswerAudioPolicy::Answer, prompt,
                                           std::nullopt, services_);
  ASSERT_TRUE(start.page_audio);
  EXPECT_FALSE(start.status_text);
  EXPECT_FALSE(start.page_audio->player.active_playback);
  EXPECT_EQ(toggle_exam_audio(start.page_audio->player, Language::English, start.page_audio->available),
            std::nullopt);
  ASSERT_TRUE(start.page_audio->player.active_playback);
  EXPECT_EQ(start.page_audio->player.active_playback->items, std::vector{prompt});
  test::stop_and_wait(start.page_audio->player);
}

TEST_F(ExamPageAudioTest, PoliciesChooseWhatPlaysWhenThePageOpens) {
  const AudioRequest prompt = request(CardSide::Prompt);
  const AudioRequest response = request(CardSide::Response);
  struct Case {
    ExamPostAnswerAudioPolicy policy;
    std::vector<AudioRequest> playing;
  };
  const Case cases[] = {{ExamPostAnswerAudioPolicy::Off, {}},
                        {ExamPostAnswerAudioPolicy::Question, {prompt}},
                        {ExamPostAnswerAudioPolicy::Answer, {response}},
                        {ExamPostAnswerAudioPolicy::Both, {prompt, response}}};
  for (const Case& c : cases) {
    auto start = play_exam_post_answer_audio(Language::English, c.policy, prompt, response, services_);
    ASSERT_TRUE(start.page_audio);
    EXPECT_EQ(start.page_audio->available, (std::vector{prompt, response}));
    const auto& active = start.page_audio->player.active_playback;
    EXPECT_EQ(active ? active->items : std::vector<AudioRequest>{}, c.playing) << static_cast<int>(c.policy);
    test::stop_and_wait(start.page_audio->player);
  }
}

TEST_F(ExamPageAudioTest, NoAudioOnEitherSideGivesNoPageAudio) {
  auto start = play_exam_post_answer_audio(Language::English, ExamPostAnswerAudioPolicy::Both, std::nullopt,
                                           std::nullopt, services_);
  EXPECT_FALSE(start.page_audio);
  EXPECT_FALSE(start.status_text);
}

TEST_F(ExamPageAudioTest, AFileThatVanishedGivesTheStatusText) {
  AudioRequest prompt = request(CardSide::Prompt);
  std::filesystem::remove(prompt.path);
  auto start = play_exam_post_answer_audio(Language::English, ExamPostAnswerAudioPolicy::Question, prompt,
                                           std::nullopt, services_);
  ASSERT_TRUE(start.page_audio);
  EXPECT_EQ(start.status_text, "Could not play audio file: " + prompt.path.string());
}

}  // namespace
}  // namespace brelin
