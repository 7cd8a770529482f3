// The review audio player: starts and stops the playback of card audio and cue tones.
//
// A player lives on the GUI thread: the application state holds one, and each exam or quiz dialog makes
// its own. An operation that starts sound first stops the player's previous playback, checks that every
// file it queued exists, and starts a new detached playback thread; at most one playback per player is
// current, though an older thread may still be ending. Stopping any player also silences whatever file
// sounds at that moment in the process (the process-wide slots of audio_playback.h).
//
// The "failure path" the operations return is none when the thread started or there was nothing to start,
// and otherwise the first queued file that is not an existing regular file (nothing then plays). Callers
// show it as "Could not play audio file: {path}".
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "audio/audio_output.h"
#include "audio/audio_playback.h"
#include "audio/card_audio_files.h"
#include "platform/locale.h"

namespace brelin {

// What the player needs from the process: the sound output and the environment that locates the private
// folder of the cue files. Both outlive every player.
struct AudioServices {
  AudioOutput* output = &system_audio_output();
  const Environment* environment = &system_environment();

  friend bool operator==(const AudioServices&, const AudioServices&) = default;
};

// A queued cue tone file.
struct CueFile {
  std::filesystem::path path;
};

using PlaybackItem = std::variant<CueFile, AudioRequest>;

// The playback that was started last and not yet stopped.
struct ActivePlayback {
  std::vector<AudioRequest> items;  // the card files of the started queue, in order (cues left out)
  std::shared_ptr<PlaybackFlags> flags;
};

struct ReviewAudioPlayer {
  ReviewAudioPlayer() = default;
  explicit ReviewAudioPlayer(AudioServices with_services) : services(with_services) {}

  AudioServices services{};
  std::deque<PlaybackItem> queue;  // staging only: empty between operations
  std::optional<ActivePlayback> active_playback;
  std::optional<AudioRequest> last_autoplayed;
};

using FailurePath = std::optional<std::filesystem::path>;

enum class QuizAnswerCue { None, Correct, Incorrect };

// True when an element of `list` equals `request`.
bool audio_request_in_list(std::span<const AudioRequest> list, const AudioRequest& request);

// Empties the queue, and when a playback is active: sets its stop flag, stops the sound of this moment
// without waiting (stop_current_sound), and forgets it. The thread ends by itself.
void stop_review_audio(ReviewAudioPlayer& player);

// Forgets an active playback whose thread has finished (nothing is stopped).
void drop_finished_playback(ReviewAudioPlayer& player);

// Moves the queue into a new playback thread after checking every path. An empty queue gives none and
// changes nothing. When the system refuses a thread, the first queued path is the failure path.
FailurePath spawn_audio_thread(ReviewAudioPlayer& player);

// Stops, queues the request and starts.
FailurePath play_audio_request(ReviewAudioPlayer& player, const AudioRequest& request);

// An empty list does nothing (a running playback goes on); otherwise stops and plays the list in order.
FailurePath play_audio_requests(ReviewAudioPlayer& player, std::span<const AudioRequest> requests);

// Stops and plays the session-summary cue; a cue file that cannot be written and a failure are dropped.
void play_summary_cue(ReviewAudioPlayer& player);

// Stops and plays the request, after the cue tone of its requested side when `with_cue` is set. A cue file
// that cannot be written is the failure path (nothing plays).
FailurePath play_card_side_audio(ReviewAudioPlayer& player, const AudioRequest& request, bool with_cue);

// Drops a finished playback; an empty list does nothing. Stops when one of the listed requests is playing,
// otherwise plays the list from its start.
FailurePath toggle_audio_requests(ReviewAudioPlayer& player, std::span<const AudioRequest> requests);

// With no cue and an empty list nothing happens. Otherwise stops, queues the answer's cue (left out when
// its file cannot be written) and then the list, and starts.
FailurePath play_quiz_feedback_audio(ReviewAudioPlayer& player, std::span<const AudioRequest> requests,
                                     QuizAnswerCue cue);

}  // namespace brelin
