// The tone files: written once into the user's private folder ($XDG_RUNTIME_DIR/brelin, else
// /tmp/brelin-{uid}) and played from there.
//
// A file that exists under a tone's name is used as it is and never rewritten, so a changed tone needs a
// new name. A missing one is synthesised into a temporary file and linked into place, so a partial write
// never stays under the tone's name. Everything here runs on the GUI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "audio/review_audio_player.h"
#include "audio/tones.h"
#include "common/result.h"
#include "platform/io_error.h"
#include "platform/locale.h"

namespace brelin {

// A tone file that could not be prepared: its path and the cause.
struct ToneFileError {
  std::filesystem::path path;
  IoError cause;
};

// "could not write tone file {path}: {cause}".
std::string tone_file_error_text(const ToneFileError& error);

// The path of the tone's file, written first when nothing has that name yet.
// Errors: the private folder cannot be made or is not this user's, the name cannot be examined, or the
// file cannot be written; the error's path is the tone's path.
[[nodiscard]] Result<std::filesystem::path, ToneFileError> ensure_tone_file(const ToneSpec& tone,
                                                                            const Environment& environment);
[[nodiscard]] Result<std::filesystem::path, ToneFileError> ensure_audio_cue_file(
    AudioCue cue, const Environment& environment);

// Sounds the system bell once. The GUI supplies it (wxBell); tests count the calls.
using BellFunction = std::function<void()>;

// Prepares the tone's file and plays it at once on a thread of its own, beside any card audio (the review
// players do not stop it). When the file cannot be written, read, decoded or sent to an output device, the
// bell sounds the tone's number of times instead (at least once).
void play_tone_file(const ToneSpec& tone, const BellFunction& bell, AudioServices services = {});

// "brelin-more-reviews-due-v1.wav" (2 bells) when more reviews became due, else "brelin-review-due-v1.wav"
// (1 bell), as play_tone_file plays them.
void play_review_notification(bool more_reviews_due, const BellFunction& bell, AudioServices services = {});

}  // namespace brelin
