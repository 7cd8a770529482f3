// Ogg Opus files from 16-bit samples through libopusenc, written into memory (the caller stores them).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"

namespace brelin::voice {

// The bytes of a complete Ogg Opus file holding `samples` (interleaved, `channels` of 1 or 2) recorded at
// `sample_rate`; the header records that rate and libopusenc resamples to 48 kHz. Errors: libopusenc's
// message. Any thread may call it.
[[nodiscard]] Result<std::string, std::string> encode_ogg_opus(std::span<const std::int16_t> samples,
                                                               std::uint32_t sample_rate, int channels);

}  // namespace brelin::voice
