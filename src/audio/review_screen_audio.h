// When the review screen's audio plays by itself, and the study session's audio toggle, on values that
// the application state supplies (see app/ for the operations that read them from the state).
//
// Each shown card side plays once automatically under the Automatic policy: refreshes that show the same
// side again do not replay it, while moving to another card or side, or showing a side without audio in
// between, makes it play again. GUI thread only.
#pragma once

#include <optional>

#include "audio/review_audio_player.h"
#include "settings/app_config.h"

namespace brelin {

// What the main window shows, as far as its audio goes.
struct ReviewScreenAudio {
  ReviewAudioPolicy policy = ReviewAudioPolicy::Off;
  bool cues = false;  // the prompt and response cue tones play before card audio
  bool session_running = false;
  bool has_current_item = false;  // the session has a card at its cursor
  // The audio file of the side shown now (the response once the answer is revealed), when a session runs
  // with a current item under a policy other than Off and the side has a file.
  std::optional<AudioRequest> shown_side;
};

// After each refresh of the main window: drops a finished playback; during a session stops audio that no
// longer belongs to the shown side; then Off stops everything, Manual leaves the rest alone, and Automatic
// plays the shown side (with its cue when cues are on) unless it was the side played last.
FailurePath autoplay_review_audio(ReviewAudioPlayer& player, const ReviewScreenAudio& screen);

// The session's play key and audio button: drops a finished playback; when the policy is not Off, a
// session runs and the shown side has a file, stops it if it plays, else plays it without a cue.
FailurePath toggle_current_card_audio(ReviewAudioPlayer& player, const ReviewScreenAudio& screen);

}  // namespace brelin
