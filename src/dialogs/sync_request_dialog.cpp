#include "dialogs/sync_request_dialog.h"

#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include "dialogs/progress_dialog_frame.h"
#include "dialogs/wx_dialog_support.h"
#include "settings/translations.h"
#include "ui/post_to_gui.h"

namespace brelin {
namespace {

constexpr int kPulseMilliseconds = 100;
constexpr int kBorder = 12;

// Finished, or nothing when the dialog ended first (Cancel).
using RequestEnded = Result<SyncRequestEnd, std::string>;

// The worker: the request, then word that it has returned, then the end of the dialog, which does nothing
// once the dialog has gone.
void run_request_then_end(std::function<void()>& request, const ChannelSender<RequestEnded>& ended,
                          const WeakWindow<wxDialog>& dialog) {
  try {
    request();
  } catch (...) {
    // The request keeps its own failures; one that escapes still ends the wait.
  }
  (void)ended.send(SyncRequestEnd::Finished);
  post_to_gui<wxDialog>(dialog, [](wxDialog& shown) {
    if (shown.IsModal()) shown.EndModal(wxID_OK);
  });
}

// The Cancel button under the gauge; Escape presses it.
void add_cancel_button(wxDialog& dialog, Language language) {
  dialog.SetEscapeId(wxID_CANCEL);
  auto* cancel = new wxButton(&dialog, wxID_CANCEL, wx_text(translated_text(language, "Cancel")));
  dialog.GetSizer()->Add(cancel, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, kBorder);
}

}  // namespace

SyncRequestEnd run_sync_request_dialog(wxWindow* parent, const SyncRequestWait& wait,
                                       std::function<void()> request) {
  wxDialog dialog;
  const ProgressDialogControls controls =
      build_progress_dialog(dialog, parent, wait.language, "Contacting Sync Server", "");
  controls.label->SetLabel(wx_text(sync_request_wait_text(wait)));
  if (wait.cancellable) add_cancel_button(dialog, wait.language);
  dialog.GetSizer()->SetSizeHints(&dialog);
  dialog.CentreOnParent(wxBOTH);
  wxTimer pulse(&dialog);
  dialog.Bind(wxEVT_TIMER, [gauge = controls.gauge](wxTimerEvent&) { gauge->Pulse(); });
  pulse.Start(kPulseMilliseconds);

  const RequestEnded ended = run_relayed_progress<RequestEnded>(
      dialog, std::string(),
      [request = std::move(request), shown = WeakWindow<wxDialog>(&dialog)](
          ChannelSender<RequestEnded> sender) mutable { run_request_then_end(request, sender, shown); });
  return ended ? *ended : SyncRequestEnd::Cancelled;
}

}  // namespace brelin
