// What a sync job (upload or download) tells its progress dialog while it runs: its phase, as a sentence, and
// how far it has got. Nothing here touches a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "settings/language.h"

namespace brelin {

// The phases a job reports; sync_stage_text gives each one's sentence.
inline constexpr std::uint8_t kSyncPhaseStarting = 0;
inline constexpr std::uint8_t kSyncPhasePreparingBundle = 1;
inline constexpr std::uint8_t kSyncPhaseUploading = 2;
inline constexpr std::uint8_t kSyncPhaseDownloading = 3;
inline constexpr std::uint8_t kSyncPhaseRestoring = 4;
inline constexpr std::uint8_t kSyncPhaseSavingState = 5;

// One progress report: thousandths of the whole job (0 to 1000) and the current phase.
struct SyncProgress {
  std::uint32_t per_mille = 0;
  std::uint8_t phase = kSyncPhaseStarting;

  friend bool operator==(const SyncProgress&, const SyncProgress&) = default;
};

// A job's result: its outcome, or one failure text (English unless the failing step says otherwise).
template <class Outcome>
using SyncJobResult = Result<Outcome, std::string>;

// Where a job's progress goes. Sending never fails: a report nobody receives is dropped.
using SyncProgressSink = std::function<void(SyncProgress)>;

// The translated sentence of a phase: "Preparing deck bundle.", "Uploading deck.", "Downloading deck.",
// "Restoring downloaded deck.", "Saving sync state.", and "Preparing sync operation." for any other value.
std::string sync_stage_text(Language language, std::uint8_t phase);

// The translated "Sync ended before reporting a result.", the result of a worker that ended without one.
std::string sync_missing_result_text(Language language);

// The job's progress as its dialog shows it: the phase's sentence (sync_stage_text) when the phase changes,
// then the thousandths on the gauge. Called on the job's thread.
SyncProgressSink sync_progress_shown(Language language, std::function<void(std::string)> show_text,
                                     std::function<void(std::uint32_t)> show_gauge);

}  // namespace brelin
