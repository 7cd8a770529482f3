// Card audio in the exam and quiz windows: the question dialogs, the grading and review pages and the
// quiz's answer review. Each window decides once, as it opens, what it may play (a PageAudioPlan) and
// then plays it through a player of its own (PageAudio). A file that cannot be played gives the text for
// the window's status label, "Could not play audio file: {path}". GUI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/review_audio_player.h"
#include "settings/app_config.h"
#include "settings/language.h"

namespace brelin {

// What one window plays. Empty lists and no cue mean the window has no player at all.
struct PageAudioPlan {
  std::vector<AudioRequest> toggled;  // what the play key and the audio button stop or start
  std::vector<AudioRequest> at_open;  // played as the window opens, after the cue
  QuizAnswerCue cue = QuizAnswerCue::None;
  // The quiz question's choices, by position: each one's file plays when it is selected. Empty when the
  // choices play nothing (the policy, or no choice has a file).
  std::vector<std::optional<AudioRequest>> choices;
  AudioServices services{};

  bool has_audio() const {
    return !toggled.empty() || !at_open.empty() || cue != QuizAnswerCue::None || !choices.empty();
  }
  friend bool operator==(const PageAudioPlan&, const PageAudioPlan&) = default;
};

// The requests present, the prompt side's first.
std::vector<AudioRequest> collect_post_answer_audio_requests(const std::optional<AudioRequest>& prompt,
                                                             const std::optional<AudioRequest>& response);

// An exam question: with a prompt file under a policy other than Off, the play key toggles it, and
// Automatic plays it at once. Nothing otherwise.
PageAudioPlan exam_question_audio_plan(ReviewAudioPolicy policy, const std::optional<AudioRequest>& prompt,
                                       AudioServices services = {});

// An exam grading or review page: the play key toggles both sides' files whatever the policy; at opening
// Off plays nothing, Question the prompt side, Answer the response side, Both both.
PageAudioPlan exam_answer_audio_plan(ExamPostAnswerAudioPolicy policy,
                                     const std::optional<AudioRequest>& prompt,
                                     const std::optional<AudioRequest>& response,
                                     AudioServices services = {});

// A quiz question: Prompt and Both play the prompt's file at opening; Choices and Both play a selected
// choice's file when at least one choice has one. The quiz question has no play key.
PageAudioPlan quiz_question_audio_plan(QuizAudioPolicy policy, const std::optional<AudioRequest>& prompt,
                                       const std::array<std::optional<AudioRequest>, 4>& choices,
                                       AudioServices services = {});

// A quiz answer's review page: the answer's cue when cues are on, then by policy Prompt the prompt side,
// Choices the response side, Both both; the play key toggles both sides' files.
PageAudioPlan quiz_review_audio_plan(QuizAudioPolicy policy, bool cues, bool correct,
                                     const std::optional<AudioRequest>& prompt,
                                     const std::optional<AudioRequest>& response,
                                     AudioServices services = {});

// One window's player over its plan. Every operation gives the status text when a file could not be
// played, none otherwise; playback stops when the PageAudio goes away.
class PageAudio {
 public:
  PageAudio(Language language, PageAudioPlan plan);
  PageAudio(const PageAudio&) = delete;
  PageAudio& operator=(const PageAudio&) = delete;
  ~PageAudio();

  // The cue and the opening list.
  std::optional<std::string> open();
  // The play key: stops the toggled list when one of it plays, else plays it; nothing without a list.
  std::optional<std::string> toggle();
  // A quiz choice was selected: plays its file, or stops when it has none; nothing when choices play
  // nothing.
  std::optional<std::string> select_choice(std::size_t index);
  // The choices list lost the focus: stops when choices play.
  void choices_left();
  void stop();

  const PageAudioPlan& plan() const { return plan_; }
  const ReviewAudioPlayer& player() const { return player_; }

 private:
  Language language_;
  PageAudioPlan plan_;
  ReviewAudioPlayer player_;
};

// Stops the list when one of its requests plays, otherwise plays it from its start; gives the status text
// when a file could not be played.
std::optional<std::string> toggle_exam_audio(ReviewAudioPlayer& player, Language language,
                                             std::span<const AudioRequest> requests);

// "Could not play audio file: {path}" in `language` for a failure path, none otherwise.
std::optional<std::string> could_not_play_text(Language language, const FailurePath& failure);

}  // namespace brelin
