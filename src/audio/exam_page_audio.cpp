#include "audio/exam_page_audio.h"

#include "platform/file_ops.h"
#include "settings/messages.h"

namespace brelin {
namespace {

// The requests the page plays when it opens.
std::vector<AudioRequest> requests_for_policy(ExamPostAnswerAudioPolicy policy,
                                              const std::optional<AudioRequest>& prompt,
                                              const std::optional<AudioRequest>& response,
                                              const std::vector<AudioRequest>& available) {
  switch (policy) {
    case ExamPostAnswerAudioPolicy::Off:
      return {};
    case ExamPostAnswerAudioPolicy::Question:
      return collect_post_answer_audio_requests(prompt, std::nullopt);
    case ExamPostAnswerAudioPolicy::Answer:
      return collect_post_answer_audio_requests(std::nullopt, response);
    case ExamPostAnswerAudioPolicy::Both:
      return available;
  }
  return {};
}

}  // namespace

std::optional<std::string> could_not_play_text(Language language, const FailurePath& failure) {
  if (!failure) return std::nullopt;
  return message_could_not_play_audio_file(language, path_display_text(*failure));
}

std::vector<AudioRequest> collect_post_answer_audio_requests(const std::optional<AudioRequest>& prompt,
                                                             const std::optional<AudioRequest>& response) {
  std::vector<AudioRequest> requests;
  if (prompt) requests.push_back(*prompt);
  if (response) requests.push_back(*response);
  return requests;
}

ExamPageAudioStart play_exam_post_answer_audio(Language language, ExamPostAnswerAudioPolicy policy,
                                               const std::optional<AudioRequest>& prompt,
                                               const std::optional<AudioRequest>& response,
                                               AudioServices services) {
  std::vector<AudioRequest> available = collect_post_answer_audio_requests(prompt, response);
  if (available.empty()) return {};
  ExamPageAudioStart start;
  start.page_audio = ExamPageAudio{ReviewAudioPlayer(services), {}};
  const std::vector<AudioRequest> now = requests_for_policy(policy, prompt, response, available);
  if (!now.empty()) start.status_text = play_exam_audio_requests(start.page_audio->player, language, now);
  start.page_audio->available = std::move(available);
  return start;
}

std::optional<std::string> play_exam_audio_requests(ReviewAudioPlayer& player, Language language,
                                                    std::span<const AudioRequest> requests) {
  return could_not_play_text(language, play_audio_requests(player, requests));
}

std::optional<std::string> toggle_exam_audio(ReviewAudioPlayer& player, Language language,
                                             std::span<const AudioRequest> requests) {
  return could_not_play_text(language, toggle_audio_requests(player, requests));
}

}  // namespace brelin
