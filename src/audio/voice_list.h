// The installed voices, from the voice program's list mode, for the deck properties editor.
#pragma once

#include <chrono>
#include <string_view>

#include "audio/voice_protocol.h"
#include "platform/file_system.h"
#include "platform/program_location.h"

namespace brelin {

// The engines asked, in this order.
inline constexpr std::string_view kVoiceEngines[] = {"onecore", "sapi"};

// How long one list run may take before the voice program is killed and its engine lists nothing.
inline constexpr std::chrono::milliseconds kVoiceListTimeLimit{10'000};

// The most output one list run may write; a run that writes more lists nothing.
inline constexpr std::size_t kMaxVoiceListOutput = 4u << 20;

// Runs `voice --list-voices --engine {engine} --machine` for each engine, on the calling thread (the
// editor calls it on the GUI thread; each run is cut off after `time_limit`). An engine gets the lines that
// parse and name it exactly, when its run exited with 0 in time; output that is not UTF-8 is read with
// U+FFFD in place of each bad sequence. Nothing is ever reported: a missing program, a failed run or an
// unreadable folder just give fewer voices, possibly none.
VoiceList list_voices(const ProgramLocation& location = system_program_location(),
                      std::chrono::milliseconds time_limit = kVoiceListTimeLimit,
                      FileSystem& fs = system_file_system());

}  // namespace brelin
