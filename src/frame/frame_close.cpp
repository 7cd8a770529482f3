// Closing the main frame: the timers stop around the close flow (commands/frame_close.h), and a frame that
// has been in the tray ends the program once the close is accepted (commands/resident_tray.h).
// And the minimise handler, which sends the frame to the tray when the setting asks for it.
#include <wx/frame.h>

#include "commands/frame_close.h"
#include "commands/resident_tray.h"
#include "commands/worker_activity.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

void frame_close(FrameContext& context, wxCloseEvent& event) {
  context.tray_port.trace("frame_close: requested");
  if (context.ui.workers().running() && event.CanVeto()) {
    event.Veto();
    return refuse_close_while_worker_runs(context.cell, context.screen);
  }
  FrameTimers& timers = *context.timers;
  timers.stop();
  // A refused close keeps the frame open: its due-review tone and periodic refresh must go on.
  const bool closing = on_main_frame_close(context.cell, context.ui, context.settings, [&] {
    context.tray_port.trace("frame_close: rejected after persistence failure");
    if (event.CanVeto()) event.Veto();
    timers.start();
  });
  if (!closing) {
    event.Skip(false);
    return;
  }
  timers.release();
  if (finish_accepted_close(context.cell, context.tray, context.tray_port)) return;
  event.Skip();
}

void minimize_to_tray_on_size(FrameContext& context, wxEvent& event) {
  event.Skip(!go_to_tray_if_wanted(context.cell, context.tray, context.tray_port, context.screen));
}

}  // namespace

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
