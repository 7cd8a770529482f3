/*
 * Builds short signal sounds as WAV bytes from fixed tables of tone and silence segments. A cue or
 * notification value is the index into its table, and the row found there carries the segments
 * that synthesize_tone_wav turns into samples, one segment after another. The spans in the rows
 * point at the constant arrays above them, which live as long as the program, so the references
 * handed out stay valid. Nothing here changes after start-up.
 */
#include "audio/tones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "audio/wav_format.h"

namespace brelin {
namespace {

constexpr ToneSegment tone(float frequency, std::uint32_t ms) {
  return {ToneSegmentKind::Tone, frequency, ms};
}
constexpr ToneSegment silence(std::uint32_t ms) { return {ToneSegmentKind::Silence, 0.0f, ms}; }

constexpr std::array kPromptCue{tone(523.25f, 200)};
constexpr std::array kResponseCue{tone(659.25f, 100), silence(30), tone(659.25f, 100)};
constexpr std::array kSummaryCue{tone(523.25f, 100), silence(30), tone(659.25f, 100), silence(30),
                                 tone(784.88f, 100)};
constexpr std::array kQuizCorrectCue{tone(523.25f, 100), silence(30), tone(784.88f, 100)};
constexpr std::array kQuizIncorrectCue{tone(392.0f, 100), silence(30), tone(261.63f, 100)};
constexpr std::array kReviewDue{tone(880.0f, 140)};
constexpr std::array kMoreReviewsDue{tone(660.0f, 90), silence(60), tone(990.0f, 130)};
constexpr std::array kExamProgress{tone(1046.5f, 55)};
constexpr std::array kExamTimeout{tone(880.0f, 100), silence(30), tone(880.0f, 100), silence(30),
                                  tone(880.0f, 100), silence(30), tone(880.0f, 100)};
constexpr std::array kExamFinished{tone(660.0f, 200), silence(50), tone(660.0f, 200)};

// Row order must follow the AudioCue values, because audio_cue_tone indexes by the number alone:
// SummaryCue is 2 and so takes the third row.
const std::array<ToneSpec, 5> kCueTones{{
    {"brelin-review-prompt-cue-v2.wav", kPromptCue, 0},
    {"brelin-review-response-cue-v2.wav", kResponseCue, 0},
    {"brelin-review-summary-cue-v2.wav", kSummaryCue, 0},
    {"brelin-quiz-correct-cue-v1.wav", kQuizCorrectCue, 0},
    {"brelin-quiz-incorrect-cue-v1.wav", kQuizIncorrectCue, 0},
}};

// Rows follow the order of NotificationTone, and each bell count equals the number of tones in its
// row, such as 4 for the exam timeout.
const std::array<ToneSpec, 5> kNotificationTones{{
    {"brelin-review-due-v1.wav", kReviewDue, 1},
    {"brelin-more-reviews-due-v1.wav", kMoreReviewsDue, 2},
    {"brelin-exam-progress-v1.wav", kExamProgress, 1},
    {"brelin-exam-timeout-v1.wav", kExamTimeout, 4},
    {"brelin-exam-finished-v1.wav", kExamFinished, 2},
}};

// Sample j of a tone of n samples. The envelope rises over the first tenth and falls over the
// last: a 200 ms tone has n = 3200 and fade = 320, so j = 160 gives a = 0.5 and half the volume.
// This avoids clicks at the segment's edges.
std::int16_t tone_sample(std::uint32_t j, std::uint32_t n, float frequency) {
  const float s = std::sin(static_cast<float>(j) / 16000.0f * frequency * 6.2831855f);
  // At least 1, since a tone under 10 samples would otherwise divide by zero below.
  const std::uint32_t fade = std::max<std::uint32_t>(n / 10, 1);
  const float a = static_cast<float>(std::min(j, fade)) / static_cast<float>(fade);
  const float b = static_cast<float>(std::min(n - j, fade)) / static_cast<float>(fade);
  const float envelope = std::min({a, b, 1.0f});
  const float value = std::clamp(s * envelope * 0.35f * 32767.0f, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(value);  // conversion cuts towards zero
}

}  // namespace

// An enum value beyond the table makes at() throw std::out_of_range.
const ToneSpec& audio_cue_tone(AudioCue cue) { return kCueTones.at(static_cast<std::size_t>(cue)); }

const ToneSpec& notification_tone(NotificationTone tone) {
  return kNotificationTones.at(static_cast<std::size_t>(tone));
}

std::string synthesize_tone_wav(std::span<const ToneSegment> segments) {
  std::vector<std::int16_t> samples;
  for (const ToneSegment& segment : segments) {
    // 16 samples per millisecond, so a 30 ms silence adds 480 zeros.
    const std::uint32_t n = segment.duration_ms * (kToneSampleRate / 1000);
    if (segment.kind == ToneSegmentKind::Silence) {
      samples.insert(samples.end(), n, 0);
      continue;
    }
    for (std::uint32_t j = 0; j < n; ++j) samples.push_back(tone_sample(j, n, segment.frequency_hz));
  }
  return wav_pcm16_file_bytes(kToneSampleRate, 1, samples);
}

}  // namespace brelin
