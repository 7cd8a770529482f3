/*
 * Compares synthesized tones with hand-computed bytes and sample values. A list of tone and
 * silence segments becomes one 16-bit mono wav file at 16000 Hz, and the tables supply the
 * segments, file name and bell count for a cue or notification. Some tests read the samples
 * straight behind the header, another sends the bytes through the wav decoder.
 */
#include "audio/tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/wav_format.h"

namespace brelin {
namespace {

// Skips the fixed 44-byte header and copies the rest as 16-bit samples. The text must hold at
// least 44 bytes, since the unsigned subtraction would wrap around otherwise.
std::vector<std::int16_t> samples_of(const std::string& wav) {
  std::vector<std::int16_t> samples((wav.size() - 44) / 2);
  std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
  return samples;
}

TEST(SynthesizeToneWav, PromptCueHasTheFixedHeaderAndAFadedTone) {
  const std::string wav = synthesize_tone_wav(audio_cue_tone(AudioCue::PromptCue).segments);
  // 6400 bytes are 3200 samples, or 200 ms.
  ASSERT_EQ(wav.size(), 44u + 6400u);
  // The explicit length is needed because the header contains zero bytes, which would end the
  // string early. The RIFF size 0x1924 is 6436, the 6400 data bytes plus the 36 header bytes after
  // that field.
  const std::string header(
      "RIFF\x24\x19\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00"
      "\x00\x7d\x00\x00\x02\x00\x10\x00"
      "data\x00\x19\x00\x00",
      44);
  EXPECT_EQ(wav.substr(0, 44), header);
  const auto samples = samples_of(wav);
  EXPECT_EQ(samples.front(), 0);
  const auto largest = std::max_element(samples.begin(), samples.end(),
                                        [](auto a, auto b) { return std::abs(a) < std::abs(b); });
  EXPECT_LE(std::abs(*largest), 11468);  // 0.35 x 32767, cut towards zero
  EXPECT_GT(std::abs(*largest), 11000);
  // The fade-in lasts 320 samples: the first tenth stays below the full level.
  for (int j = 1; j < 32; ++j) EXPECT_LE(std::abs(samples[j]), 11468 * j / 320 + 1) << j;
}

TEST(SynthesizeToneWav, SegmentLengthsAndSilence) {
  // A tone of zero length must add no samples and must not disturb the segments after it.
  const std::array segments{ToneSegment{ToneSegmentKind::Tone, 440.0f, 0},
                            ToneSegment{ToneSegmentKind::Silence, 0, 2},
                            ToneSegment{ToneSegmentKind::Tone, 1000.0f, 1}};
  const auto samples = samples_of(synthesize_tone_wav(segments));
  ASSERT_EQ(samples.size(), 48u);  // 0 + 32 + 16
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 32, [](auto s) { return s == 0; }));
  // A 1 ms tone: 16 samples, fade length 1, so it starts at 0 and ends at the full envelope.
  EXPECT_EQ(samples[32], 0);
  // The last of 16 samples lies at 15/16000 s. The calculation stays in `float` and the cast cuts
  // towards zero, giving -4388, so the result can be compared exactly.
  const float last = std::sin(15.0f / 16000.0f * 1000.0f * 6.2831855f);
  EXPECT_EQ(samples[47], static_cast<std::int16_t>(last * 1.0f * 0.35f * 32767.0f));
}

TEST(SynthesizeToneWav, EveryToneReadsBackAsSixteenKilohertzMono) {
  for (AudioCue cue : {AudioCue::PromptCue, AudioCue::ResponseCue, AudioCue::SummaryCue,
                       AudioCue::QuizCorrectCue, AudioCue::QuizIncorrectCue}) {
    auto audio = decode_wav_bytes(synthesize_tone_wav(audio_cue_tone(cue).segments));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sample_rate, 16000);
    EXPECT_EQ(audio->channels, 1);
  }
  // The exam time-out, the longest sequence: 490 ms, 7840 samples.
  auto timeout =
      decode_wav_bytes(synthesize_tone_wav(notification_tone(NotificationTone::ExamTimeout).segments));
  ASSERT_TRUE(timeout);
  EXPECT_EQ(timeout->samples.size(), 7840u);
}

TEST(ToneTable, NamesAndBells) {
  EXPECT_EQ(audio_cue_tone(AudioCue::ResponseCue).file_name, "brelin-review-response-cue-v2.wav");
  EXPECT_EQ(audio_cue_tone(AudioCue::QuizIncorrectCue).file_name, "brelin-quiz-incorrect-cue-v1.wav");
  EXPECT_EQ(notification_tone(NotificationTone::MoreReviewsDue).file_name, "brelin-more-reviews-due-v1.wav");
  EXPECT_EQ(notification_tone(NotificationTone::MoreReviewsDue).bells, 2u);
  EXPECT_EQ(notification_tone(NotificationTone::ExamTimeout).bells, 4u);
  // This is the `float` nearest to 784.88 written out in full, so an exact comparison holds.
  EXPECT_EQ(audio_cue_tone(AudioCue::SummaryCue).segments[4].frequency_hz, 784.8800048828125f);
}

}  // namespace
}  // namespace brelin
