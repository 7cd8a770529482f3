/*
 * Turns a language and the English texts of a long wait into the WorkWait its dialog shows,
 * keeping no state and starting no work.
 */
#include "dialogs/work_wait.h"

#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

WorkWait sync_request_wait(Language language, std::string_view server, bool cancellable) {
  return {language, translated_text(language, "Contacting Sync Server"),
          message_contacting_sync_server(language, std::string(server)), WorkGauge::Pulses, cancellable};
}

WorkWait deck_sync_wait(Language language) {
  return progress_job_wait(language, "Deck Sync in Progress", "Preparing sync operation.");
}

WorkWait audio_generation_wait(Language language) {
  return progress_job_wait(language, "Generate Audio", "Preparing audio generation.");
}

WorkWait progress_job_wait(Language language, std::string_view english_title, std::string_view english_text) {
  // Gauge and cancellable are left out and keep their defaults: the gauge follows the job and
  // there is no Cancel.
  return {language, translated_text(language, english_title), translated_text(language, english_text)};
}

}  // namespace brelin
