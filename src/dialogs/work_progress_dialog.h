// The modal progress dialog of a piece of long work (the full-deck bundle commands): the job's translated
// title and text over a gauge, while the job runs on a worker thread of its own.
//
// The worker reports thousandths; each change is queued onto the GUI thread, so the window repaints and the
// gauge rises while the work runs. The dialog has no close box, ignores Escape and vetoes the window
// manager's close request, so it ends only when the job has returned.
#pragma once

#include <wx/window.h>

#include "common/progress.h"
#include "settings/language.h"

namespace brelin {

// Shows the dialog over `parent` until `job.run` has returned on its worker thread (run_relayed_progress; on
// this thread, with the window frozen, when no thread can be started). A job that throws ends the dialog
// like one that returned. GUI thread; posting (GuiPostingScope) must be open.
void show_work_progress_dialog(wxWindow* parent, Language language, ProgressJob job);

}  // namespace brelin
