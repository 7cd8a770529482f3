/*
 * Plays files one after the other on the calling thread and lets another thread silence the one
 * that sounds. Each path goes from play_audio_queue through run_audio_playback to the Opus or the
 * WAV routine, which starts the sound and then polls until it ends or the stop flag is set. Both
 * routines put their sound into a shared slot before they read the flag. Whoever stops playback
 * must therefore set the flag first and call stop_current_sound second; in the other order a sound
 * that starts in between can be missed.
 */
#include "audio/audio_playback.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/opus_decoder.h"
#include "audio/wav_device.h"
#include "common/ascii_text.h"

namespace brelin {
namespace {

// Bounds the delay: a stop request or the end of a file is noticed about 25 ms later at worst,
// plus the time of the calls in the loop.
constexpr auto kPollInterval = std::chrono::milliseconds(25);

// What sounds at the moment, shared by every playback thread and read by stop_current_sound.
struct PlaybackSlots {
  std::atomic<std::uint64_t> next_alias_number{1};
  std::mutex alias_mutex;
  std::optional<std::string> current_alias;
  std::mutex stream_mutex;
  std::shared_ptr<OutputStream> current_stream;
};

PlaybackSlots& playback_slots() {
  static auto* slots = new PlaybackSlots;  // never destroyed: playback threads may run past exit
  return *slots;
}

void set_current_alias(const std::string& alias) {
  auto& slots = playback_slots();
  std::lock_guard lock(slots.alias_mutex);
  slots.current_alias = alias;
}

// Ends a WAV playback: clears the slot while it still names this alias (a newer thread's stays), then closes.
void close_wav_alias(const std::string& alias) {
  auto& slots = playback_slots();
  {
    std::lock_guard lock(slots.alias_mutex);
    if (slots.current_alias == alias) slots.current_alias.reset();
  }
  wav_device().close(alias);
}

void set_current_stream(const std::shared_ptr<OutputStream>& stream) {
  auto& slots = playback_slots();
  std::lock_guard lock(slots.stream_mutex);
  slots.current_stream = stream;
}

// Another thread may have put its own stream into the slot meanwhile. Comparing the pointers
// leaves that one in place, so stop_current_sound can still reach it.
void release_output_stream(const std::shared_ptr<OutputStream>& stream) {
  auto& slots = playback_slots();
  std::lock_guard lock(slots.stream_mutex);
  if (slots.current_stream == stream) slots.current_stream.reset();
}

bool is_opus_path(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return ascii_lowercase(extension) == ".opus";
}

bool play_wav(const std::filesystem::path& path, const std::atomic<bool>& stop_requested,
              AudioOutput& output) {
  const std::string alias = next_wav_alias();
  WavDevice& device = wav_device();
  if (!device.open(path, alias, output)) return false;
  // The alias goes into the slot before the flag is read: either the GUI thread finds it there and stops
  // it, or this thread sees the flag.
  set_current_alias(alias);
  if (stop_requested) {
    device.stop(alias);
    close_wav_alias(alias);
    return true;
  }
  // The alias is open and in the slot by now, so a failed start has to close it and clear the slot
  // as well.
  if (!device.play(alias)) {
    close_wav_alias(alias);
    return false;
  }
  for (;;) {
    if (stop_requested) {
      device.stop(alias);
      close_wav_alias(alias);
      return true;
    }
    auto mode = device.mode(alias);
    if (!mode) {
      close_wav_alias(alias);
      return false;
    }
    // Leaves the loop for every mode but Playing, so both a file that played out and one halted by
    // stop_current_sound end here and count as played.
    if (*mode != WavMode::Playing) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  close_wav_alias(alias);
  return true;
}

bool play_opus(const std::filesystem::path& path, const std::atomic<bool>& stop_requested,
               AudioOutput& output) {
  auto audio = decode_opus_file(path);
  if (!audio) return false;
  std::shared_ptr<OutputStream> stream = output.open_stream(audio->channels, audio->sample_rate);
  if (!stream) return false;
  set_current_stream(stream);
  // Nothing has been queued yet, so giving up the stream is enough here and no stop() is needed.
  if (stop_requested) {
    release_output_stream(stream);
    return true;
  }
  if (stream->queue(audio->samples)) {
    stream->start();
    while (!stop_requested && !stream->has_nothing_left()) std::this_thread::sleep_for(kPollInterval);
  }
  // The flag can end the wait while samples are still queued; stop() drops them.
  if (stop_requested) stream->stop();
  release_output_stream(stream);
  return true;
}

}  // namespace

std::string next_wav_alias() {
  return "brelin_review_audio_" + std::to_string(playback_slots().next_alias_number.fetch_add(1));
}

void play_audio_queue(std::vector<std::filesystem::path> paths, std::shared_ptr<PlaybackFlags> flags,
                      AudioOutput& output) {
  for (const auto& path : paths) {
    if (flags->stop_requested) break;
    run_audio_playback(path, flags->stop_requested, output);
    if (flags->stop_requested) break;
  }
  // Also reached when a stop request broke the loop, so the flag means that this thread plays
  // nothing more, not that every path was played.
  flags->finished = true;
}

bool run_audio_playback(const std::filesystem::path& path, const std::atomic<bool>& stop_requested,
                        AudioOutput& output) {
  return is_opus_path(path) ? play_opus(path, stop_requested, output)
                            : play_wav(path, stop_requested, output);
}

void stop_current_sound() {
  auto& slots = playback_slots();
  std::optional<std::string> alias;
  {
    std::lock_guard lock(slots.alias_mutex);
    alias = slots.current_alias;
  }
  if (alias) wav_device().stop(*alias);
  std::shared_ptr<OutputStream> stream;
  {
    std::lock_guard lock(slots.stream_mutex);
    // The copied shared_ptr keeps the stream alive through stop(), even if the playback thread
    // releases its own reference in between.
    stream = slots.current_stream;
  }
  if (stream) stream->stop();
}

}  // namespace brelin
