// The progress relay between a worker and its dialog, with a view that records what the dialog would show.
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "settings/translations.h"

namespace brelin::test {
namespace {

// Records each update as "text|value", "-|value" (no new text), "full" and "end"; at "end" it also records
// whether the result had already been handed over.
class RecordingView final : public SyncProgressView {
 public:
  explicit RecordingView(ChannelReceiver<SyncJobResult<int>>& results) : results_(results) {}

  void show_progress(std::optional<std::string> text, std::uint32_t per_mille) override {
    record(text.value_or("-") + "|" + std::to_string(per_mille));
  }
  void fill_gauge() override { record("full"); }
  void end() override {
    result = results_.try_receive();
    record("end");
  }

  std::vector<std::string> calls;
  std::optional<SyncJobResult<int>> result;

 private:
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    calls.push_back(std::move(call));
  }
  std::mutex mutex_;
  ChannelReceiver<SyncJobResult<int>>& results_;
};

using Script = std::vector<SyncWorkerMessage<int>>;

// Runs the relay over a worker that sends `script` and then ends.
std::shared_ptr<RecordingView> relay_script(Script script, Language language = Language::English) {
  auto [worker_sender, worker_receiver] = make_channel<SyncWorkerMessage<int>>();
  auto [result_sender, result_receiver] = make_channel<SyncJobResult<int>>();
  auto view = std::make_shared<RecordingView>(result_receiver);
  std::thread worker([sender = std::move(worker_sender), script = std::move(script)]() mutable {
    for (auto& message : script) (void)sender.send(std::move(message));
  });
  std::thread relay(sync_progress_relay<int>,
                    SyncRelayContext<int>{std::move(worker_receiver), std::move(worker),
                                          std::move(result_sender), "fallback", view, language});
  relay.join();
  return view;
}

SyncWorkerMessage<int> progress(std::uint32_t per_mille, std::uint8_t phase) {
  return SyncProgress{per_mille, phase};
}

TEST(SyncProgressRelay, ShowsEachPhaseTextOnceThenFillsTheGaugeHandsTheResultOverAndEnds) {
  const auto view = relay_script({progress(50, kSyncPhaseStarting), progress(250, kSyncPhasePreparingBundle),
                                  progress(300, kSyncPhaseUploading), progress(301, kSyncPhaseUploading),
                                  progress(750, kSyncPhaseUploading), progress(900, kSyncPhaseSavingState),
                                  SyncFinished<int>{7}});
  EXPECT_EQ(view->calls,
            (std::vector<std::string>{"Preparing sync operation.|50", "Preparing deck bundle.|250",
                                      "Uploading deck.|300", "-|301", "-|750", "Saving sync state.|900",
                                      "full", "end"}));
  ASSERT_TRUE(view->result && *view->result);
  EXPECT_EQ(**view->result, 7);
}

TEST(SyncProgressRelay, DownloadPhasesAndFailures) {
  const auto download =
      relay_script({progress(50, kSyncPhaseStarting), progress(300, kSyncPhaseDownloading),
                    progress(800, kSyncPhaseRestoring), SyncFinished<int>{Err{std::string("bad")}}});
  EXPECT_EQ(download->calls,
            (std::vector<std::string>{"Preparing sync operation.|50", "Downloading deck.|300",
                                      "Restoring downloaded deck.|800", "full", "end"}));
  EXPECT_EQ(download->result->error(), "bad");

  const auto first_step = relay_script({SyncFinished<int>{Err{std::string("no settings")}}});
  EXPECT_EQ(first_step->calls, (std::vector<std::string>{"full", "end"}));
  EXPECT_EQ(first_step->result->error(), "no settings");

  const auto silent = relay_script({progress(50, kSyncPhaseStarting)});
  EXPECT_EQ(silent->calls, (std::vector<std::string>{"Preparing sync operation.|50", "full", "end"}));
  EXPECT_EQ(silent->result->error(), "fallback");
}

TEST(SyncStageText, IsTranslatedAndCoversUnknownPhases) {
  EXPECT_EQ(sync_stage_text(Language::English, 42), "Preparing sync operation.");
  EXPECT_EQ(sync_stage_text(Language::Spanish, kSyncPhaseDownloading),
            lookup_translation("es", "Downloading deck."));
  EXPECT_NE(sync_stage_text(Language::Galician, kSyncPhaseDownloading), "Downloading deck.");
  EXPECT_EQ(sync_missing_result_text(Language::English), "Sync ended before reporting a result.");
}

}  // namespace
}  // namespace brelin::test
