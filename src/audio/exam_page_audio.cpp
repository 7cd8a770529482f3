/*
 * Decides what the exam and quiz windows play and runs it. The plan functions turn a policy and
 * the files found into lists and touch no player. PageAudio keeps one such plan with its own
 * player, hands the fitting list to that player on each user action, and turns a returned failure
 * path into status text.
 */
#include "audio/exam_page_audio.h"

#include <algorithm>
#include <utility>

#include "platform/file_ops.h"
#include "settings/messages.h"

namespace brelin {
namespace {

// A side the policy leaves out is passed as none, so the collector alone settles the order. Both
// leaves the switch and uses the last return.
std::vector<AudioRequest> exam_answer_opening(ExamPostAnswerAudioPolicy policy,
                                              const std::optional<AudioRequest>& prompt,
                                              const std::optional<AudioRequest>& response) {
  switch (policy) {
    case ExamPostAnswerAudioPolicy::Off:
      return {};
    case ExamPostAnswerAudioPolicy::Question:
      return collect_post_answer_audio_requests(prompt, std::nullopt);
    case ExamPostAnswerAudioPolicy::Answer:
      return collect_post_answer_audio_requests(std::nullopt, response);
    case ExamPostAnswerAudioPolicy::Both:
      break;
  }
  return collect_post_answer_audio_requests(prompt, response);
}

bool plays_quiz_prompt(QuizAudioPolicy policy) {
  return policy == QuizAudioPolicy::Prompt || policy == QuizAudioPolicy::Both;
}

bool plays_quiz_choices(QuizAudioPolicy policy) {
  return policy == QuizAudioPolicy::Choices || policy == QuizAudioPolicy::Both;
}

}  // namespace

std::optional<std::string> could_not_play_text(Language language, const FailurePath& failure) {
  if (!failure) return std::nullopt;
  return message_could_not_play_audio_file(language, path_display_text(*failure));
}

std::vector<AudioRequest> collect_post_answer_audio_requests(const std::optional<AudioRequest>& prompt,
                                                             const std::optional<AudioRequest>& response) {
  std::vector<AudioRequest> requests;
  // The requests are copied, so a plan does not depend on the caller's optionals.
  if (prompt) requests.push_back(*prompt);
  if (response) requests.push_back(*response);
  return requests;
}

PageAudioPlan exam_question_audio_plan(ReviewAudioPolicy policy, const std::optional<AudioRequest>& prompt,
                                       AudioServices services) {
  PageAudioPlan plan;
  plan.services = services;
  // Leaves both lists empty, so has_audio() is false for this plan.
  if (!prompt || policy == ReviewAudioPolicy::Off) return plan;
  plan.toggled = {*prompt};
  if (policy == ReviewAudioPolicy::Automatic) plan.at_open = {*prompt};
  return plan;
}

PageAudioPlan exam_answer_audio_plan(ExamPostAnswerAudioPolicy policy,
                                     const std::optional<AudioRequest>& prompt,
                                     const std::optional<AudioRequest>& response, AudioServices services) {
  PageAudioPlan plan;
  plan.services = services;
  // Not filtered by the policy: under Question with both files present, at_open holds the prompt
  // alone while this list holds both.
  plan.toggled = collect_post_answer_audio_requests(prompt, response);
  plan.at_open = exam_answer_opening(policy, prompt, response);
  return plan;
}

PageAudioPlan quiz_question_audio_plan(QuizAudioPolicy policy, const std::optional<AudioRequest>& prompt,
                                       const std::array<std::optional<AudioRequest>, 4>& choices,
                                       AudioServices services) {
  PageAudioPlan plan;
  plan.services = services;
  if (prompt && plays_quiz_prompt(policy)) plan.at_open = {*prompt};
  const bool any_choice =
      std::any_of(choices.begin(), choices.end(), [](const auto& c) { return c.has_value(); });
  // Copies all four entries, the empty ones too, so that an index into the list equals the
  // choice's position. If only the third choice has a file, index 2 plays it and index 0 stops the
  // sound.
  if (any_choice && plays_quiz_choices(policy)) plan.choices.assign(choices.begin(), choices.end());
  return plan;
}

PageAudioPlan quiz_review_audio_plan(QuizAudioPolicy policy, bool cues, bool correct,
                                     const std::optional<AudioRequest>& prompt,
                                     const std::optional<AudioRequest>& response, AudioServices services) {
  PageAudioPlan plan;
  plan.services = services;
  plan.toggled = collect_post_answer_audio_requests(prompt, response);
  if (cues) plan.cue = correct ? QuizAnswerCue::Correct : QuizAnswerCue::Incorrect;
  // The policy's Choices part applies to the response side here. With Prompt, cues on and a wrong
  // answer, the plan has the Incorrect cue and the prompt's file.
  plan.at_open = collect_post_answer_audio_requests(plays_quiz_prompt(policy) ? prompt : std::nullopt,
                                                    plays_quiz_choices(policy) ? response : std::nullopt);
  return plan;
}

// The player is built from plan_, because the parameter has been moved from by then. This relies
// on plan_ being declared before player_, as members are initialised in declaration order.
PageAudio::PageAudio(Language language, PageAudioPlan plan)
    : language_(language), plan_(std::move(plan)), player_(plan_.services) {}

PageAudio::~PageAudio() { stop(); }

std::optional<std::string> PageAudio::open() {
  return could_not_play_text(language_, play_quiz_feedback_audio(player_, plan_.at_open, plan_.cue));
}

std::optional<std::string> PageAudio::toggle() {
  // Returning early leaves the player alone, so the key does not disturb a sound that started at
  // opening.
  if (plan_.toggled.empty()) return std::nullopt;
  return toggle_exam_audio(player_, language_, plan_.toggled);
}

std::optional<std::string> PageAudio::select_choice(std::size_t index) {
  // When choices play nothing, a selection must not cut off the prompt that may still sound from
  // the opening.
  if (plan_.choices.empty()) return std::nullopt;
  // Stops the previous choice's sound, which would otherwise go on under a choice that has no
  // file. An index past the end is treated the same way.
  if (index >= plan_.choices.size() || !plan_.choices[index]) {
    stop();
    return std::nullopt;
  }
  return could_not_play_text(language_, play_audio_request(player_, *plan_.choices[index]));
}

void PageAudio::choices_left() {
  // The same guard as in select_choice: moving the focus away must not silence the prompt in a
  // window whose choices play nothing.
  if (!plan_.choices.empty()) stop();
}

void PageAudio::stop() { stop_review_audio(player_); }

std::optional<std::string> toggle_exam_audio(ReviewAudioPlayer& player, Language language,
                                             std::span<const AudioRequest> requests) {
  return could_not_play_text(language, toggle_audio_requests(player, requests));
}

}  // namespace brelin
