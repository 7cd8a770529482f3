/*
 * Plays WAV files through output streams kept in a map by alias. Opening decodes the whole file
 * and queues it before the stream enters the map; the other calls look the stream up and act on
 * it. The mutex guards the map alone, not the calls on a stream.
 */
#include "audio/wav_device.h"

#include "audio/wav_format.h"
#include "platform/file_system.h"

namespace brelin {

std::shared_ptr<OutputStream> open_wav_stream(const std::filesystem::path& path, AudioOutput& output) {
  auto bytes = read_file_at_most(path, kMaxWavFileBytes);
  if (!bytes) return nullptr;
  auto audio = decode_wav_bytes(*bytes);
  if (!audio) return nullptr;
  std::shared_ptr<OutputStream> stream = output.open_stream(audio->channels, audio->sample_rate);
  if (!stream || !stream->queue(audio->samples)) return nullptr;
  return stream;
}

bool WavDevice::open(const std::filesystem::path& path, const std::string& alias, AudioOutput& output) {
  // Reading and decoding come before the lock, so calls for other aliases do not wait for them.
  std::shared_ptr<OutputStream> stream = open_wav_stream(path, output);
  if (!stream) return false;
  std::lock_guard lock(mutex_);
  // emplace leaves an existing entry alone: a taken alias keeps its stream.
  return streams_.emplace(alias, std::move(stream)).second;
}

bool WavDevice::play(std::string_view alias) {
  auto stream = find(alias);
  if (!stream) return false;
  stream->start();
  return true;
}

std::optional<WavMode> WavDevice::mode(std::string_view alias) {
  auto stream = find(alias);
  if (!stream) return std::nullopt;
  return stream->has_nothing_left() ? WavMode::Stopped : WavMode::Playing;
}

void WavDevice::stop(std::string_view alias) {
  if (auto stream = find(alias)) stream->stop();
}

void WavDevice::close(std::string_view alias) {
  std::shared_ptr<OutputStream> closing;
  {
    std::lock_guard lock(mutex_);
    auto found = streams_.find(alias);
    if (found == streams_.end()) return;
    // Erasing without this move could destroy the stream under the lock.
    closing = std::move(found->second);
    streams_.erase(found);
  }
  // The stream closes here, outside the lock, unless a stop holds it a moment longer.
}

std::shared_ptr<OutputStream> WavDevice::find(std::string_view alias) {
  std::lock_guard lock(mutex_);
  auto found = streams_.find(alias);
  // The caller gets its own reference, so a concurrent close cannot destroy the stream during the
  // call.
  return found == streams_.end() ? nullptr : found->second;
}

WavDevice& wav_device() {
  static auto* device = new WavDevice;  // never destroyed: playback threads may run past exit
  return *device;
}

}  // namespace brelin
