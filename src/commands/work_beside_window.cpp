/*
 * Runs sync transfers and the following of an audio generation through run_for_answer, and turns
 * its optional answer into a plain result. Upload and download share one template that differs
 * only in the job type and the function it runs. When no answer comes back, the caller gets an
 * error text in its language instead.
 */
#include "commands/work_beside_window.h"

namespace brelin {
namespace {

template <class Outcome, class Job>
SyncJobResult<Outcome> sync_job_behind_wait(UiPort& ui, Language language, Job job,
                                            SyncJobResult<Outcome> (*run)(Job, const SyncProgressSink&)) {
  auto done = run_for_answer(ui, deck_sync_wait(language),
                             [job = std::move(job), run, language](const WorkDisplay& display) mutable {
                               // The job is moved out of the closure, hence the mutable lambda,
                               // which can do its work only once.
                               SyncJobResult<Outcome> result =
                                   run(std::move(job),
                                       sync_progress_shown(language, display.show_text, display.show_gauge));
                               // Reached whenever run returns, so an error result fills the gauge
                               // too; an exception skips it.
                               display.show_gauge(kProgressComplete);
                               return result;
                             });
  // The answer is also missing when the job threw; the exception itself is dropped here.
  if (!done.answer) return Err{sync_missing_result_text(language)};
  return std::move(*done.answer);
}

}  // namespace

SyncJobResult<SyncUploadOutcome> upload_deck_behind_wait(UiPort& ui, SyncUploadJob job) {
  // Copied first, because the call below moves the job in the same argument list.
  const Language language = job.language;
  return sync_job_behind_wait<SyncUploadOutcome, SyncUploadJob>(ui, language, std::move(job),
                                                                run_sync_upload);
}

SyncJobResult<SyncDownloadOutcome> download_deck_behind_wait(UiPort& ui, SyncDownloadJob job) {
  const Language language = job.language;
  return sync_job_behind_wait<SyncDownloadOutcome, SyncDownloadJob>(ui, language, std::move(job),
                                                                    download_and_restore_sync_bundle);
}

AudioGenerationProgressResult follow_audio_generation_behind_wait(UiPort& ui, Language language,
                                                                  AudioGenerationRun run) {
  std::string fallback = audio_generation_missing_result_text(language);
  // The closure gets its own copy of the fallback, which leaves this one intact for the
  // missing-answer return.
  auto done = run_for_answer(ui, audio_generation_wait(language),
                             [run = std::move(run), fallback](const WorkDisplay& display) mutable {
                               return follow_audio_generation(std::move(run), display.show_gauge, fallback);
                             });
  if (!done.answer) return Err{std::move(fallback)};
  return std::move(*done.answer);
}

}  // namespace brelin
