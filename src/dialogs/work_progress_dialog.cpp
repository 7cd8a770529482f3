#include "dialogs/work_progress_dialog.h"

#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <wx/dialog.h>

#include "dialogs/progress_dialog_frame.h"

namespace brelin {

namespace {

// Queues a gauge value only when it changed: a job of many small steps would otherwise flood the GUI
// thread's queue.
ProgressSink gauge_sink(std::shared_ptr<const QueuedProgressControls> controls) {
  return [controls = std::move(controls),
          last = std::optional<std::uint32_t>()](std::uint32_t per_mille) mutable {
    if (last == per_mille) return;
    last = per_mille;
    controls->show_gauge(per_mille);
  };
}

void run_job(const ProgressJob& job, const std::shared_ptr<const QueuedProgressControls>& controls) {
  try {
    job.run(gauge_sink(controls));
  } catch (...) {
    // The flow sees the result it never got; the program goes on.
  }
  controls->end();
}

}  // namespace

void show_work_progress_dialog(wxWindow* parent, Language language, ProgressJob job) {
  wxDialog dialog;
  const ProgressDialogControls built =
      build_progress_dialog(dialog, parent, language, job.english_title, job.english_text);
  auto controls = std::make_shared<const QueuedProgressControls>(dialog, built);
  auto shared_job = std::make_shared<const ProgressJob>(std::move(job));
  std::thread worker;
  try {
    worker = std::thread([shared_job, controls] { run_job(*shared_job, controls); });
  } catch (const std::system_error&) {
    // No thread for the job: run it here; the updates and the end are queued all the same, and the modal
    // loop below runs them.
    run_job(*shared_job, controls);
  }
  dialog.ShowModal();
  if (worker.joinable()) worker.join();
}

}  // namespace brelin
