/*
 * Checks what a page plays when it opens, when the play key is pressed and when a quiz choice is
 * selected or left. A test turns a policy and the card's requests into a PageAudioPlan, gives the
 * plan to PageAudio, drives it, and reads the result from the player's active playback. The
 * fixture supplies real Opus files, an output that records streams and an environment with its own
 * runtime folder. open and toggle return nullopt when nothing failed and a status text otherwise,
 * so their results are checked as well as what plays.
 */
#include "audio/exam_page_audio.h"

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using Requests = std::vector<AudioRequest>;

class ExamPageAudioTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so environment_ already names this folder as the
  // runtime folder. The cue file is later looked for below it.
  ExamPageAudioTest() { std::filesystem::create_directories(dir_ / "run"); }

  // The file name comes from card and side alone, so a second request for the same pair in one
  // test overwrites the first file. Tests that press the key or change the selection later ask for
  // five seconds, which keeps the tone from ending before the check.
  AudioRequest request(std::uint64_t card, CardSide side, double seconds = 1.0) {
    const auto path = dir_ / (std::to_string(card) + "." + std::string(card_side_word(side)) + ".opus");
    test::write_file_bytes(path, test::opus_tone_bytes(seconds, 48000, 1));
    return AudioRequest{path, card, side, side, false};
  }

  // What plays now: the card files of the active playback (cues left out), or none without a playback.
  static std::optional<Requests> playing(const PageAudio& audio) {
    // No playback and an empty item list are different results: a cue played alone gives an active
    // playback without items, while a stopped page gives nullopt.
    const auto& active = audio.player().active_playback;
    if (!active) return std::nullopt;
    return active->items;
  }

  // The order matters: environment_ uses dir_ while it is built, and services_ takes the addresses
  // of output_ and environment_. Destruction runs backwards, so the folder goes last.
  test::TempDir dir_;
  test::RecordingAudioOutput output_;
  FixedEnvironment environment_{{{"XDG_RUNTIME_DIR", (dir_ / "run").string()}}};
  AudioServices services_{&output_, &environment_};
};

TEST_F(ExamPageAudioTest, AnswerPagesPlayByPolicyAndThePlayKeyTogglesBothSides) {
  const AudioRequest prompt = request(1, CardSide::Prompt, 5.0);
  const AudioRequest response = request(1, CardSide::Response, 5.0);
  struct Case {
    ExamPostAnswerAudioPolicy policy;
    std::optional<Requests> at_open;
  };
  // Off expects nullopt and not an empty list, because open starts no playback at all.
  const Case cases[] = {{ExamPostAnswerAudioPolicy::Off, std::nullopt},
                        {ExamPostAnswerAudioPolicy::Question, Requests{prompt}},
                        {ExamPostAnswerAudioPolicy::Answer, Requests{response}},
                        {ExamPostAnswerAudioPolicy::Both, Requests{prompt, response}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.policy));
    PageAudio audio(Language::English, exam_answer_audio_plan(c.policy, prompt, response, services_));
    EXPECT_EQ(audio.open(), std::nullopt);
    EXPECT_EQ(playing(audio), c.at_open);
    // The key stops what plays, or plays both sides when nothing does.
    EXPECT_EQ(audio.toggle(), std::nullopt);
    // With Question, open plays the prompt and the key ends it, giving nullopt; with Off nothing
    // plays, so the key starts prompt and response. The second arm is wrapped in std::optional
    // because nullopt and a bare Requests have no common type.
    EXPECT_EQ(playing(audio), c.at_open ? std::nullopt : std::optional(Requests{prompt, response}));
    // In the Off case the key has just started both files, so they are ended before the next case
    // opens its page on the same output.
    audio.stop();
  }
}

TEST_F(ExamPageAudioTest, AnswerPolicyWithOnlyAPromptFilePlaysNothingButTheKeyPlaysThePrompt) {
  const AudioRequest prompt = request(1, CardSide::Prompt);
  // A missing response does not make open fall back to the prompt. The key's list is built from
  // the files that exist, so it still holds the prompt.
  PageAudio audio(Language::English,
                  exam_answer_audio_plan(ExamPostAnswerAudioPolicy::Answer, prompt, std::nullopt, services_));
  EXPECT_EQ(audio.open(), std::nullopt);
  EXPECT_EQ(playing(audio), std::nullopt);
  EXPECT_EQ(audio.toggle(), std::nullopt);
  EXPECT_EQ(playing(audio), Requests{prompt});
}

