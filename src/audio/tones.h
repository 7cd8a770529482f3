// The program's signal sounds: short sine-tone sequences synthesised as 16 kHz mono WAV files.
//
// The cue tones play in front of card audio and as quiz feedback; the notification tones announce due
// reviews and the exam's progress. Everything here is pure; any thread may call it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brelin {

enum class ToneSegmentKind : std::uint8_t { Silence = 0, Tone = 1 };

struct ToneSegment {
  ToneSegmentKind kind = ToneSegmentKind::Silence;
  float frequency_hz = 0;  // Tone only
  std::uint32_t duration_ms = 0;
};

enum class AudioCue : std::uint8_t {
  PromptCue = 0,
  ResponseCue = 1,
  SummaryCue = 2,
  QuizCorrectCue = 3,
  QuizIncorrectCue = 4,
};

enum class NotificationTone : std::uint8_t {
  ReviewDue,
  MoreReviewsDue,
  ExamProgress,
  ExamTimeout,
  ExamFinished
};

// One row of the tone table: the file name (a version suffix in it, since a written file is never
// rewritten), the segments, and how many bells stand in when the tone cannot be played (0 for cues).
struct ToneSpec {
  std::string_view file_name;
  std::span<const ToneSegment> segments;
  unsigned bells = 0;
};

const ToneSpec& audio_cue_tone(AudioCue cue);
const ToneSpec& notification_tone(NotificationTone tone);

inline constexpr std::uint32_t kToneSampleRate = 16000;

// The bytes of a complete tone WAV file: 16000 Hz, 16-bit PCM, one channel, each tone faded in and out
// over a tenth of its length at 0.35 of full scale, computed in 32-bit float.
std::string synthesize_tone_wav(std::span<const ToneSegment> segments);

}  // namespace brelin
