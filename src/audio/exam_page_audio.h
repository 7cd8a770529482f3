// Card audio on the exam's pages (the question dialog and the grading and review pages) and in the quiz's
// answer review. Each page has a player of its own; a file that cannot be played gives the text for the
// page's status label, "Could not play audio file: {path}". GUI thread only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/review_audio_player.h"
#include "settings/app_config.h"
#include "settings/language.h"

namespace brelin {

// A grading or review page's audio: its player and every request of the answer's card.
struct ExamPageAudio {
  ReviewAudioPlayer player;
  std::vector<AudioRequest> available;  // never empty
};

// The requests present, the prompt side's first.
std::vector<AudioRequest> collect_post_answer_audio_requests(const std::optional<AudioRequest>& prompt,
                                                             const std::optional<AudioRequest>& response);

// What a page opening with audio gets: its page audio (none when the card has no audio on either side) and
// the status text to show (none when everything that should play started).
struct ExamPageAudioStart {
  std::optional<ExamPageAudio> page_audio;
  std::optional<std::string> status_text;
};

// Makes the page audio and plays what the policy asks for at once: Off nothing, Question the prompt side,
// Answer the response side, Both all of it. The page's play key later toggles all available requests,
// whatever the policy.
ExamPageAudioStart play_exam_post_answer_audio(Language language, ExamPostAnswerAudioPolicy policy,
                                               const std::optional<AudioRequest>& prompt,
                                               const std::optional<AudioRequest>& response,
                                               AudioServices services = {});

// Plays the list; gives the status text when a file could not be played.
std::optional<std::string> play_exam_audio_requests(ReviewAudioPlayer& player, Language language,
                                                    std::span<const AudioRequest> requests);

// Stops the list when one of its requests plays, otherwise plays it from its start; gives the status text
// when a file could not be played.
std::optional<std::string> toggle_exam_audio(ReviewAudioPlayer& player, Language language,
                                             std::span<const AudioRequest> requests);

// "Could not play audio file: {path}" in `language` for a failure path, none otherwise.
std::optional<std::string> could_not_play_text(Language language, const FailurePath& failure);

}  // namespace brelin
