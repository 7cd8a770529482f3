// The playback thread: plays a list of files one after the other until the list ends or a stop is asked.
//
// Opus files (extension "opus" in any case) are decoded whole into memory and sent to an output stream;
// every other file goes through the WAV device, which keeps MCI's open/play/status/stop/close steps under
// a numbered alias ("brelin_review_audio_1", "..._2", ...). Two process-wide slots name what sounds at the
// moment (the WAV alias and the Opus stream), so stop_current_sound can silence it from the GUI thread
// without waiting. A file that cannot be played is skipped silently. The slots are never destroyed, so a
// thread still playing when the program exits does no harm.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_output.h"

namespace brelin {

// The flags a player shares with its playback thread.
struct PlaybackFlags {
  std::atomic<bool> stop_requested{false};  // set by the GUI thread
  std::atomic<bool> finished{false};        // set by the playback thread after its last file
};

// The thread body: plays each path in order, stopping before the next one once a stop was asked, then
// sets `finished`.
void play_audio_queue(std::vector<std::filesystem::path> paths, std::shared_ptr<PlaybackFlags> flags,
                      AudioOutput& output);

// Plays one file to its end or until `stop_requested`: true when it played or was stopped, false when it
// could not be played.
bool run_audio_playback(const std::filesystem::path& path, const std::atomic<bool>& stop_requested,
                        AudioOutput& output);

// Stops what a playback thread sounds at this moment: sends "stop" to the alias in the WAV slot and stops
// the stream in the Opus slot. Each slot's lock is held only to copy its value. Any thread may call it.
void stop_current_sound();

// "brelin_review_audio_" and a number from a process-wide counter that starts at 1.
std::string next_wav_alias();

}  // namespace brelin
