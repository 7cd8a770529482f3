// Ogg Opus files decoded into memory through libopusfile, at 48 kHz whatever rate the stream's header
// records; opusfile applies the pre-skip and the output gain. Only mono and stereo streams are taken, and
// the channel count may not change between chained links. Damaged packets and holes in the stream are
// skipped. Pure apart from reading the file; any thread may call these.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "audio/decoded_audio.h"
#include "common/result.h"

namespace brelin {

// Largest Opus file read: ten minutes at the format's highest bit rate fit.
inline constexpr std::size_t kMaxOpusFileBytes = std::size_t{64} << 20;

// Errors: CannotOpen (also for a file that is not regular or is larger than kMaxOpusFileBytes), NotAContainer
// (no Opus stream), UnsupportedFormat (more than two channels, an unknown channel mapping), DamagedStream (an
// unrecoverable read error), ChannelLayoutChanged, NoAudio (not one decoded sample), TooLong (past
// kMaxDecodedSamples).
[[nodiscard]] Result<DecodedAudio, AudioDecodeError> decode_opus_file(const std::filesystem::path& path);
[[nodiscard]] Result<DecodedAudio, AudioDecodeError> decode_opus_bytes(std::string_view bytes);

}  // namespace brelin
