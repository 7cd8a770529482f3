/*
 * Writes 16-bit PCM WAV files and decodes WAV bytes into float samples. Decoding checks the
 * RIFF/WAVE header, finds the format and data chunks, validates the format and only then converts
 * sample by sample. The checks in read_format carry the later steps: they make the block size
 * nonzero and equal to the sample widths of one frame, so the division into frames and the sample
 * offsets hold without further tests.
 */
#include "audio/wav_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace brelin {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMinSampleRate = 1000;
constexpr std::uint32_t kMaxSampleRate = 384000;

// Low byte first, as the file needs on any machine: 0x1234 is stored as 34 12.
void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The unsigned cast matters where char is signed: byte FF must read as 255, not -1. None of these
// readers checks the range, so callers must know the bytes are there.
std::uint32_t u8_at(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]);
}
std::uint16_t u16_at(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(u8_at(bytes, offset) | (u8_at(bytes, offset + 1) << 8));
}
std::uint32_t u32_at(std::string_view bytes, std::size_t offset) {
  return u16_at(bytes, offset) | (static_cast<std::uint32_t>(u16_at(bytes, offset + 2)) << 16);
}

struct WavFormat {
  std::uint16_t encoding = 0;  // kFormatPcm or kFormatFloat
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;
};

struct WavChunks {
  std::optional<std::string_view> format;
  std::optional<std::string_view> data;
};

// Walks the chunk list; a chunk that runs past the end is cut at the end of the file.
WavChunks find_chunks(std::string_view bytes) {
  WavChunks chunks;
  // The first chunk follows the 12 bytes of "RIFF", size and "WAVE".
  std::size_t offset = 12;
  while (offset + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(offset, 4);
    const std::size_t size = u32_at(bytes, offset + 4);
    const std::string_view body = bytes.substr(offset + 8, std::min(size, bytes.size() - offset - 8));
    // The first chunk of each kind wins; later duplicates are ignored.
    if (id == "fmt " && !chunks.format) chunks.format = body;
    if (id == "data" && !chunks.data) chunks.data = body;
    // Leaving here keeps a huge claimed size out of the offset sum. Otherwise chunks start on even
    // offsets: a 5-byte chunk at 12 is followed by a pad byte, and the next begins at 12 + 8 + 5 +
    // 1 = 26.
    if (size > bytes.size() - offset - 8) break;
    offset += 8 + size + (size & 1);
  }
  return chunks;
}

// The encoding of an extensible header: the first two bytes of its sub-format GUID.
std::optional<std::uint16_t> extensible_encoding(std::string_view format) {
  static constexpr char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
  // The length is tested first, since the extension size at 16 and the GUID at 24 to 39 lie past a
  // plain 16-byte header.
  if (format.size() < 40 || u16_at(format, 16) < 22) return std::nullopt;
  // The tail contains zero bytes, so it is compared by length and not as a C string.
  if (std::memcmp(format.data() + 26, kGuidTail, 14) != 0) return std::nullopt;
  return u16_at(format, 24);
}

Result<WavFormat, AudioDecodeError> read_format(std::string_view chunk) {
  if (chunk.size() < 16) return Err{AudioDecodeError::NotAContainer};
  WavFormat format{u16_at(chunk, 0), u16_at(chunk, 2), u32_at(chunk, 4), u16_at(chunk, 12),
                   u16_at(chunk, 14)};
  if (format.encoding == kFormatExtensible) {
    auto encoding = extensible_encoding(chunk);
    if (!encoding) return Err{AudioDecodeError::UnsupportedFormat};
    format.encoding = *encoding;
  }
  const bool pcm = format.encoding == kFormatPcm &&
                   (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
  const bool real = format.encoding == kFormatFloat && format.bits == 32;
  if (!pcm && !real) return Err{AudioDecodeError::UnsupportedFormat};
  if (format.channels < 1 || format.channels > 2) return Err{AudioDecodeError::UnsupportedFormat};
  if (format.sample_rate < kMinSampleRate || format.sample_rate > kMaxSampleRate) {
    return Err{AudioDecodeError::UnsupportedFormat};
  }
  // Stereo at 24 bits must give 2 * 3 = 6. A mismatch would make the frame count and the sample
  // offsets disagree.
  if (format.block_align != format.channels * (format.bits / 8))
    return Err{AudioDecodeError::UnsupportedFormat};
  return format;
}

float sample_at(std::string_view data, std::size_t offset, const WavFormat& format) {
  switch (format.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
      return (static_cast<float>(u8_at(data, offset)) - 128.0f) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(u16_at(data, offset))) / 32768.0f;
    case 24: {
      const std::uint32_t raw =
          u8_at(data, offset) | (u8_at(data, offset + 1) << 8) | (u8_at(data, offset + 2) << 16);
      // Shifting up puts the 24-bit sign in bit 31, and shifting back copies it down: FFFFFF
      // becomes -1, not 16777215.
      const std::int32_t value = static_cast<std::int32_t>(raw << 8) >> 8;
      return static_cast<float>(value) / 8388608.0f;
    }
    default:
      break;
  }
  const std::uint32_t raw = u32_at(data, offset);
  if (format.encoding == kFormatPcm)
    return static_cast<float>(static_cast<std::int32_t>(raw)) / 2147483648.0f;
  float value;
  std::memcpy(&value, &raw, sizeof value);
  // NaN is tested first because clamp would pass it through; infinities end at -1 or 1.
  return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

}  // namespace

std::string wav_pcm16_file_bytes(std::uint32_t sample_rate, std::uint16_t channels,
                                 std::span<const std::int16_t> samples) {
  // samples counts values over all channels, not frames: 100 stereo frames are 200 values and 400
  // bytes, and the RIFF size, which leaves out its own first 8 bytes, is 436.
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + data_size);
  out += "RIFF";
  put_u32(out, data_size + 36);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, kFormatPcm);
  put_u16(out, channels);
  put_u32(out, sample_rate);
  // Bytes per second, then bytes per frame: 48000 stereo gives 192000 and 4.
  put_u32(out, sample_rate * channels * 2);
  put_u16(out, static_cast<std::uint16_t>(channels * 2));
  put_u16(out, 16);
  out += "data";
  put_u32(out, data_size);
  for (std::int16_t sample : samples) put_u16(out, static_cast<std::uint16_t>(sample));
  return out;
}

Result<DecodedAudio, AudioDecodeError> decode_wav_bytes(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return Err{AudioDecodeError::NotAContainer};
  }
  const WavChunks chunks = find_chunks(bytes);
  if (!chunks.format || !chunks.data) return Err{AudioDecodeError::NotAContainer};
  auto format = read_format(*chunks.format);
  if (!format) return fail(std::move(format).error());
  // Whole frames only: 10 data bytes at 4 per frame give 2 frames, and the last 2 bytes are
  // dropped.
  const std::size_t frames = chunks.data->size() / format->block_align;
  if (frames == 0) return Err{AudioDecodeError::NoAudio};
  const std::size_t sample_count = frames * format->channels;
  // Checked before the resize, so an overlong file costs no allocation. The limit counts samples
  // of both channels, so stereo reaches it in half the frames.
  if (sample_count > kMaxDecodedSamples) return Err{AudioDecodeError::TooLong};
  DecodedAudio audio;
  audio.channels = format->channels;
  audio.sample_rate = static_cast<int>(format->sample_rate);
  audio.samples.resize(sample_count);
  const std::size_t width = format->bits / 8;
  for (std::size_t i = 0; i < sample_count; ++i)
    audio.samples[i] = sample_at(*chunks.data, i * width, *format);
  return audio;
}

}  // namespace brelin
