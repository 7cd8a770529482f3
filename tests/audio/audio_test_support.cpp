/*
 * Supplies the audio tests with a recording output, generated tones and helpers for waiting and
 * for installing a voice program. The recording output opens a real system stream and wraps it, so
 * each call is noted in a shared list under a lock and then passed on to the real stream. Tests
 * read copies of that list while playback threads add to it. The output must outlive its streams,
 * as they write back into it, and its destructor waits for them.
 */
#include "audio/audio_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "audio/voice/opus_encoder.h"
#include "audio/wav_format.h"

namespace brelin::test {

class RecordingStream final : public OutputStream {
 public:
  // The counter is held by shared pointer as well as through the owner, so the destructor can
  // still lower it without touching the owner.
  RecordingStream(RecordingAudioOutput& owner, std::size_t index, std::shared_ptr<OutputStream> inner)
      : owner_(owner), index_(index), inner_(std::move(inner)), open_streams_(owner.open_streams_) {
    ++*open_streams_;
  }
  ~RecordingStream() override { --*open_streams_; }

  bool queue(std::span<const float> samples) override {
    owner_.update(index_, [&](RecordedStream& stream) {
      // The time is taken only while the count is still zero, so later blocks do not move it.
      if (stream.queued_samples == 0) stream.first_queued = std::chrono::steady_clock::now();
      stream.queued_samples += samples.size();
    });
    return inner_->queue(samples);
  }
  void start() override {
    owner_.update(index_, [](RecordedStream& stream) { stream.started = true; });
    inner_->start();
  }
  bool has_nothing_left() override { return inner_->has_nothing_left(); }
  void stop() override {
    owner_.update(index_, [](RecordedStream& stream) { stream.stopped = true; });
    inner_->stop();
  }

 private:
  RecordingAudioOutput& owner_;
  std::size_t index_;
  std::shared_ptr<OutputStream> inner_;
  std::shared_ptr<std::atomic<int>> open_streams_;
};

RecordingAudioOutput::~RecordingAudioOutput() {
  // The count drops at the start of a stream's destructor, before the wrapped system stream is
  // released. The short sleep afterwards gives that release time to end.
  wait_until([&] { return *open_streams_ == 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::shared_ptr<OutputStream> RecordingAudioOutput::open_stream(int channels, int sample_rate) {
  if (refuse_) return nullptr;
  auto inner = system_audio_output().open_stream(channels, sample_rate);
  // A stream the system cannot open is not recorded, so tests see only streams that really
  // existed.
  if (!inner) return nullptr;
  std::lock_guard lock(mutex_);
  streams_.push_back({channels, sample_rate});
  // The wrapper keeps an index and not a pointer, because the list may move its entries when it
  // grows. The lock is still held, so the last entry is the one just added.
  return std::make_shared<RecordingStream>(*this, streams_.size() - 1, std::move(inner));
}

std::vector<RecordedStream> RecordingAudioOutput::streams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

void RecordingAudioOutput::update(std::size_t index, const std::function<void(RecordedStream&)>& change) {
  std::lock_guard lock(mutex_);
  change(streams_.at(index));
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // The condition gets one last look at the deadline, so a change during the final sleep still
    // counts as success.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void stop_and_wait(ReviewAudioPlayer& player) {
  if (!player.active_playback) return;
  // Taken before the stop, so the wait does not depend on what the player holds afterwards.
  const auto flags = player.active_playback->flags;
  stop_review_audio(player);
  EXPECT_TRUE(wait_until([&] { return flags->finished.load(); }));
}

std::vector<std::int16_t> sine_samples(double seconds, std::uint32_t sample_rate, int channels,
                                       double frequency) {
  // Fractions of a frame are cut off. Channels are interleaved with the same value in each, so 0.1
  // seconds at 48000 Hz in stereo gives 4800 frames and 9600 samples.
  const auto frames = static_cast<std::size_t>(seconds * sample_rate);
  std::vector<std::int16_t> samples;
  samples.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / sample_rate);
    for (int channel = 0; channel < channels; ++channel)
      samples.push_back(static_cast<std::int16_t>(value * 12000));
  }
  return samples;
}

std::string opus_tone_bytes(double seconds, std::uint32_t sample_rate, int channels) {
  auto bytes = voice::encode_ogg_opus(sine_samples(seconds, sample_rate, channels), sample_rate, channels);
  // A failed encoding marks the test as failed and yields an empty string, so the caller carries
  // on without reading a missing value.
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes ? *bytes : std::string();
}

std::string wav_tone_bytes(double seconds, std::uint32_t sample_rate, int channels) {
  return wav_pcm16_file_bytes(sample_rate, static_cast<std::uint16_t>(channels),
                              sine_samples(seconds, sample_rate, channels));
}

std::filesystem::path fake_voice_program() { return BRELIN_FAKE_VOICE_PATH; }
std::filesystem::path real_voice_program() { return BRELIN_VOICE_PATH; }

void install_voice_program(const std::filesystem::path& program, const std::filesystem::path& folder) {
  // An existing folder is fine, but the link below throws if the folder already holds a "voice".
  std::filesystem::create_directories(folder);
  // A link, not a copy: a freshly written executable may still be busy when it is started.
  std::filesystem::create_symlink(program, folder / "voice");
}

}  // namespace brelin::test