TEST_F(ExamPageAudioTest, ACardWithoutAudioGivesAPageWithNothingToPlay) {
  // Having no file is not a failure: open and toggle both return nullopt instead of a status text.
  PageAudio audio(Language::English, exam_answer_audio_plan(ExamPostAnswerAudioPolicy::Both, std::nullopt,
                                                            std::nullopt, services_));
  EXPECT_FALSE(audio.plan().has_audio());
  EXPECT_EQ(audio.open(), std::nullopt);
  EXPECT_EQ(audio.toggle(), std::nullopt);
  EXPECT_EQ(playing(audio), std::nullopt);
}

TEST_F(ExamPageAudioTest, TheExamQuestionPlaysItsPromptByTheReviewPolicy) {
  const AudioRequest prompt = request(1, CardSide::Prompt, 5.0);
  struct Case {
    ReviewAudioPolicy policy;
    std::optional<AudioRequest> file;
    Requests toggled;
    Requests at_open;
  };
  // Manual empties only the opening list, so the key still works. Off empties both lists, unlike
  // the answer page, where the key plays even under Off. A missing file gives the same empty plan
  // as Off.
  const Case cases[] = {{ReviewAudioPolicy::Automatic, prompt, {prompt}, {prompt}},
                        {ReviewAudioPolicy::Manual, prompt, {prompt}, {}},
                        {ReviewAudioPolicy::Off, prompt, {}, {}},
                        {ReviewAudioPolicy::Automatic, std::nullopt, {}, {}}};
  for (const Case& c : cases) {
    const PageAudioPlan plan = exam_question_audio_plan(c.policy, c.file, services_);
    EXPECT_EQ(plan.toggled, c.toggled) << static_cast<int>(c.policy);
    EXPECT_EQ(plan.at_open, c.at_open) << static_cast<int>(c.policy);
  }
  PageAudio audio(Language::English,
                  exam_question_audio_plan(ReviewAudioPolicy::Automatic, prompt, services_));
  EXPECT_EQ(audio.open(), std::nullopt);
  EXPECT_EQ(playing(audio), Requests{prompt});
  EXPECT_EQ(audio.toggle(), std::nullopt);  // Ctrl+P while it plays stops it
  EXPECT_EQ(playing(audio), std::nullopt);
}

TEST_F(ExamPageAudioTest, QuizChoicesPlayWhenSelectedAndStopWhenTheListIsLeft) {
  const AudioRequest prompt = request(1, CardSide::Prompt, 5.0);
  const AudioRequest first = request(1, CardSide::Response, 5.0);
  const AudioRequest third = request(3, CardSide::Response, 5.0);
  // The position in this array is the index that select_choice takes, so the response of card 3 is
  // choice 2. Choices 1 and 3 have no file.
  const std::array<std::optional<AudioRequest>, 4> choices{first, std::nullopt, third, std::nullopt};

  PageAudio both(Language::English,
                 quiz_question_audio_plan(QuizAudioPolicy::Both, prompt, choices, services_));
  EXPECT_EQ(both.open(), std::nullopt);
  EXPECT_EQ(playing(both), Requests{prompt});
  // Selecting a choice replaces the prompt that is still playing; the two are not queued one after
  // the other.
  EXPECT_EQ(both.select_choice(2), std::nullopt);
  EXPECT_EQ(playing(both), Requests{third});
  EXPECT_EQ(both.select_choice(1), std::nullopt);  // a choice without a file silences the last one
  EXPECT_EQ(playing(both), std::nullopt);
  EXPECT_EQ(both.select_choice(0), std::nullopt);
  both.choices_left();
  EXPECT_EQ(playing(both), std::nullopt);

  // Prompt plays the prompt only; a selection leaves it playing.
  PageAudio prompt_only(Language::English,
                        quiz_question_audio_plan(QuizAudioPolicy::Prompt, prompt, choices, services_));
  EXPECT_EQ(prompt_only.open(), std::nullopt);
  EXPECT_EQ(prompt_only.select_choice(0), std::nullopt);
  prompt_only.choices_left();
  // Leaving the list does not stop the prompt here, although it stopped the selected choice's file
  // under Both.
  EXPECT_EQ(playing(prompt_only), Requests{prompt});
  prompt_only.stop();

  // has_audio is false when the policy is Off despite all the files, and also when the policy
  // wants choices but none of them has a file.
  EXPECT_FALSE(quiz_question_audio_plan(QuizAudioPolicy::Off, prompt, choices, services_).has_audio());
  EXPECT_FALSE(quiz_question_audio_plan(QuizAudioPolicy::Choices, std::nullopt, {}, services_).has_audio());
}

