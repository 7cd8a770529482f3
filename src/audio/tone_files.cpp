/*
 * Prepares tone files on demand and plays them on streams of their own, apart from the review
 * player's queue and flags. A tone's file is written only when its name is free, then decoded and
 * started, and a small thread holds the stream until it runs dry. If any step fails, the caller's
 * bell function stands in.
 */
#include "audio/tone_files.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/wav_device.h"
#include "common/fork_join.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/private_folder.h"

namespace brelin {
namespace {

// Decodes the file and starts it on a new stream; a detached thread keeps the stream open until it has
// played out. False when nothing could be started.
bool start_detached_sound(const std::filesystem::path& path, AudioOutput& output) {
  std::shared_ptr<OutputStream> stream = open_wav_stream(path, output);
  if (!stream) return false;
  // Must come before the thread starts: a stream not yet started reports nothing left, and the
  // waiting loop would end at once.
  stream->start();
  // The captured pointer keeps the stream open after this function returns. If no thread can be
  // had, the last reference goes here and the caller falls back to the bell.
  return start_unjoined([stream] {
    while (!stream->has_nothing_left()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  });
}

}  // namespace

std::string tone_file_error_text(const ToneFileError& error) {
  return "could not write tone file " + path_display_text(error.path) + ": " + error.cause.text;
}

Result<std::filesystem::path, ToneFileError> ensure_tone_file(const ToneSpec& tone,
                                                              const Environment& environment) {
  const std::filesystem::path path = private_user_folder_path(environment) / tone.file_name;
  auto folder = ensure_private_user_folder(environment);
  if (!folder) return Err{ToneFileError{path, std::move(folder).error()}};
  // Links are not followed, so even a dangling link counts as a taken name and nothing is written
  // through it.
  auto kind = system_file_system().file_kind(path, FollowLinks::No);
  if (!kind) return Err{ToneFileError{path, std::move(kind).error()}};
  if (*kind != FileKind::Missing) return path;
  auto written = write_file_without_replacing(path, synthesize_tone_wav(tone.segments));
  if (!written) return Err{ToneFileError{path, std::move(written).error()}};
  return path;
}

Result<std::filesystem::path, ToneFileError> ensure_audio_cue_file(AudioCue cue,
                                                                   const Environment& environment) {
  return ensure_tone_file(audio_cue_tone(cue), environment);
}

void play_tone_file(const ToneSpec& tone, const BellFunction& bell, AudioServices services) {
  auto path = ensure_tone_file(tone, *services.environment);
  if (path && start_detached_sound(*path, *services.output)) return;
  // A tone with 0 bells still rings once, and one with 2 rings twice.
  for (unsigned ring = 0; ring < std::max(tone.bells, 1u); ++ring) bell();
}

void play_review_notification(bool more_reviews_due, const BellFunction& bell, AudioServices services) {
  play_tone_file(
      notification_tone(more_reviews_due ? NotificationTone::MoreReviewsDue : NotificationTone::ReviewDue),
      bell, services);
}

}  // namespace brelin
