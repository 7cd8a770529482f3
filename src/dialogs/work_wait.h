// A piece of work the window waits for beside it: the modal dialog's texts, whether the user may stop
// waiting, and what the work may show while it runs. Wx-free; any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/progress.h"
#include "settings/language.h"

namespace brelin {

// How the dialog's gauge moves: with what the work shows, or to and fro when the work shows nothing.
enum class WorkGauge { Follows, Pulses };

struct WorkWait {
  Language language = Language::English;  // of the dialog's own button
  std::string title;                      // translated
  std::string text;                       // translated, the line over the gauge as the work starts
  WorkGauge gauge = WorkGauge::Follows;
  bool cancellable = false;  // Cancel (and Escape) end the wait at once and drop what the work gives
};

enum class WorkEnd { Finished, Cancelled };

// What the work shows of itself, called on the work's own thread. The dialog takes each call over to the
// window's thread, where it does nothing once the dialog has gone.
struct WorkDisplay {
  std::function<void(std::string)> show_text;  // a new translated line over the gauge
  ProgressSink show_gauge;                     // thousandths of the work done
};

// The work itself, run on a thread of its own (or, with no thread to be had, on the window's).
using WorkJob = std::function<void(const WorkDisplay&)>;

// "Contacting Sync Server" over "Contacting {server}..." with a pulsing gauge.
WorkWait sync_request_wait(Language language, std::string_view server, bool cancellable);

// "Deck Sync in Progress" over "Preparing sync operation.".
WorkWait deck_sync_wait(Language language);

// "Generate Audio" over "Preparing audio generation.".
WorkWait audio_generation_wait(Language language);

// The translated title and text of a piece of long work (common/progress.h).
WorkWait progress_job_wait(Language language, std::string_view english_title, std::string_view english_text);

}  // namespace brelin
