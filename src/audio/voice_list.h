// The installed voices, from the voice program's list mode, for the deck properties editor.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "audio/voice_protocol.h"
#include "common/result.h"
#include "platform/file_system.h"
#include "platform/program_location.h"
#include "settings/language.h"

namespace brelin {

// The engines asked, in this order.
inline constexpr std::string_view kVoiceEngines[] = {"onecore", "sapi"};

// How long one list run may take before the voice program is killed and its engine lists nothing.
inline constexpr std::chrono::milliseconds kVoiceListTimeLimit{10'000};

// The most output one list run may write; a run that writes more lists nothing.
inline constexpr std::size_t kMaxVoiceListOutput = 4u << 20;

// Why no voice could be listed.
struct VoiceListError {
  enum class Kind {
    MissingProgram,  // no voice program beside this program (or this program's folder is unknown)
    Failed,          // a run exited with another status than 0, could not be started or wrote too much
    TimedOut,        // a run did not end within the time limit
    NoVoices,        // every run ended well and none listed a voice
  };
  Kind kind = Kind::NoVoices;
  std::filesystem::path program{};             // the voice program looked for; empty without a folder
  std::optional<std::uint32_t> exit_status{};  // Failed: the status it exited with, when it ran to its end
  std::chrono::milliseconds time_limit{};      // TimedOut: the limit of one run

  friend bool operator==(const VoiceListError&, const VoiceListError&) = default;
};

// The status line of the deck properties editor for `error`, in `language`: what went wrong, then what the
// user can do instead.
std::string voice_list_error_text(Language language, const VoiceListError& error);

// Runs `voice --list-voices --engine {engine} --machine` for each engine, on the calling thread (the
// editor calls it on the GUI thread; each run is cut off after `time_limit`). An engine gets the lines that
// parse and name it exactly, when its run exited with 0 in time; output that is not UTF-8 is read with
// U+FFFD in place of each bad sequence. Gives the voices when at least one engine listed one (an engine
// whose run failed then just lists nothing). Errors: a missing program; otherwise the first engine's
// failure or time-out; NoVoices when every run ended well without a voice.
[[nodiscard]] Result<VoiceList, VoiceListError> list_voices(
    const ProgramLocation& location = system_program_location(),
    std::chrono::milliseconds time_limit = kVoiceListTimeLimit, FileSystem& fs = system_file_system());

}  // namespace brelin
