// The modal "Deck Sync in Progress" dialog that the GUI thread sits in while a sync worker runs.
//
// The dialog shows the worker's phase as a sentence and its progress on a gauge. A relay thread receives the
// worker's messages and queues the updates through post_to_gui; when the worker has ended it joins it, hands
// its result over and ends the dialog. The dialog has no close box and ignores Escape, so it ends only when
// the work has ended.
#pragma once

#include <thread>

#include <wx/window.h>

#include "settings/language.h"
#include "sync/sync_download_job.h"
#include "sync/sync_progress.h"
#include "sync/sync_upload_job.h"

namespace brelin {

// Shows the dialog over `parent` until the worker has ended; gives the worker's result, or the translated
// "Sync ended before reporting a result." as a failure when the worker sent none. Takes over the worker's
// receiving end and thread (both from spawn_sync_upload_worker or spawn_sync_download_worker). GUI thread;
// posting (GuiPostingScope) must be open.
[[nodiscard]] SyncJobResult<SyncUploadOutcome> run_sync_upload_progress(
    wxWindow* parent, Language language, SyncWorkerReceiver<SyncUploadOutcome> worker_receiver,
    std::thread worker);
[[nodiscard]] SyncJobResult<SyncDownloadOutcome> run_sync_download_progress(
    wxWindow* parent, Language language, SyncWorkerReceiver<SyncDownloadOutcome> worker_receiver,
    std::thread worker);

}  // namespace brelin
