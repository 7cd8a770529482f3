// Following a running voice program for the progress dialog the GUI thread waits in: the run's progress as
// gauge values and its result. Nothing here touches a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "audio/audio_generation.h"
#include "common/result.h"
#include "settings/language.h"

namespace brelin {

// A run's result as the command shows it: the summary, or the failure's text.
using AudioGenerationProgressResult = Result<AudioGenerationSummary, std::string>;

// Thousandths of the run: 0 when `total` is 0, else min(current, total) * 1000 / total, rounded down.
std::uint32_t audio_generation_gauge_value(std::uint64_t current, std::uint64_t total);

// The translated "Audio generation ended without reporting a result.".
std::string audio_generation_missing_result_text(Language language);

// Follows the run until Finished arrives or its channel closes (the result is then `fallback_text`): each
// progress report goes to `show_gauge` as thousandths, the gauge is filled when the last total seen was not
// 0, and the reader thread is joined. Takes over the run. Runs on the thread that waits for the run.
AudioGenerationProgressResult follow_audio_generation(AudioGenerationRun run,
                                                      const std::function<void(std::uint32_t)>& show_gauge,
                                                      std::string fallback_text);

}  // namespace brelin
