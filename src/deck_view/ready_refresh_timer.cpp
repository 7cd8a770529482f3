/*
 * Runs a callback at a fixed interval from a wxTimer whose events go to the frame's root panel.
 * The constructor makes the timer, binds the handlers and starts it; without a root panel there is
 * no timer, and start and stop do nothing.
 */
#include "deck_view/ready_refresh_timer.h"

#include <utility>

#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "audio/tone_files.h"

namespace brelin {

std::function<void(bool)> default_due_tone() {
  return [](bool more) { play_review_notification(more, [] { wxBell(); }); };
}

ReadyRefreshTimer::ReadyRefreshTimer(MainFrame frame, std::function<void()> on_tick)
    : frame_(std::move(frame)), on_tick_(std::move(on_tick)) {
  wxPanel* root = frame_.panel_root.get();
  if (root == nullptr) return;
  timer_ = std::make_unique<wxTimer>(root, wxID_ANY);
  // Binding to the timer's own id keeps ticks of other timers on this panel away from the handler.
  root->Bind(wxEVT_TIMER, &ReadyRefreshTimer::on_timer, this, timer_->GetId());
  root->Bind(wxEVT_DESTROY, &ReadyRefreshTimer::on_panel_destroyed, this, root->GetId());
  start();
}

ReadyRefreshTimer::~ReadyRefreshTimer() {
  if (!timer_) return;
  timer_->Stop();
  // The handlers are bound to `this`, so a panel that outlives this object must let go of them
  // here.
  if (wxPanel* root = frame_.panel_root.get()) {
    root->Unbind(wxEVT_TIMER, &ReadyRefreshTimer::on_timer, this, timer_->GetId());
    root->Unbind(wxEVT_DESTROY, &ReadyRefreshTimer::on_panel_destroyed, this, root->GetId());
  }
}

void ReadyRefreshTimer::start() {
  if (timer_ && frame_.panel_root) timer_->Start(kIntervalMilliseconds, wxTIMER_CONTINUOUS);
}

void ReadyRefreshTimer::stop() {
  if (timer_) timer_->Stop();
}

bool ReadyRefreshTimer::is_running() const { return timer_ && timer_->IsRunning(); }

int ReadyRefreshTimer::timer_id() const { return timer_ ? timer_->GetId() : wxID_NONE; }

void ReadyRefreshTimer::on_timer(wxTimerEvent&) {
  if (on_tick_) on_tick_();
}

void ReadyRefreshTimer::on_panel_destroyed(wxWindowDestroyEvent& event) {
  // Destroy events of child windows travel up to the panel too, and only the panel's own may stop
  // the timer. Skip lets other handlers see the event.
  if (event.GetEventObject() == frame_.panel_root.get()) stop();
  event.Skip();
}

}  // namespace brelin