TEST_F(ExamPageAudioTest, QuizReviewPlaysTheCueThenThePolicysFiles) {
  const AudioRequest prompt = request(1, CardSide::Prompt);
  const AudioRequest response = request(1, CardSide::Response);
  struct Case {
    QuizAudioPolicy policy;
    bool cues;
    bool correct;
    QuizAnswerCue cue;
    Requests at_open;
  };
  // The cue depends on the cues and correct columns, not on the policy: Off still gets the
  // Incorrect cue, and a row with cues off gets None whether the answer was right or wrong.
  // Choices plays the response here.
  const Case cases[] = {{QuizAudioPolicy::Off, true, false, QuizAnswerCue::Incorrect, {}},
                        {QuizAudioPolicy::Off, false, true, QuizAnswerCue::None, {}},
                        {QuizAudioPolicy::Prompt, true, true, QuizAnswerCue::Correct, {prompt}},
                        {QuizAudioPolicy::Choices, false, false, QuizAnswerCue::None, {response}},
                        {QuizAudioPolicy::Both, false, false, QuizAnswerCue::None, {prompt, response}}};
  for (const Case& c : cases) {
    const PageAudioPlan plan =
        quiz_review_audio_plan(c.policy, c.cues, c.correct, prompt, response, services_);
    EXPECT_EQ(plan.cue, c.cue) << static_cast<int>(c.policy);
    EXPECT_EQ(plan.at_open, c.at_open) << static_cast<int>(c.policy);
    // The key's list ignores the policy. The extra parentheses keep the macro from splitting its
    // argument at the comma inside the braces.
    EXPECT_EQ(plan.toggled, (Requests{prompt, response}));
  }
  // Off with cues plays the cue alone; the key still plays both files.
  PageAudio audio(Language::English,
                  quiz_review_audio_plan(QuizAudioPolicy::Off, true, false, prompt, response, services_));
  EXPECT_EQ(audio.open(), std::nullopt);
  EXPECT_EQ(playing(audio), Requests{});
  // The stream is opened by the playback and not by open itself, so the test waits for it before
  // it looks for the cue file.
  ASSERT_TRUE(test::wait_until([&] { return !output_.streams().empty(); }));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "run" / "brelin" / "brelin-quiz-incorrect-cue-v1.wav"));
  EXPECT_EQ(audio.toggle(), std::nullopt);
  EXPECT_EQ(playing(audio), (Requests{prompt, response}));
}

TEST_F(ExamPageAudioTest, AFileThatVanishedGivesTheStatusText) {
  const AudioRequest prompt = request(1, CardSide::Prompt);
  // The file goes after the request was made, so the plan still lists it and the failure appears
  // only when the page tries to play it.
  std::filesystem::remove(prompt.path);
  PageAudio audio(Language::Spanish,
                  exam_question_audio_plan(ReviewAudioPolicy::Automatic, prompt, services_));
  const std::optional<std::string> failure = audio.open();
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find(prompt.path.string()), std::string::npos);
  EXPECT_NE(*failure, "Could not play audio file: " + prompt.path.string());  // translated
  // The failed open left nothing playing, so the key tries the same file again and reports the
  // same text.
  EXPECT_EQ(audio.toggle(), failure);
}

}  // namespace
}  // namespace brelin
