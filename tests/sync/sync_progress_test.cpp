// What a sync job's progress shows in its dialog, and the phase texts.
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/translations.h"

namespace brelin::test {
namespace {

TEST(SyncProgressShown, ShowsEachPhasesTextOnceWithEveryGaugeValue) {
  // Texts and gauge values go into one list, so their order is checked too: a new phase's text
  // comes before its number.
  std::vector<std::string> shown;
  const SyncProgressSink sink = sync_progress_shown(
      Language::English, [&](std::string text) { shown.push_back(text); },
      [&](std::uint32_t per_mille) { shown.push_back(std::to_string(per_mille)); });
  // Six reports give five texts and six numbers: 300 and 301 share the uploading phase, so its
  // text appears once. The last step falls from 900 to 800, and the lower value is passed on as it
  // is.
  for (const SyncProgress progress :
       {SyncProgress{50, kSyncPhaseStarting}, SyncProgress{250, kSyncPhasePreparingBundle},
        SyncProgress{300, kSyncPhaseUploading}, SyncProgress{301, kSyncPhaseUploading},
        SyncProgress{900, kSyncPhaseSavingState}, SyncProgress{800, kSyncPhaseRestoring}}) {
    sink(progress);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Preparing sync operation.", "50", "Preparing deck bundle.",
                                             "250", "Uploading deck.", "300", "301", "Saving sync state.",
                                             "900", "Restoring downloaded deck.", "800"}));
}

TEST(SyncStageText, IsTranslatedAndCoversUnknownPhases) {
  // No phase constant is used here: 42 stands for an unknown phase, which falls back to the
  // starting text.
  EXPECT_EQ(sync_stage_text(Language::English, 42), "Preparing sync operation.");
  EXPECT_EQ(sync_stage_text(Language::Spanish, kSyncPhaseDownloading),
            lookup_translation("es", "Downloading deck."));
  // Shows only that a translation exists, which leaves its wording free to change.
  EXPECT_NE(sync_stage_text(Language::Galician, kSyncPhaseDownloading), "Downloading deck.");
  EXPECT_EQ(sync_missing_result_text(Language::English), "Sync ended before reporting a result.");
}

}  // namespace
}  // namespace brelin::test
