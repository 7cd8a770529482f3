// The Speaker on libespeak-ng, speaking synchronously into memory.
#pragma once

#include <memory>
#include <string>

#include "audio/voice/speaker.h"
#include "common/result.h"

namespace brelin::voice {

// Starts espeak-ng with its installed data. Errors: espeak-ng's own message. One per process.
[[nodiscard]] Result<std::unique_ptr<Speaker>, std::string> start_espeak_speaker();

}  // namespace brelin::voice
