// The wait behind which a sync request runs: the small modal "Contacting Sync Server" dialog that names the
// server while the request runs on a worker thread, so the window keeps drawing. Wx-free; any thread.
#pragma once

#include <string>

#include "settings/language.h"

namespace brelin {

struct SyncRequestWait {
  Language language = Language::English;
  std::string server;        // the sync server URL as configured
  bool cancellable = false;  // Cancel ends the wait at once and drops the request's answer
};

enum class SyncRequestEnd { Finished, Cancelled };

// The translated "Contacting Sync Server" (the title) and "Contacting {server}..." (the line under it).
std::string sync_request_wait_title(const SyncRequestWait& wait);
std::string sync_request_wait_text(const SyncRequestWait& wait);

}  // namespace brelin
