/*
 * Holds the GUI thread in a modal progress dialog while a relay passes on what a sync worker
 * reports. The two public functions differ in the outcome type alone and forward to one template.
 * It builds the dialog, then gives the relay the worker's receiver and thread, a view of the
 * controls and a sender for the result. The relay touches the controls through that view, and the
 * result comes back as the return value of run_relayed_progress.
 */
#include "dialogs/sync_progress_dialog.h"

#include <memory>
#include <string>
#include <utility>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "dialogs/progress_dialog_frame.h"
#include "ui/post_to_gui.h"

namespace brelin {

namespace {

// The relay's view of the dialog: every update is queued onto the GUI thread and finds its control there,
// or nothing when the control has gone.
class QueuedProgressView final : public SyncProgressView {
 public:
  explicit QueuedProgressView(QueuedProgressControls controls) : controls_(std::move(controls)) {}

  // Without a text the label keeps its last sentence; the gauge is set on each call.
  void show_progress(std::optional<std::string> text, std::uint32_t per_mille) override {
    if (text) controls_.show_text(std::move(*text));
    controls_.show_gauge(per_mille);
  }
  void fill_gauge() override { controls_.show_gauge(kProgressGaugeRange); }
  void end() override { controls_.end(); }

 private:
  QueuedProgressControls controls_;
};

// Builds the dialog: caption only (no close box, no system menu), Escape and close requests ignored, the
// label over the gauge.
std::unique_ptr<QueuedProgressView> build_dialog(wxDialog& dialog, wxWindow* parent, Language language) {
  const ProgressDialogControls controls =
      build_progress_dialog(dialog, parent, language, "Deck Sync in Progress", "Preparing sync operation.");
  return std::make_unique<QueuedProgressView>(QueuedProgressControls(dialog, controls));
}

template <class Outcome>
SyncJobResult<Outcome> run_sync_progress(wxWindow* parent, Language language,
                                         SyncWorkerReceiver<Outcome> worker_receiver, std::thread worker) {
  wxDialog dialog;
  std::shared_ptr<SyncProgressView> view = build_dialog(dialog, parent, language);
  // Needed twice, as an argument of the call below and inside the closure, so the closure copies
  // it; moving it there could leave the argument empty.
  std::string fallback = sync_missing_result_text(language);
  return run_relayed_progress<SyncJobResult<Outcome>>(
      dialog, fallback,
      [worker_receiver = std::move(worker_receiver), worker = std::move(worker), fallback,
       view = std::move(view), language](ChannelSender<SyncJobResult<Outcome>> result_sender) mutable {
        // The closure gives away what it captured, so it is mutable and can do its work only once.
        // The thread must get to the relay, which joins it: destroying a std::thread that is still
        // joinable ends the program.
        sync_progress_relay<Outcome>(SyncRelayContext<Outcome>{std::move(worker_receiver), std::move(worker),
                                                               std::move(result_sender), std::move(fallback),
                                                               std::move(view), language});
      });
}

}  // namespace

// Both parameters are taken by value and moved on, as a std::thread cannot be copied; the template
// stays local to this source, and callers see one plain function for each outcome type.
SyncJobResult<SyncUploadOutcome> run_sync_upload_progress(
    wxWindow* parent, Language language, SyncWorkerReceiver<SyncUploadOutcome> worker_receiver,
    std::thread worker) {
  return run_sync_progress<SyncUploadOutcome>(parent, language, std::move(worker_receiver),
                                              std::move(worker));
}

SyncJobResult<SyncDownloadOutcome> run_sync_download_progress(
    wxWindow* parent, Language language, SyncWorkerReceiver<SyncDownloadOutcome> worker_receiver,
    std::thread worker) {
  return run_sync_progress<SyncDownloadOutcome>(parent, language, std::move(worker_receiver),
                                                std::move(worker));
}

}  // namespace brelin
