#include "deck_view/ready_refresh_timer.h"

#include <utility>

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "app/ready_list.h"
#include "app/shown_items.h"
#include "audio/tone_files.h"
#include "deck_view/card_menu.h"
#include "deck_view/ready_screen.h"
#include "deck_view/ready_view_steps.h"

namespace brelin {
namespace {

bool session_running(const AppStateCell& cell) { return cell->borrow()->session.has_value(); }

bool frame_visible(const MainFrame& frame) {
  wxFrame* window = frame.frame.get();
  return window != nullptr && window->IsShown() && !window->IsIconized();
}

std::optional<std::uint64_t> due_count(const ReadyViewData& data) {
  return data.queue ? std::optional<std::uint64_t>(data.queue->due_cards) : std::nullopt;
}

// Everything the recount and the refresh read, read once.
ReadyViewData load_view_data(const AppStateCell& cell) { return load_ready_view_data(*cell->borrow(), true); }

// The shown items and the ready screen (its card buttons and the card menu included), from `data`.
void refresh_after_recount(const MainFrame& frame, const AppStateCell& cell, const ReadyViewData& data) {
  store_shown_study_items(*cell->borrow_mut(), data);
  ready_view::refresh_ready_screen(frame, *cell->borrow(), data);
}

// The tone to sound after a recount, with the baseline recorded; none when the queue failed.
std::optional<bool> recount_due_cards(const MainFrame& frame, const AppStateCell& cell,
                                      const ReadyRefreshHooks& hooks, const ReadyViewData& data) {
  const std::optional<std::uint64_t> due = due_count(data);
  if (!due) return std::nullopt;
  auto state = cell->borrow_mut();
  const bool allowed = due_tone_allowed(state->options.sound_notification_policy, frame_visible(frame),
                                        hooks.tray_icon_visible());
  return record_due_count(state->due_count_baseline, *due, allowed);
}

}  // namespace

ReadyRefreshHooks with_default_hooks(ReadyRefreshHooks hooks) {
  if (!hooks.play_due_tone) {
    hooks.play_due_tone = [](bool more) { play_review_notification(more, [] { wxBell(); }); };
  }
  if (!hooks.tray_icon_visible) hooks.tray_icon_visible = [] { return false; };
  return hooks;
}

bool due_tone_allowed(SoundNotificationPolicy policy, bool frame_visible, bool tray_icon_visible) {
  switch (policy) {
    case SoundNotificationPolicy::Always:
      return true;
    case SoundNotificationPolicy::WhenVisible:
      return frame_visible;
    case SoundNotificationPolicy::WhenInTray:
      return tray_icon_visible;
    case SoundNotificationPolicy::Never:
      return false;
  }
  return false;
}

std::optional<bool> record_due_count(std::optional<std::uint64_t>& baseline, std::uint64_t due_count,
                                     bool tone_allowed) {
  const std::optional<std::uint64_t> previous = std::exchange(baseline, due_count);
  if (!tone_allowed || !previous || due_count <= *previous) return std::nullopt;
  return *previous != 0;
}

void ready_refresh_tick(const MainFrame& frame, const AppStateCell& cell, const ReadyRefreshHooks& hooks) {
  if (session_running(cell) || cell->borrow()->review_store_is_placeholder) return;
  const ReadyViewData data = load_view_data(cell);
  if (const std::optional<bool> more = recount_due_cards(frame, cell, hooks, data))
    hooks.play_due_tone(*more);
  refresh_after_recount(frame, cell, data);
}

void refresh_ready_screen_manually(const MainFrame& frame, const AppStateCell& cell) {
  if (session_running(cell)) return;
  const ReadyViewData data = load_view_data(cell);
  cell->borrow_mut()->due_count_baseline = due_count(data);
  refresh_after_recount(frame, cell, data);
}

ReadyRefreshTimer::ReadyRefreshTimer(MainFrame frame, AppStateCell cell, ReadyRefreshHooks hooks)
    : frame_(std::move(frame)), cell_(std::move(cell)), hooks_(with_default_hooks(std::move(hooks))) {
  wxPanel* root = frame_.panel_root.get();
  if (root == nullptr) return;
  timer_ = std::make_unique<wxTimer>(root, wxID_ANY);
  root->Bind(wxEVT_TIMER, &ReadyRefreshTimer::on_timer, this, timer_->GetId());
  root->Bind(wxEVT_DESTROY, &ReadyRefreshTimer::on_panel_destroyed, this, root->GetId());
  start();
}

ReadyRefreshTimer::~ReadyRefreshTimer() {
  if (!timer_) return;
  timer_->Stop();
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

void ReadyRefreshTimer::on_timer(wxTimerEvent&) { ready_refresh_tick(frame_, cell_, hooks_); }

void ReadyRefreshTimer::on_panel_destroyed(wxWindowDestroyEvent& event) {
  if (event.GetEventObject() == frame_.panel_root.get()) stop();
  event.Skip();
}

}  // namespace brelin
