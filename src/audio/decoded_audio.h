// Audio decoded into memory, and the failures of the Opus and WAV readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brelin {

// Interleaved 32-bit float samples in [-1, 1] with their layout.
struct DecodedAudio {
  std::vector<float> samples;
  int channels = 0;     // 1 or 2
  int sample_rate = 0;  // frames per second
};

// The most samples (all channels) one file may decode to: ten minutes of 48 kHz stereo, about 230 MB. A
// card side's audio is seconds long; the bound keeps a hostile file from taking the memory.
inline constexpr std::size_t kMaxDecodedSamples = 10 * 60 * 48000 * 2;

// Why a file cannot be played. Never shown to the user: a file that fails is skipped.
enum class AudioDecodeError : std::uint8_t {
  CannotOpen,            // the file cannot be opened or read
  NotAContainer,         // not an Ogg Opus stream, or not a RIFF/WAVE file
  UnsupportedFormat,     // a layout or encoding the player does not take (channels, bits, rate, codec)
  DamagedStream,         // a read error inside the stream
  ChannelLayoutChanged,  // the channel count changed part-way
  NoAudio,               // nothing decodable
  TooLong,               // more than kMaxDecodedSamples
};

std::string_view audio_decode_error_text(AudioDecodeError error);

}  // namespace brelin
