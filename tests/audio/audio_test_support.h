// Shared pieces of the audio tests: an output that records what was queued, sound fixtures made at test
// time, and a program folder holding a voice program.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "audio/review_audio_player.h"

namespace brelin::test {

// One stream the player opened, and what it queued on it.
struct RecordedStream {
  int channels = 0;
  int sample_rate = 0;
  std::size_t queued_samples = 0;
  bool started = false;
  bool stopped = false;
  std::chrono::steady_clock::time_point first_queued{};
};

// Passes everything to SDL (the dummy driver in tests) and records each stream. With `refuse_streams` set
// it behaves as a machine without an output device.
class RecordingAudioOutput final : public AudioOutput {
 public:
  RecordingAudioOutput() = default;
  // Waits for the streams still open and for a moment beyond, so that a playback thread that was told to
  // stop is done with this output before it goes away.
  ~RecordingAudioOutput() override;
  std::shared_ptr<OutputStream> open_stream(int channels, int sample_rate) override;
  std::vector<RecordedStream> streams() const;
  void refuse_streams(bool refuse) { refuse_ = refuse; }

 private:
  friend class RecordingStream;
  void update(std::size_t index, const std::function<void(RecordedStream&)>& change);

  mutable std::mutex mutex_;
  std::vector<RecordedStream> streams_;
  std::shared_ptr<std::atomic<int>> open_streams_ = std::make_shared<std::atomic<int>>(0);
  bool refuse_ = false;
};

// Polls `condition` until it holds or `timeout` passes; gives its last value.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Stops the player's playback and waits until its thread is done, so nothing outlives the test's output.
void stop_and_wait(ReviewAudioPlayer& player);

// A sine tone as 16-bit samples (interleaved, the same in every channel).
std::vector<std::int16_t> sine_samples(double seconds, std::uint32_t sample_rate, int channels,
                                       double frequency = 440.0);
// An Ogg Opus file of a sine tone, through libopusenc.
std::string opus_tone_bytes(double seconds, std::uint32_t sample_rate, int channels);
// A 16-bit WAV file of a sine tone.
std::string wav_tone_bytes(double seconds, std::uint32_t sample_rate, int channels);

// The built stand-in voice program and the real one.
std::filesystem::path fake_voice_program();
std::filesystem::path real_voice_program();

// Puts `program` into `folder` under the name "voice".
void install_voice_program(const std::filesystem::path& program, const std::filesystem::path& folder);

}  // namespace brelin::test
