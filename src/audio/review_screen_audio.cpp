/*
 * Decides from a snapshot of the review screen whether card audio should start, go on or stop, and
 * leaves the playing to the review audio player. Automatic play relies on last_autoplayed, which
 * outlives the playback itself, to tell a mere refresh from a newly shown side.
 */
#include "audio/review_screen_audio.h"

namespace brelin {
namespace {

// Stops a playback that does not belong to the side the session shows now.
void keep_shown_side_in_step(ReviewAudioPlayer& player, const ReviewScreenAudio& screen) {
  if (!screen.session_running || !player.active_playback) return;
  if (screen.policy == ReviewAudioPolicy::Off || !screen.has_current_item || !screen.shown_side ||
      !audio_request_in_list(player.active_playback->items, *screen.shown_side)) {
    stop_review_audio(player);
  }
}

}  // namespace

FailurePath autoplay_review_audio(ReviewAudioPlayer& player, const ReviewScreenAudio& screen) {
  drop_finished_playback(player);
  keep_shown_side_in_step(player, screen);
  switch (screen.policy) {
    case ReviewAudioPolicy::Manual:
      return std::nullopt;
    case ReviewAudioPolicy::Off:
      // Forgetting the side lets it play again once the policy returns to Automatic; Manual keeps
      // it, so the same side would stay silent.
      player.last_autoplayed.reset();
      stop_review_audio(player);
      return std::nullopt;
    case ReviewAudioPolicy::Automatic:
      break;
  }
  if (!screen.session_running || !screen.has_current_item || !screen.shown_side) {
    player.last_autoplayed.reset();
    return std::nullopt;
  }
  const AudioRequest& shown = *screen.shown_side;
  FailurePath failure;
  if (player.last_autoplayed != shown) failure = play_card_side_audio(player, shown, screen.cues);
  // Recorded even after a failure, so a missing file is not tried and reported again at each
  // refresh.
  player.last_autoplayed = shown;
  return failure;
}

FailurePath toggle_current_card_audio(ReviewAudioPlayer& player, const ReviewScreenAudio& screen) {
  drop_finished_playback(player);
  if (screen.policy == ReviewAudioPolicy::Off || !screen.session_running || !screen.has_current_item ||
      !screen.shown_side) {
    return std::nullopt;
  }
  if (player.active_playback && audio_request_in_list(player.active_playback->items, *screen.shown_side)) {
    // last_autoplayed stays as it is, so the next refresh does not restart a side the user has
    // just silenced.
    stop_review_audio(player);
    return std::nullopt;
  }
  return play_card_side_audio(player, *screen.shown_side, false);
}

}  // namespace brelin
