// The relay between a running voice program and the progress dialog that the GUI thread waits in.
//
// The relay runs on a thread of its own: it receives the run's messages, turns each progress report into a
// gauge value for an AudioGenerationProgressView (which the dialog implements by queueing the update onto the
// GUI thread), joins the run's reader thread, hands the result over on a channel and ends the view. Nothing
// here touches a window, so the relay also serves the scripted port of the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_generation.h"
#include "common/channel.h"
#include "common/result.h"
#include "settings/language.h"

namespace brelin {

// A run's result as the command shows it: the summary, or the failure's text.
using AudioGenerationProgressResult = Result<AudioGenerationSummary, std::string>;

// Thousandths of the run: 0 when `total` is 0, else min(current, total) * 1000 / total, rounded down.
std::uint32_t audio_generation_gauge_value(std::uint64_t current, std::uint64_t total);

// The translated "Audio generation ended without reporting a result.".
std::string audio_generation_missing_result_text(Language language);

// The dialog as the relay sees it; called on the relay's thread. An implementation queues each call onto
// the GUI thread, where it does nothing once its control has gone.
class AudioGenerationProgressView {
 public:
  virtual ~AudioGenerationProgressView() = default;
  // Sets the gauge to `per_mille` (0 to 1000).
  virtual void show_progress(std::uint32_t per_mille) = 0;
  // Ends the dialog's modal loop.
  virtual void end() = 0;
};

// Forwards each progress report until Finished arrives or the run's channel closes (the result is then the
// fallback text), fills the gauge when the last total seen was not 0, joins the reader thread, sends the
// result on `result_sender` (dropped when nobody receives it) and ends the view. Runs on the relay thread.
void audio_generation_progress_relay(AudioGenerationRun run,
                                     ChannelSender<AudioGenerationProgressResult> result_sender,
                                     std::string fallback_text,
                                     const std::shared_ptr<AudioGenerationProgressView>& view);

}  // namespace brelin
