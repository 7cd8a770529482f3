// The review audio operations that read the application state: the audio of the card side the session
// shows, the selected card's audio, the autoplay after each refresh of the main window, the play key of the
// session and of the card list, and the audio at the end of a pass.
//
// The look-ups take the state shared; the operations that play or stop take it exclusively (they change its
// player). Those that can fail give the text for the main window's status label, "Could not play audio file:
// {path}" in the state's language, and none when nothing failed.
//
// Threads: the GUI thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "audio/review_screen_audio.h"
#include "common/result.h"

namespace brelin {

// The audio file of the side the session shows now (the response once it is revealed); none when the policy
// is Off, no session runs, the session has no current item, or the side has no file.
std::optional<AudioRequest> current_card_side_audio(const AppState& state);
// The same for the current item `current` already found.
std::optional<AudioRequest> current_side_audio_file(const AppState& state, const StudyItem* current);

// The selected card's requests, prompt side first: none while a session runs, under the policy Off, without
// a selection or without a file. Errors: the text of the reversed-card query.
[[nodiscard]] Result<std::optional<std::vector<AudioRequest>>, std::string> selected_card_audio_requests(
    const AppState& state);
// The same for the selected item `selected` already found.
[[nodiscard]] Result<std::optional<std::vector<AudioRequest>>, std::string> selected_card_audio_requests(
    const AppState& state, const StudyItem* selected);

// True exactly when selected_card_audio_requests gives a list (an error counts as no audio).
bool selected_card_has_audio(const AppState& state);

// What the main window shows, as the player's review screen operations read it.
ReviewScreenAudio review_screen_audio(const AppState& state);

// After every refresh of the ready screen, with what the refresh read (review_screen_audio of its reads).
std::optional<std::string> autoplay_review_audio(AppState& state, const ReviewScreenAudio& screen);
// The same, looking the shown side up.
std::optional<std::string> autoplay_review_audio(AppState& state);

// The session's play key (p or Ctrl+P) and the review audio button.
std::optional<std::string> toggle_current_card_audio(AppState& state);

// Ctrl+P in the card list and the ready screen's audio button.
std::optional<std::string> toggle_selected_card_audio(AppState& state);

// The end of a pass: the summary cue under the Automatic policy with cues on, otherwise silence.
void play_end_of_pass_audio(AppState& state);

// Stops the state's review audio (commands that leave the current screen).
void stop_review_audio(AppState& state);

}  // namespace brelin
