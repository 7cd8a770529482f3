#include "sync/sync_progress.h"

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

std::string sync_missing_result_text(Language language) {
  return std::string(lookup_translation(language_code(language), "Sync ended before reporting a result."));
}

}  // namespace brelin
