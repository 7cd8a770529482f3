// The in-process WAV device behind the playback thread (internal to src/audio).
//
// It keeps the steps of a command-string device: a file is opened under an alias (decoded and queued on
// a paused output stream), played, asked for its mode, stopped and closed, each by alias, from any thread.
// "stop" may come from the GUI thread while the playback thread polls; "close" comes from the playback
// thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_output.h"

namespace brelin {

// The most bytes a WAV file may have: 256 MiB, above ten minutes of 48 kHz 16-bit stereo.
inline constexpr std::size_t kMaxWavFileBytes = std::size_t{256} << 20;

enum class WavMode { Playing, Stopped };

// Reads and decodes a WAV file and queues it on a new, paused stream; null when the file cannot be read or
// decoded or no output opens.
std::shared_ptr<OutputStream> open_wav_stream(const std::filesystem::path& path, AudioOutput& output);

class WavDevice {
 public:
  // Reads and decodes the file, opens a stream for it and queues the samples. False when the file cannot
  // be read or decoded, no output opens, or the alias is in use.
  bool open(const std::filesystem::path& path, const std::string& alias, AudioOutput& output);
  bool play(std::string_view alias);
  // None for an unknown alias.
  std::optional<WavMode> mode(std::string_view alias);
  void stop(std::string_view alias);
  void close(std::string_view alias);

 private:
  std::shared_ptr<OutputStream> find(std::string_view alias);

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<OutputStream>, std::less<>> streams_;
};

// The process-wide device; never destroyed.
WavDevice& wav_device();

}  // namespace brelin
