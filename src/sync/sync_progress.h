// What a sync worker tells the progress dialog, and the relay that carries it there.
//
// A worker (upload or download job) sends SyncProgress messages and, last, its result on a channel. The relay
// runs on a thread of its own: it waits on that channel, turns each message into an update of a
// SyncProgressView (which the dialog implements by queueing the update onto the GUI thread), joins the
// worker, hands the result over on a second channel and ends the view. Nothing here touches a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/channel.h"
#include "common/result.h"
#include "settings/language.h"

namespace brelin {

// The phases a job reports; sync_stage_text gives each one's sentence.
inline constexpr std::uint8_t kSyncPhaseStarting = 0;
inline constexpr std::uint8_t kSyncPhasePreparingBundle = 1;
inline constexpr std::uint8_t kSyncPhaseUploading = 2;
inline constexpr std::uint8_t kSyncPhaseDownloading = 3;
inline constexpr std::uint8_t kSyncPhaseRestoring = 4;
inline constexpr std::uint8_t kSyncPhaseSavingState = 5;

// One progress report: thousandths of the whole job (0 to 1000) and the current phase.
struct SyncProgress {
  std::uint32_t per_mille = 0;
  std::uint8_t phase = kSyncPhaseStarting;

  friend bool operator==(const SyncProgress&, const SyncProgress&) = default;
};

// A job's result: its outcome, or one failure text (English unless the failing step says otherwise).
template <class Outcome>
using SyncJobResult = Result<Outcome, std::string>;

template <class Outcome>
struct SyncFinished {
  SyncJobResult<Outcome> result;
};

// What travels on a worker's channel: progress reports, then exactly one SyncFinished as the last message.
template <class Outcome>
using SyncWorkerMessage = std::variant<SyncProgress, SyncFinished<Outcome>>;
template <class Outcome>
using SyncWorkerSender = ChannelSender<SyncWorkerMessage<Outcome>>;
template <class Outcome>
using SyncWorkerReceiver = ChannelReceiver<SyncWorkerMessage<Outcome>>;

// Where a job's progress goes. Sending never fails: a report nobody receives is dropped.
using SyncProgressSink = std::function<void(SyncProgress)>;

template <class Outcome>
SyncProgressSink sync_progress_sink(SyncWorkerSender<Outcome> sender) {
  return [sender = std::move(sender)](SyncProgress progress) { (void)sender.send(progress); };
}

// The translated sentence of a phase: "Preparing deck bundle.", "Uploading deck.", "Downloading deck.",
// "Restoring downloaded deck.", "Saving sync state.", and "Preparing sync operation." for any other value.
std::string sync_stage_text(Language language, std::uint8_t phase);

// The translated "Sync ended before reporting a result.", the result of a worker that ended without one.
std::string sync_missing_result_text(Language language);

// The dialog as the relay sees it. The relay calls these on its own thread; an implementation queues each
// call onto the GUI thread, where it does nothing once its control has gone.
class SyncProgressView {
 public:
  virtual ~SyncProgressView() = default;
  // Sets the label's text when one is given, then the gauge's value.
  virtual void show_progress(std::optional<std::string> text, std::uint32_t per_mille) = 0;
  // Sets the gauge to 1000.
  virtual void fill_gauge() = 0;
  // Ends the dialog's modal loop with wxID_OK.
  virtual void end() = 0;
};

// Everything the relay owns while it runs.
template <class Outcome>
struct SyncRelayContext {
  SyncWorkerReceiver<Outcome> worker_receiver;
  std::thread worker;  // joined by the relay; not joinable when the worker never started
  ChannelSender<SyncJobResult<Outcome>> result_sender;
  std::string fallback_text;  // the failure when the worker sends no result
  std::shared_ptr<SyncProgressView> view;
  Language language = Language::English;
};

// The relay: forwards progress until the worker's result arrives or its channel closes, fills the gauge,
// joins the worker, sends the result (the fallback text as a failure when none came) and ends the view.
// The phase text is translated only when the phase changes. Runs on the relay thread.
template <class Outcome>
void sync_progress_relay(SyncRelayContext<Outcome> context) {
  SyncJobResult<Outcome> pending = Err{context.fallback_text};
  std::optional<std::uint8_t> last_phase;
  while (auto message = context.worker_receiver.receive()) {
    if (auto* finished = std::get_if<SyncFinished<Outcome>>(&*message)) {
      pending = std::move(finished->result);
      break;
    }
    const SyncProgress progress = std::get<SyncProgress>(*message);
    std::optional<std::string> text;
    if (progress.phase != last_phase) {
      text = sync_stage_text(context.language, progress.phase);
      last_phase = progress.phase;
    }
    context.view->show_progress(std::move(text), progress.per_mille);
  }
  context.view->fill_gauge();
  if (context.worker.joinable()) context.worker.join();
  (void)context.result_sender.send(std::move(pending));
  context.view->end();
}

// The body of a worker thread: `run(job, progress)` with the channel as the progress sink, then its result as
// the channel's last message. A job that throws (say, memory runs out for a large bundle) is a fault of the
// worker: it sends no result, its channel closes, and the relay reports the missing result instead.
template <class Outcome, class Job>
void run_sync_worker(Job job, SyncWorkerSender<Outcome> sender,
                     SyncJobResult<Outcome> (*run)(Job, const SyncProgressSink&)) {
  try {
    SyncJobResult<Outcome> result = run(std::move(job), sync_progress_sink<Outcome>(sender));
    (void)sender.send(SyncFinished<Outcome>{std::move(result)});
  } catch (...) {
  }
}

// Starts `body(job, sender)` on a new worker thread with a new channel; gives the channel's receiving end and
// the thread. `body` sends its result as the channel's last message. When the thread cannot be started, the
// receiver already holds the failure "could not start the sync worker: {error}" and the thread is empty.
template <class Outcome, class Job>
std::pair<SyncWorkerReceiver<Outcome>, std::thread> spawn_sync_worker(
    Job job, void (*body)(Job, SyncWorkerSender<Outcome>)) {
  auto [sender, receiver] = make_channel<SyncWorkerMessage<Outcome>>();
  try {
    std::thread worker(body, std::move(job), sender);
    return {std::move(receiver), std::move(worker)};
  } catch (const std::system_error& error) {
    (void)sender.send(
        SyncFinished<Outcome>{Err{std::string("could not start the sync worker: ") + error.what()}});
    return {std::move(receiver), std::thread()};
  }
}

}  // namespace brelin
