/*
 * Feeds decode_wav_bytes WAV files built byte by byte in memory and checks the samples, or the
 * error, that come back. A WavShape goes through format_body, chunk and wav_file to become a
 * complete file, so a test sets just the header fields it is about and the others keep their
 * defaults. The first test takes its file from wav_pcm16_file_bytes instead, as a round trip. The
 * tests share no state.
 */
#include "audio/wav_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace brelin {
namespace {

// Appends the low 16 bits, low byte first, and drops the rest without notice. put32 builds on this
// order: 0x12345678 becomes 78 56 34 12.
void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The fields of a WAV header that tests bend.
struct WavShape {
  std::uint16_t encoding = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 16;
  std::int64_t block_align = -1;  // -1: the matching value
  bool extensible = false;
  std::uint16_t sub_format = 1;
  std::int64_t declared_data = -1;  // -1: the real size
};

// A declared length of zero or more is written as given, whatever the body holds, and no padding
// follows. Without one, an odd body gets a zero byte that the length doesn't count: "odd" is
// declared as 3 but takes 4 bytes.
std::string chunk(std::string_view id, const std::string& body, std::int64_t declared = -1) {
  std::string out(id);
  put32(out, declared < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(declared));
  out += body;
  if (body.size() % 2 == 1 && declared < 0) out.push_back('\0');
  return out;
}

std::string format_body(const WavShape& shape) {
  std::string body;
  put16(body, shape.extensible ? 0xFFFE : shape.encoding);
  put16(body, shape.channels);
  put32(body, shape.rate);
  // The division drops the remainder: 12 bits count as one byte, so the 12-bit case sets its block
  // size of 2 itself.
  const std::uint32_t align = shape.block_align >= 0 ? static_cast<std::uint32_t>(shape.block_align)
                                                     : shape.channels * (shape.bits / 8u);
  put32(body, shape.rate * align);
  put16(body, align);
  put16(body, shape.bits);
  if (shape.extensible) {
    // Length of what follows: 2 bytes of bits, 4 of zeros, 2 of sub-format and 14 fixed bytes make
    // 22.
    put16(body, 22);
    put16(body, shape.bits);
    put32(body, 0);
    put16(body, shape.sub_format);
    body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return body;
}

// A file with "fmt " and "data"; a data chunk declared larger than `data` (or left empty) is read to the end.
std::string wav_file(const WavShape& shape, const std::string& data) {
  std::string body = "WAVE" + chunk("fmt ", format_body(shape)) + chunk("data", data, shape.declared_data);
  std::string out = "RIFF";
  put32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

TEST(DecodeWavBytes, ReadsBackWhatTheWriterWrote) {
  const std::vector<std::int16_t> samples{0, 16384, -32768, 32767, -1, 1};
  auto audio = decode_wav_bytes(wav_pcm16_file_bytes(22050, 2, samples));
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->channels, 2);
  EXPECT_EQ(audio->sample_rate, 22050);
  EXPECT_EQ(audio->samples,
            (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f, -1.0f / 32768, 1.0f / 32768}));
}

TEST(DecodeWavBytes, EveryTakenEncodingGivesTheSameHalfScaleSample) {
  struct Case {
    const char* name;
    WavShape shape;
    std::string data;
  };
  std::string float_half(4, '\0');
  const float half = 0.5f;
  std::memcpy(float_half.data(), &half, 4);
  // Each value is half of full scale. 8-bit samples are centred on 128, so 0xC0 gives (192 - 128)
  // / 128 = 0.5; 16-bit 0x4000 gives 16384 / 32768. The 8-bit data has an odd length, so the
  // padding byte added by chunk must not turn into a second sample.
  const Case cases[] = {
      {"8-bit", {.bits = 8}, std::string(1, '\xC0')},
      {"16-bit", {.bits = 16}, std::string("\x00\x40", 2)},
      {"24-bit", {.bits = 24}, std::string("\x00\x00\x40", 3)},
      {"32-bit", {.bits = 32}, std::string("\x00\x00\x00\x40", 4)},
      {"float", {.encoding = 3, .bits = 32}, float_half},
      {"extensible PCM", {.bits = 16, .extensible = true, .sub_format = 1}, std::string("\x00\x40", 2)},
      {"extensible float", {.bits = 32, .extensible = true, .sub_format = 3}, float_half},
  };
  for (const Case& c : cases) {
    auto audio = decode_wav_bytes(wav_file(c.shape, c.data));
    ASSERT_TRUE(audio) << c.name << ": " << audio_decode_error_text(audio.error());
    EXPECT_EQ(audio->samples, std::vector<float>{0.5f}) << c.name;
  }
}

TEST(DecodeWavBytes, HostileFilesFailOrStayWithinTheFile) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<AudioDecodeError> error;  // none: decodes
    std::size_t samples = 0;
  };
  const std::string four_frames(8, '\x01');
  std::string nan_float(4, '\0');
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(nan_float.data(), &nan, 4);
  std::string huge_float(4, '\0');
  const float huge = 1e30f;
  std::memcpy(huge_float.data(), &huge, 4);
  const std::string good = wav_file({}, four_frames);
  // The good file is 52 bytes: 12 of RIFF header, 24 of format chunk and 16 of data chunk. Cutting
  // at 12 leaves no chunk at all, and cutting at 30 leaves 10 of the 16 format bytes. A data
  // length that overruns the file is cut to the 8 bytes there, which are 4 frames. A trailing part
  // of a frame is dropped, and with no whole frame left the result is NoAudio.
  const Case cases[] = {
      {"empty", "", AudioDecodeError::NotAContainer},
      {"not RIFF", "RIFX" + good.substr(4), AudioDecodeError::NotAContainer},
      {"header only", good.substr(0, 12), AudioDecodeError::NotAContainer},
      {"format chunk cut short", good.substr(0, 30), AudioDecodeError::NotAContainer},
      {"no data chunk", std::string("RIFF\x04\x00\x00\x00WAVE", 12) + chunk("fmt ", format_body({})),
       AudioDecodeError::NotAContainer},
      {"huge declared data length", wav_file({.declared_data = 0xFFFFFFFF}, four_frames), std::nullopt, 4},
      {"data length past the end", wav_file({.declared_data = 1000}, four_frames), std::nullopt, 4},
      {"half a frame at the end", wav_file({}, four_frames + "\x01"), std::nullopt, 4},
      {"zero channels", wav_file({.channels = 0}, four_frames), AudioDecodeError::UnsupportedFormat},
      {"three channels", wav_file({.channels = 3}, std::string(6, '\0')),
       AudioDecodeError::UnsupportedFormat},
      {"rate zero", wav_file({.rate = 0}, four_frames), AudioDecodeError::UnsupportedFormat},
      {"rate beyond any device", wav_file({.rate = 4000000}, four_frames),
       AudioDecodeError::UnsupportedFormat},
      {"block size zero", wav_file({.block_align = 0}, four_frames), AudioDecodeError::UnsupportedFormat},
      {"block size too small", wav_file({.block_align = 1}, four_frames),
       AudioDecodeError::UnsupportedFormat},
      {"12-bit", wav_file({.bits = 12, .block_align = 2}, four_frames), AudioDecodeError::UnsupportedFormat},
      {"compressed", wav_file({.encoding = 2}, four_frames), AudioDecodeError::UnsupportedFormat},
      {"64-bit float", wav_file({.encoding = 3, .bits = 64}, std::string(8, '\0')),
       AudioDecodeError::UnsupportedFormat},
      {"extensible of another kind", wav_file({.extensible = true, .sub_format = 2}, four_frames),
       AudioDecodeError::UnsupportedFormat},
      {"no whole frame", wav_file({}, "\x01"), AudioDecodeError::NoAudio},
      {"float NaN", wav_file({.encoding = 3, .bits = 32}, nan_float), std::nullopt, 1},
      {"float out of range", wav_file({.encoding = 3, .bits = 32}, huge_float), std::nullopt, 1},
  };
  for (const Case& c : cases) {
    auto audio = decode_wav_bytes(c.file);
    if (c.error) {
      ASSERT_FALSE(audio) << c.name;
      EXPECT_EQ(audio.error(), *c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(audio) << c.name << ": " << audio_decode_error_text(audio.error());
    EXPECT_EQ(audio->samples.size(), c.samples) << c.name;
    // NaN fails both comparisons, so this also proves that the decoder replaced it with a number
    // in range.
    for (float sample : audio->samples) EXPECT_TRUE(sample >= -1.0f && sample <= 1.0f) << c.name;
  }
}

TEST(DecodeWavBytes, ChunksBeforeAndBetweenAreSkippedWithTheirPadding) {
  // A reader that skipped only the 3 declared bytes of LIST would look for the next id one byte
  // early. The data chunk stands before the format chunk, so its samples can be decoded only once
  // the later chunk is found.
  const std::string body = "WAVE" + chunk("LIST", "odd") + chunk("data", std::string("\x00\x40", 2)) +
                           chunk("fmt ", format_body({}));
  std::string file = "RIFF";
  put32(file, static_cast<std::uint32_t>(body.size()));
  auto audio = decode_wav_bytes(file + body);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->samples, std::vector<float>{0.5f});
}

TEST(DecodeWavBytes, RefusesMoreThanTheDecodedLimit) {
  // The declared length makes the decoder read data to the end of the file, so samples can be
  // appended without rewriting the header. At 8 bits and one channel each byte is one sample,
  // which puts the file exactly one over the limit.
  std::string file = wav_file({.bits = 8, .declared_data = 0xFFFFFFFF}, "");
  file.append(kMaxDecodedSamples + 1, '\x80');
  auto audio = decode_wav_bytes(file);
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error(), AudioDecodeError::TooLong);
}

}  // namespace
}  // namespace brelin
