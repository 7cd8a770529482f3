/*
 * Turns the messages of a running generation into gauge values and one final result. A loop on the
 * waiting thread takes messages until the finishing one comes or the channel gives no more. The
 * result starts as the fallback text, and only a finishing message replaces it.
 */
#include "audio/audio_generation_progress.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "common/progress.h"
#include "settings/translations.h"

namespace brelin {

std::uint32_t audio_generation_gauge_value(std::uint64_t current, std::uint64_t total) {
  return progress_per_mille(current, total);
}

std::string audio_generation_missing_result_text(Language language) {
  return std::string(
      lookup_translation(language_code(language), "Audio generation ended without reporting a result."));
}

AudioGenerationProgressResult follow_audio_generation(AudioGenerationRun run,
                                                      const std::function<void(std::uint32_t)>& show_gauge,
                                                      std::string fallback_text) {
  AudioGenerationProgressResult result = Err{std::move(fallback_text)};
  std::uint64_t last_total = 0;
  while (auto message = run.messages.receive()) {
    if (auto* finished = std::get_if<AudioGenerationFinished>(&*message)) {
      if (finished->outcome) {
        result = *finished->outcome;
      } else {
        result = Err{audio_generation_error_text(finished->outcome.error())};
      }
      break;
    }
    // std::get throws when the variant holds something else, so a further message type needs a
    // branch of its own above.
    const VoiceProgress progress = std::get<VoiceProgress>(*message);
    show_gauge(audio_generation_gauge_value(progress.current, progress.total));
    last_total = progress.total;
  }
  // Runs after a failure too. The last report may stop short of full, since 2 of 3 gives 666.
  if (last_total != 0) show_gauge(kProgressComplete);
  run.reader.join();
  return result;
}

}  // namespace brelin
