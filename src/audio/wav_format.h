// RIFF/WAVE files: the writer of 16-bit PCM files and the reader the player decodes with.
//
// The reader takes PCM of 8, 16, 24 and 32 bits and 32-bit float (also in the extensible header), mono or
// stereo, at 1000 to 384000 frames per second; a data chunk that claims more bytes than the file holds is
// read to the file's end, and a last partial frame is dropped. Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audio/decoded_audio.h"
#include "common/result.h"

namespace brelin {

// A complete file: the 44-byte header ("RIFF", data size + 36, "WAVE", a 16-byte "fmt " chunk for PCM,
// "data", data size) and the samples, little-endian.
std::string wav_pcm16_file_bytes(std::uint32_t sample_rate, std::uint16_t channels,
                                 std::span<const std::int16_t> samples);

// The file's samples as floats in [-1, 1] (float samples are clamped, NaN becomes 0).
// Errors: NotAContainer (no RIFF/WAVE header, no "fmt " or "data" chunk, a truncated "fmt " chunk),
// UnsupportedFormat (another encoding, zero or more than two channels, a rate out of range, a block size
// that does not match), NoAudio (no whole frame), TooLong (past kMaxDecodedSamples).
[[nodiscard]] Result<DecodedAudio, AudioDecodeError> decode_wav_bytes(std::string_view bytes);

}  // namespace brelin
