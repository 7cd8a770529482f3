#include "dialogs/work_progress_dialog.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <wx/dialog.h>

#include "dialogs/progress_dialog_frame.h"

namespace brelin {

namespace {

// Whether the job returned (rather than threw); the job hands its own result to its caller.
using JobEnd = Result<void, std::string>;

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

}  // namespace

void show_work_progress_dialog(wxWindow* parent, Language language, ProgressJob job) {
  wxDialog dialog;
  const ProgressDialogControls built =
      build_progress_dialog(dialog, parent, language, job.english_title, job.english_text);
  auto controls = std::make_shared<const QueuedProgressControls>(dialog, built);
  (void)run_relayed_progress<JobEnd>(dialog, std::string(),
                                     [run = std::move(job.run), controls](ChannelSender<JobEnd> ended) {
                                       try {
                                         run(gauge_sink(controls));
                                         (void)ended.send(Ok{});
                                       } catch (...) {
                                         // A job that throws has no result to give; its caller sees none, and
                                         // the program goes on.
                                       }
                                       controls->end();
                                     });
}

}  // namespace brelin
