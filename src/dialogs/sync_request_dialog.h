// The modal "Contacting Sync Server" dialog that the GUI thread sits in while one sync request runs on a
// worker thread.
//
// A line naming the server over a pulsing gauge, built like the sync progress dialog (no close box, Escape
// and the window manager's close requests refused). A cancellable wait adds Cancel, which ends the dialog at
// once; the worker is then left to finish on its own and nothing waits for it.
#pragma once

#include <functional>

#include <wx/window.h>

#include "dialogs/sync_request_wait.h"

namespace brelin {

// Shows the dialog over `parent` until `request` has returned on its worker (Finished: what the request
// wrote is then visible here) or Cancel was pressed (Cancelled: the worker goes on with the request, which
// owns what it uses, and nothing waits for it). When no thread can be started the request runs here first.
// GUI thread; posting (GuiPostingScope) must be open.
SyncRequestEnd run_sync_request_dialog(wxWindow* parent, const SyncRequestWait& wait,
                                       std::function<void()> request);

}  // namespace brelin
