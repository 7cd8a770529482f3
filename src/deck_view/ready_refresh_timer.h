// The ready screen's 60-second timer, which runs the recount of the due cards (commands/ready_screen_flows.h
// ready_refresh_tick) through the callback the frame gives it, and the default due-review tone.
//
// Threads: GUI thread only. Timer events also arrive inside modal loops; the callback takes no borrow of the
// state across another step that takes one.
#pragma once

#include <functional>
#include <memory>

#include <wx/event.h>

#include "ui/main_frame.h"

class wxTimer;
class wxTimerEvent;

namespace brelin {

// The due-review tone: the tone files with the system bell as their fallback; `more_reviews_due` chooses the
// two-note tone.
std::function<void(bool more_reviews_due)> default_due_tone();

// The 60-second timer, owned by `panel_root`; starts running when made. Dropping it stops it and unbinds
// its handler. It also stops when `panel_root` is destroyed, so it never fires into a window that is gone.
class ReadyRefreshTimer {
 public:
  static constexpr int kIntervalMilliseconds = 60000;

  ReadyRefreshTimer(MainFrame frame, std::function<void()> on_tick);
  ~ReadyRefreshTimer();
  ReadyRefreshTimer(const ReadyRefreshTimer&) = delete;
  ReadyRefreshTimer& operator=(const ReadyRefreshTimer&) = delete;

  // Starts (or restarts) the continuous 60-second timer; nothing once `panel_root` is gone.
  void start();
  void stop();
  bool is_running() const;
  // The timer's id, as its events carry it.
  int timer_id() const;

 private:
  void on_timer(wxTimerEvent& event);
  void on_panel_destroyed(wxWindowDestroyEvent& event);

  MainFrame frame_;
  std::function<void()> on_tick_;
  std::unique_ptr<wxTimer> timer_;
};

}  // namespace brelin
