// Closing the main frame: the timers stop around the close flow (commands/frame_close.h).
// And the minimise handler, which sends the frame to the tray when the setting asks for it.
#include <wx/frame.h>

#include "commands/frame_close.h"
#include "commands/worker_activity.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

void frame_close(FrameContext& context, wxCloseEvent& event) {
  if (context.ui.workers().running() && event.CanVeto()) {
    event.Veto();
    return refuse_close_while_worker_runs(context.cell, context.screen);
  }
  FrameTimers& timers = *context.timers;
  timers.stop();
  // A refused close keeps the frame open: its due-review tone and periodic refresh must go on.
  const bool closing = on_main_frame_close(context.cell, context.ui, context.settings, [&] {
    if (event.CanVeto()) event.Veto();
    timers.start();
  });
  if (!closing) {
    event.Skip(false);
    return;
  }
  timers.release();
  // No tray object exists in this build, so the toolkit destroys the frame.
  event.Skip();
}

// The tray icon is not built yet: a minimised frame stays in the task bar.
bool minimize_to_resident_tray(FrameContext&) { return false; }

void minimize_to_tray_on_size(FrameContext& context, wxEvent& event) {
  if (wants_tray_now(context.frame, context.cell, context.tray) && minimize_to_resident_tray(context)) {
    event.Skip(false);
    return;
  }
  event.Skip();
}

}  // namespace

bool wants_tray_now(const MainFrame& main_frame, const AppStateCell& cell, const TrayCell& tray) {
  const bool minimize_to_tray = cell->borrow()->options.minimize_to_tray;
  wxFrame* frame = main_frame.frame.get();
  const bool iconized = frame != nullptr && frame->IsIconized();
  const bool icon_shown = tray->borrow()->icon_state == TrayIconState::IconShown;
  return minimize_to_tray && iconized && !icon_shown;
}

void bind_frame_close(const FrameContextRef& context) {
  if (wxFrame* frame = context->frame.frame.get()) {
    frame->Bind(wxEVT_CLOSE_WINDOW, [context](wxCloseEvent& event) { frame_close(*context, event); });
  }
}

void bind_minimize_to_tray(const FrameContextRef& context) {
  if (wxFrame* frame = context->frame.frame.get()) {
    // GTK reports minimising with an iconize event rather than a size event: both lead here.
    frame->Bind(wxEVT_SIZE, [context](wxSizeEvent& event) { minimize_to_tray_on_size(*context, event); });
    frame->Bind(wxEVT_ICONIZE,
                [context](wxIconizeEvent& event) { minimize_to_tray_on_size(*context, event); });
  }
}

}  // namespace brelin
