/*
 * Gives the wait dialog's title and line in the wait's own language; only the line names the
 * server.
 */
#include "dialogs/sync_request_wait.h"

#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

std::string sync_request_wait_title(const SyncRequestWait& wait) {
  return translated_text(wait.language, "Contacting Sync Server");
}

std::string sync_request_wait_text(const SyncRequestWait& wait) {
  return message_contacting_sync_server(wait.language, wait.server);
}

}  // namespace brelin
