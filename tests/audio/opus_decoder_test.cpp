#include "audio/opus_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/voice/opus_encoder.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::opus_tone_bytes;

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page with its checksum
// field zeroed.
std::uint32_t ogg_page_checksum(std::string_view page) {
  std::uint32_t crc = 0;
  for (const char byte : page) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(byte)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
  }
  return crc;
}

// `opus` with its header's output gain set to `gain_q8` (dB in Q7.8), its first page checksum mended.
std::string with_header_gain(std::string opus, std::int16_t gain_q8) {
  const std::size_t head = opus.find("OpusHead");
  if (head == std::string::npos || opus.size() < 27) return opus;
  const auto gain = static_cast<std::uint16_t>(gain_q8);
  opus[head + 16] = static_cast<char>(gain & 0xFF);
  opus[head + 17] = static_cast<char>(gain >> 8);
  const auto segments = static_cast<unsigned char>(opus[26]);
  std::size_t page_size = 27 + segments;
  for (std::size_t i = 0; i < segments; ++i) page_size += static_cast<unsigned char>(opus[27 + i]);
  for (std::size_t i = 22; i < 26; ++i) opus[i] = 0;
  const std::uint32_t crc = ogg_page_checksum(std::string_view(opus).substr(0, page_size));
  for (std::size_t i = 0; i < 4; ++i) opus[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return opus;
}

// A header claiming +127 dB would turn a quiet tone into samples far outside [-1, 1]; a header asking to
// quieten is ignored too, so every file plays at the level it was encoded at.
TEST(DecodeOpus, IgnoresTheHeaderOutputGainAndKeepsSamplesInRange) {
  for (const std::int16_t gain_q8 : {std::int16_t{127 * 256}, std::int16_t{-20 * 256}}) {
    auto audio = decode_opus_bytes(with_header_gain(opus_tone_bytes(0.5, 48000, 1), gain_q8));
    ASSERT_TRUE(audio) << gain_q8;
    const auto [low, high] = std::minmax_element(audio->samples.begin(), audio->samples.end());
    EXPECT_GE(*low, -1.0f) << gain_q8;
    EXPECT_LE(*high, 1.0f) << gain_q8;
    EXPECT_NEAR(*high, 12000.0f / 32768.0f, 0.05f) << gain_q8;
  }
}

// A full-scale square wave comes back with ringing beyond full scale; the decoder clips it.
TEST(DecodeOpus, FullScaleSquareWaveStaysInRange) {
  std::vector<std::int16_t> square(48000);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 == 0 ? 32767 : -32768;
  auto bytes = voice::encode_ogg_opus(square, 48000, 1);
  ASSERT_TRUE(bytes);
  auto audio = decode_opus_bytes(*bytes);
  ASSERT_TRUE(audio);
  const auto [low, high] = std::minmax_element(audio->samples.begin(), audio->samples.end());
  EXPECT_GE(*low, -1.0f);
  EXPECT_LE(*high, 1.0f);
}

TEST(DecodeOpus, DecodesAt48KilohertzWhateverRateTheHeaderRecords) {
  struct Case {
    std::uint32_t rate;
    int channels;
  };
  for (Case c : {Case{22050, 1}, Case{44100, 2}, Case{48000, 1}}) {
    auto audio = decode_opus_bytes(opus_tone_bytes(1.0, c.rate, c.channels));
    ASSERT_TRUE(audio) << c.rate << ": " << audio_decode_error_text(audio.error());
    EXPECT_EQ(audio->sample_rate, 48000);
    EXPECT_EQ(audio->channels, c.channels);
    // The pre-skip is applied: one second comes back as one second.
    EXPECT_NEAR(static_cast<double>(audio->samples.size()) / c.channels, 48000.0, 960.0) << c.rate;
    const float peak = *std::max_element(audio->samples.begin(), audio->samples.end());
    EXPECT_NEAR(peak, 12000.0f / 32768.0f, 0.05f) << c.rate;
  }
}

TEST(DecodeOpus, ReadsAFileFromDisk) {
  test::TempDir dir;
  test::write_file_bytes(dir / "1.prompt.opus", opus_tone_bytes(0.5, 48000, 2));
  auto audio = decode_opus_file(dir / "1.prompt.opus");
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->channels, 2);
  auto missing = decode_opus_file(dir / "2.prompt.opus");
  ASSERT_FALSE(missing);
}

// A pipe or a device put where a card's audio is looked for is refused unread, never waited on.
TEST(DecodeOpus, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.opus").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.opus");
  // A late writer frees a reader held in the pipe's open, so that such a reader fails here rather than hangs.
  const std::jthread late_writer([&dir] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int fd = ::open((dir / "pipe.opus").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
  for (const char* name : {"pipe.opus", "zero.opus"}) {
    SCOPED_TRACE(name);
    const auto started = std::chrono::steady_clock::now();
    auto audio = decode_opus_file(dir / name);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    ASSERT_FALSE(audio);
    EXPECT_EQ(audio.error(), AudioDecodeError::CannotOpen);
  }
}

TEST(DecodeOpus, DamagedAndHostileStreams) {
  // Six seconds span several Ogg pages, so a cut in the middle leaves whole pages before it.
  const std::string good = opus_tone_bytes(6.0, 48000, 1);
  std::string flipped = good;
  for (std::size_t i = flipped.size() / 2; i < flipped.size(); i += 97)
    flipped[i] = static_cast<char>(~flipped[i]);
  struct Case {
    const char* name;
    std::string bytes;
    bool decodes;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"not Ogg", std::string(4000, 'x'), false},
      {"Ogg page header only", good.substr(0, 40), false},
      {"cut after the headers", good.substr(0, 200), false},
      {"cut in the middle", good.substr(0, good.size() / 2), true},
      {"cut in the last page", good.substr(0, good.size() - 10), true},
      {"bytes flipped in the second half", flipped, true},
      {"WAV file", test::wav_tone_bytes(0.1, 8000, 1), false},
  };
  for (const Case& c : cases) {
    auto audio = decode_opus_bytes(c.bytes);
    EXPECT_EQ(audio.has_value(), c.decodes) << c.name;
    if (!audio) continue;
    EXPECT_FALSE(audio->samples.empty()) << c.name;
    EXPECT_LE(audio->samples.size(), 6u * 48000u + 960u) << c.name;
  }
}

TEST(DecodeOpus, ChannelCountChangingBetweenChainedLinksFails) {
  // Two streams one after the other form a chain; the second switches from mono to stereo.
  auto chained = decode_opus_bytes(opus_tone_bytes(0.2, 48000, 1) + opus_tone_bytes(0.2, 48000, 2));
  ASSERT_FALSE(chained);
  EXPECT_EQ(chained.error(), AudioDecodeError::ChannelLayoutChanged);
  auto same = decode_opus_bytes(opus_tone_bytes(0.2, 48000, 2) + opus_tone_bytes(0.2, 48000, 2));
  ASSERT_TRUE(same);
  EXPECT_NEAR(static_cast<double>(same->samples.size()) / 2, 0.4 * 48000, 960.0);
}

TEST(DecodeOpus, StreamWithoutSoundIsNoAudio) {
  auto silent = voice::encode_ogg_opus({}, 48000, 1);
  ASSERT_TRUE(silent);
  auto audio = decode_opus_bytes(*silent);
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error(), AudioDecodeError::NoAudio);
}

}  // namespace
}  // namespace brelin
