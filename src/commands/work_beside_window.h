// The typed forms of UiPort::run_beside_window: a job that gives an answer, run behind its wait, with the
// answer handed back here. Every long wait of the flows goes through these.
//
// Threads: the GUI thread, with no borrow of the application state held.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "audio/audio_generation_progress.h"
#include "commands/ui_port.h"
#include "settings/language.h"
#include "sync/sync_download_job.h"
#include "sync/sync_upload_job.h"

namespace brelin {

// What a job behind a wait gave: its answer, or the exception it ended with; neither after Cancel.
template <class Answer>
struct WorkOutcome {
  WorkEnd end = WorkEnd::Finished;
  std::optional<Answer> answer;
  std::exception_ptr failure;
};

// Runs `job(display)` behind `wait` and keeps what it gives. A cancelled job goes on alone with its own
// copy of everything it uses, and what it gives later is dropped.
template <class Job, class Answer = std::invoke_result_t<Job&, const WorkDisplay&>>
WorkOutcome<Answer> run_for_answer(UiPort& ui, const WorkWait& wait, Job job) {
  struct Shared {
    explicit Shared(Job job) : job(std::move(job)) {}
    Job job;
    std::optional<Answer> answer;
    std::exception_ptr failure;
  };
  auto shared = std::make_shared<Shared>(std::move(job));
  const WorkEnd end = ui.run_beside_window(wait, [shared](const WorkDisplay& display) {
    try {
      shared->answer.emplace(shared->job(display));
    } catch (...) {
      shared->failure = std::current_exception();
    }
  });
  if (end == WorkEnd::Cancelled) return {end, std::nullopt, nullptr};
  return {end, std::move(shared->answer), shared->failure};
}

// The upload and the download behind "Deck Sync in Progress", which cannot be cancelled (the job stores
// the deck's sync state as it ends): the job's result, or "Sync ended before reporting a result." when it
// gave none.
[[nodiscard]] SyncJobResult<SyncUploadOutcome> upload_deck_behind_wait(UiPort& ui, SyncUploadJob job);
[[nodiscard]] SyncJobResult<SyncDownloadOutcome> download_deck_behind_wait(UiPort& ui, SyncDownloadJob job);

// The running voice program behind "Generate Audio": its summary or failure text, or "Audio generation ended
// without reporting a result." when it gave none. Takes over the run.
[[nodiscard]] AudioGenerationProgressResult follow_audio_generation_behind_wait(UiPort& ui, Language language,
                                                                                AudioGenerationRun run);

}  // namespace brelin
