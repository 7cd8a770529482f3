/*
 * Each operation that starts sound stages its items in the player's queue, and spawn_audio_thread
 * then empties the queue, checks the files and hands their paths to a detached thread. The player
 * and that thread share one flags object, so the player can ask for a stop or notice the end
 * without joining the thread. Stopping comes before staging, because stopping also clears the
 * queue.
 */
#include "audio/review_audio_player.h"

#include <algorithm>

#include "audio/tone_files.h"
#include "common/fork_join.h"

namespace brelin {
namespace {

const std::filesystem::path& item_path(const PlaybackItem& item) {
  if (const auto* cue = std::get_if<CueFile>(&item)) return cue->path;
  return std::get<AudioRequest>(item).path;
}

bool is_existing_regular_file(const std::filesystem::path& path) {
  // Links are followed, so a link to a regular file passes, while a folder, a pipe or a failed
  // lookup does not.
  auto kind = system_file_system().file_kind(path, FollowLinks::Yes);
  return kind && *kind == FileKind::Regular;
}

bool playback_contains_any(const ReviewAudioPlayer& player, std::span<const AudioRequest> requests) {
  if (!player.active_playback) return false;
  return std::any_of(requests.begin(), requests.end(), [&](const AudioRequest& request) {
    return audio_request_in_list(player.active_playback->items, request);
  });
}

// Queues the cue's file; false when it cannot be prepared.
bool queue_cue(ReviewAudioPlayer& player, AudioCue cue) {
  auto path = ensure_audio_cue_file(cue, *player.services.environment);
  if (!path) return false;
  player.queue.push_back(CueFile{std::move(path).value()});
  return true;
}

}  // namespace

bool audio_request_in_list(std::span<const AudioRequest> list, const AudioRequest& request) {
  return std::find(list.begin(), list.end(), request) != list.end();
}

void stop_review_audio(ReviewAudioPlayer& player) {
  // Cleared ahead of the early return, so staged items go even when nothing is playing.
  player.queue.clear();
  if (!player.active_playback) return;
  std::optional<ActivePlayback> stopping = std::exchange(player.active_playback, std::nullopt);
  // The flag goes up before the sound is cut; in the other order the thread could move on to its
  // next file between the two steps.
  stopping->flags->stop_requested = true;
  stop_current_sound();
}

void drop_finished_playback(ReviewAudioPlayer& player) {
  if (player.active_playback && player.active_playback->flags->finished) player.active_playback.reset();
}

FailurePath spawn_audio_thread(ReviewAudioPlayer& player) {
  std::vector<PlaybackItem> items(std::make_move_iterator(player.queue.begin()),
                                  std::make_move_iterator(player.queue.end()));
  // The moved-from items are dropped here, so the queue is empty on every return below, failures
  // included.
  player.queue.clear();
  if (items.empty()) return std::nullopt;
  std::vector<std::filesystem::path> paths;
  std::vector<AudioRequest> requests;
  // All files are checked before a thread exists, so one missing file keeps the whole list silent.
  // A cue followed by one card file gives two paths but one request.
  for (const PlaybackItem& item : items) {
    if (!is_existing_regular_file(item_path(item))) return item_path(item);
    paths.push_back(item_path(item));
    if (const auto* request = std::get_if<AudioRequest>(&item)) requests.push_back(*request);
  }
  auto flags = std::make_shared<PlaybackFlags>();
  // The thread owns copies of the paths and the flags because it may outlast this call and the
  // player's record; the output is held by reference and must outlive the thread.
  if (!start_unjoined(
          [paths, flags, &output = *player.services.output] { play_audio_queue(paths, flags, output); }))
    return paths.front();
  player.active_playback = ActivePlayback{std::move(requests), std::move(flags)};
  return std::nullopt;
}

FailurePath play_audio_request(ReviewAudioPlayer& player, const AudioRequest& request) {
  stop_review_audio(player);
  player.queue.push_back(request);
  return spawn_audio_thread(player);
}

FailurePath play_audio_requests(ReviewAudioPlayer& player, std::span<const AudioRequest> requests) {
  if (requests.empty()) return std::nullopt;
  stop_review_audio(player);
  // The span must not point into the active playback's items, which the stop above has already
  // destroyed.
  player.queue.assign(requests.begin(), requests.end());
  return spawn_audio_thread(player);
}

void play_summary_cue(ReviewAudioPlayer& player) {
  stop_review_audio(player);
  if (queue_cue(player, AudioCue::SummaryCue)) (void)spawn_audio_thread(player);
}

FailurePath play_card_side_audio(ReviewAudioPlayer& player, const AudioRequest& request, bool with_cue) {
  stop_review_audio(player);
  if (with_cue) {
    const AudioCue cue =
        request.requested_side == CardSide::Prompt ? AudioCue::PromptCue : AudioCue::ResponseCue;
    auto cue_path = ensure_audio_cue_file(cue, *player.services.environment);
    // The failure names the cue that could not be written, not the card file.
    if (!cue_path) return cue_path.error().path;
    player.queue.push_back(CueFile{std::move(cue_path).value()});
  }
  player.queue.push_back(request);
  return spawn_audio_thread(player);
}

FailurePath toggle_audio_requests(ReviewAudioPlayer& player, std::span<const AudioRequest> requests) {
  drop_finished_playback(player);
  if (requests.empty()) return std::nullopt;
  // One shared request is enough to stop: with A and B playing, toggling B and C stops the sound
  // and does not start C.
  if (playback_contains_any(player, requests)) {
    stop_review_audio(player);
    return std::nullopt;
  }
  return play_audio_requests(player, requests);
}

FailurePath play_quiz_feedback_audio(ReviewAudioPlayer& player, std::span<const AudioRequest> requests,
                                     QuizAnswerCue cue) {
  if (cue == QuizAnswerCue::None && requests.empty()) return std::nullopt;
  stop_review_audio(player);
  // A failed cue is ignored so that the card files still play; if there are none either, the queue
  // stays empty and no failure is reported.
  if (cue != QuizAnswerCue::None) {
    (void)queue_cue(player,
                    cue == QuizAnswerCue::Correct ? AudioCue::QuizCorrectCue : AudioCue::QuizIncorrectCue);
  }
  player.queue.insert(player.queue.end(), requests.begin(), requests.end());
  return spawn_audio_thread(player);
}

}  // namespace brelin
