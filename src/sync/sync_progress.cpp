/*
 * Turns the phase numbers of a sync job into translated sentences and joins two display callbacks
 * into one progress sink. The English sentence serves as the lookup key for its translation.
 */
#include "sync/sync_progress.h"

#include <optional>
#include <utility>

#include "settings/translations.h"

namespace brelin {

std::string sync_stage_text(Language language, std::uint8_t phase) {
  std::string_view text = "Preparing sync operation.";
  switch (phase) {
    case kSyncPhasePreparingBundle:
      text = "Preparing deck bundle.";
      break;
    case kSyncPhaseUploading:
      text = "Uploading deck.";
      break;
    case kSyncPhaseDownloading:
      text = "Downloading deck.";
      break;
    case kSyncPhaseRestoring:
      text = "Restoring downloaded deck.";
      break;
    case kSyncPhaseSavingState:
      text = "Saving sync state.";
      break;
    default:
      break;
  }
  return std::string(lookup_translation(language_code(language), text));
}

SyncProgressSink sync_progress_shown(Language language, std::function<void(std::string)> show_text,
                                     std::function<void(std::uint32_t)> show_gauge) {
  // The last phase lives inside the closure, so a copy of the sink keeps its own record from then
  // on.
  return [language, show_text = std::move(show_text), show_gauge = std::move(show_gauge),
          last_phase = std::optional<std::uint8_t>()](SyncProgress progress) mutable {
    // An absent `last_phase` differs from every number, so even phase 0 is shown at first. Phases
    // 2, 2, 3 set the text twice and the gauge three times.
    if (progress.phase != last_phase) {
      show_text(sync_stage_text(language, progress.phase));
      last_phase = progress.phase;
    }
    show_gauge(progress.per_mille);
  };
}

std::string sync_missing_result_text(Language language) {
  return std::string(lookup_translation(language_code(language), "Sync ended before reporting a result."));
}

}  // namespace brelin
