#include "audio/opus_decoder.h"

#include <opusfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>

#include "platform/file_system.h"

namespace brelin {
namespace {

struct OpusFileCloser {
  void operator()(OggOpusFile* file) const { op_free(file); }
};
using OpusFilePtr = std::unique_ptr<OggOpusFile, OpusFileCloser>;

// Enough for 120 ms of stereo at 48 kHz, the longest an Opus packet lasts.
constexpr int kReadBufferFloats = 11520;
// Skipped packets in a row after which the stream counts as damaged beyond use.
constexpr int kMaxSkipsInARow = 1000;

AudioDecodeError open_error(int code) {
  switch (code) {
    case OP_EREAD:
    case OP_EFAULT:
      return AudioDecodeError::CannotOpen;
    case OP_EIMPL:
      return AudioDecodeError::UnsupportedFormat;
    default:
      return AudioDecodeError::NotAContainer;
  }
}

// Decoded Opus overshoots full scale a little on loud input; a hostile header gain would do far worse.
float clipped_sample(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f); }

Result<DecodedAudio, AudioDecodeError> decode_stream(OggOpusFile* file) {
  // The header's output gain comes from the file: up to +128 dB, far beyond what any speaker should get.
  if (op_set_gain_offset(file, OP_ABSOLUTE_GAIN, 0) != 0) return Err{AudioDecodeError::UnsupportedFormat};
  DecodedAudio audio;
  audio.sample_rate = 48000;
  std::array<float, kReadBufferFloats> buffer;
  int skips_in_a_row = 0;
  for (;;) {
    int link = 0;
    const int frames = op_read_float(file, buffer.data(), kReadBufferFloats, &link);
    if (frames == OP_HOLE || frames == OP_EBADPACKET) {
      if (++skips_in_a_row > kMaxSkipsInARow) return Err{AudioDecodeError::DamagedStream};
      continue;
    }
    if (frames < 0) return Err{AudioDecodeError::DamagedStream};
    if (frames == 0) break;
    skips_in_a_row = 0;
    const int channels = op_channel_count(file, link);
    if (channels < 1 || channels > 2) return Err{AudioDecodeError::UnsupportedFormat};
    if (audio.channels == 0) audio.channels = channels;
    if (channels != audio.channels) return Err{AudioDecodeError::ChannelLayoutChanged};
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    if (audio.samples.size() + count > kMaxDecodedSamples) return Err{AudioDecodeError::TooLong};
    std::transform(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count),
                   std::back_inserter(audio.samples), clipped_sample);
  }
  if (audio.samples.empty()) return Err{AudioDecodeError::NoAudio};
  return audio;
}

// Opens the stream for reading front to back only: without seeking, opusfile never looks for the end of
// the stream, so a truncated file still gives what it holds.
Result<DecodedAudio, AudioDecodeError> decode_source(void* source, OpusFileCallbacks callbacks) {
  if (source == nullptr) return Err{AudioDecodeError::CannotOpen};
  callbacks.seek = nullptr;
  callbacks.tell = nullptr;
  int error = 0;
  OpusFilePtr file(op_open_callbacks(source, &callbacks, nullptr, 0, &error));
  if (!file) {
    // opusfile leaves a source it could not open to the caller.
    if (callbacks.close != nullptr) callbacks.close(source);
    return Err{open_error(error)};
  }
  return decode_stream(file.get());
}

}  // namespace

Result<DecodedAudio, AudioDecodeError> decode_opus_file(const std::filesystem::path& path) {
  // Read whole as every other file: a pipe or a device under the name must not hold the player.
  auto bytes = read_file_at_most(path, kMaxOpusFileBytes);
  if (!bytes) return Err{AudioDecodeError::CannotOpen};
  return decode_opus_bytes(*bytes);
}

Result<DecodedAudio, AudioDecodeError> decode_opus_bytes(std::string_view bytes) {
  OpusFileCallbacks callbacks{};
  void* source =
      op_mem_stream_create(&callbacks, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return decode_source(source, callbacks);
}

}  // namespace brelin
