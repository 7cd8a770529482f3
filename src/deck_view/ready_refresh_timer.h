// The ready screen's periodic recount: a 60-second timer that counts the cards due now, sounds the due-review
// tone when that count rose since it was last recorded (as the sound policy allows) and refreshes the ready
// screen; F5 (through the frame's key map) runs the same recount and refresh without a tone.
//
// Threads: GUI thread only. Timer events also arrive inside modal loops; no step holds a borrow of the state
// across another step that takes one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <wx/event.h>

#include "app/app_state.h"
#include "settings/app_config.h"
#include "ui/main_frame.h"

class wxTimer;
class wxTimerEvent;

namespace brelin {

// What the recount reaches outside the state; tests put doubles in.
struct ReadyRefreshHooks {
  // Plays the due-review tone; `more_reviews_due` chooses the two-note tone. Default: the tone files with
  // the system bell as their fallback.
  std::function<void(bool more_reviews_due)> play_due_tone;
  // Whether the resident tray icon is visible. Default: there is no tray, so never.
  std::function<bool()> tray_icon_visible;
};

// Fills the hooks left empty with their defaults.
ReadyRefreshHooks with_default_hooks(ReadyRefreshHooks hooks);

// Whether a rise of the due count may sound now under `policy`.
bool due_tone_allowed(SoundNotificationPolicy policy, bool frame_visible, bool tray_icon_visible);

// Records `due_count` as the new baseline and tells whether to sound the tone and which one: none when the
// tone is not allowed, the baseline was empty or the count did not rise; otherwise true (two notes) when the
// old baseline was above 0, false (one note) when it was 0.
std::optional<bool> record_due_count(std::optional<std::uint64_t>& baseline, std::uint64_t due_count,
                                     bool tone_allowed);

// One timer step: nothing during a pass or while a placeholder review store stands in; otherwise the recount
// (the tone before the screen is refreshed), then the shown items, the ready screen, the card buttons and the
// card menu. A queue that cannot be built
// leaves the baseline and sounds nothing, and the screen is refreshed all the same.
void ready_refresh_tick(const MainFrame& frame, const AppStateCell& cell, const ReadyRefreshHooks& hooks);

// F5: nothing during a pass; otherwise the baseline becomes the due count (empty when the queue cannot be
// built), never with a tone, then the same refresh as the tick.
void refresh_ready_screen_manually(const MainFrame& frame, const AppStateCell& cell);

// The 60-second timer, owned by `panel_root`; starts running when made. Dropping it stops it and unbinds
// its handler. It also stops when `panel_root` is destroyed, so it never fires into a window that is gone.
class ReadyRefreshTimer {
 public:
  static constexpr int kIntervalMilliseconds = 60000;

  ReadyRefreshTimer(MainFrame frame, AppStateCell cell, ReadyRefreshHooks hooks = {});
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
  AppStateCell cell_;
  ReadyRefreshHooks hooks_;
  std::unique_ptr<wxTimer> timer_;
};

}  // namespace brelin
