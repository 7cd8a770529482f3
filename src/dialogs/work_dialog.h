// The modal dialog the window's thread sits in while a piece of work runs beside it (every long wait of the
// program: sync requests and jobs, audio generation, bundle work).
//
// A dialog with the wait's text over a gauge that follows what the work shows, or pulses. A cancellable wait
// adds Cancel, which Escape and the title bar's close box press; any other wait has only a caption (no close
// box; the window manager's close requests refused, since the work must not be left running unseen), ignores
// Escape and ends only when the work has ended.
#pragma once

#include <wx/window.h>

#include "dialogs/work_wait.h"

namespace brelin {

// Shows the dialog over `parent` until `job` has returned on its thread (Finished: what the job wrote is then
// visible here) or Cancel was pressed (Cancelled: the job goes on and nothing waits for it, so it must own
// what it uses). A job that throws ends the dialog like one that returned. When no thread can be had the
// job runs here first: the window stays frozen until it ends, but what it showed and the end still run in
// the modal loop. GUI thread; posting (GuiPostingScope) must be open.
WorkEnd run_work_dialog(wxWindow* parent, const WorkWait& wait, WorkJob job);

}  // namespace brelin
