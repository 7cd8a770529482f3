// Targets: decoding a 10-second Opus file under 20 ms; from a play request to the first queued sample under
// 30 ms; synthesising a tone under 1 ms. Sound goes to SDL's dummy driver unless SDL_AUDIODRIVER says
// otherwise, so the figures do not depend on a sound card.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>

#include "audio/audio_test_support.h"
#include "audio/opus_decoder.h"
#include "audio/review_audio_player.h"
#include "audio/tones.h"
#include "audio/wav_format.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

void decode_opus(benchmark::State& state, std::uint32_t rate, int channels) {
  const std::string file = test::opus_tone_bytes(10.0, rate, channels);
  for (auto _ : state) {
    auto audio = decode_opus_bytes(file);
    if (!audio) throw std::runtime_error("decoding failed");
    benchmark::DoNotOptimize(audio->samples.data());
  }
}
BENCHMARK_CAPTURE(decode_opus, ten_seconds_48k_stereo, 48000, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_opus, ten_seconds_22k_mono_as_voice_writes, 22050, 1)->Unit(benchmark::kMillisecond);

void decode_wav(benchmark::State& state) {
  const std::string file = test::wav_tone_bytes(10.0, 44100, 2);
  for (auto _ : state) {
    auto audio = decode_wav_bytes(file);
    if (!audio) throw std::runtime_error("decoding failed");
    benchmark::DoNotOptimize(audio->samples.data());
  }
}
BENCHMARK(decode_wav)->Unit(benchmark::kMillisecond);

// From play_audio_request on the GUI thread to the first samples handed to the output, for a card file of
// `seconds` in `format`.
void play_request_to_first_sample(benchmark::State& state, bool opus, double seconds) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  test::TempDir dir;
  const auto path = dir / (opus ? "1.prompt.opus" : "1.prompt.wav");
  test::write_file_bytes(
      path, opus ? test::opus_tone_bytes(seconds, 48000, 1) : test::wav_tone_bytes(seconds, 22050, 1));
  const AudioRequest request{path, 1, CardSide::Prompt, CardSide::Prompt, false};
  test::RecordingAudioOutput output;
  FixedEnvironment environment;
  ReviewAudioPlayer player(AudioServices{&output, &environment});
  for (auto _ : state) {
    const std::size_t before = output.streams().size();
    const auto asked = std::chrono::steady_clock::now();
    if (play_audio_request(player, request)) throw std::runtime_error("the file did not start");
    if (!test::wait_until([&] {
          const auto streams = output.streams();
          return streams.size() > before && streams.back().queued_samples > 0;
        })) {
      throw std::runtime_error("nothing was queued");
    }
    state.SetIterationTime(
        std::chrono::duration<double>(output.streams().back().first_queued - asked).count());
    test::stop_and_wait(player);
  }
}
BENCHMARK_CAPTURE(play_request_to_first_sample, opus_3s, true, 3.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(play_request_to_first_sample, wav_3s, false, 3.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void synthesize_tone(benchmark::State& state) {
  const ToneSpec& longest = notification_tone(NotificationTone::ExamTimeout);
  for (auto _ : state) benchmark::DoNotOptimize(synthesize_tone_wav(longest.segments));
}
BENCHMARK(synthesize_tone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brelin
