#include "frame/main_frame_events.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <wx/frame.h>
#include <wx/timer.h>

#include "commands/ready_screen_flows.h"
#include "commands/resident_tray.h"
#include "deck_view/ready_refresh_timer.h"

namespace brelin {
namespace {

constexpr int kTrayPollMilliseconds = 250;

// The tray poll: sends a minimised frame to the tray when the setting asks for it (the size and iconize
// events can be missed while the frame is hidden).
class TrayPollTimer {
 public:
  explicit TrayPollTimer(std::function<void()> poll) : poll_(std::move(poll)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { poll_(); });
  }
  void start() { timer_.Start(kTrayPollMilliseconds); }
  void stop() { timer_.Stop(); }
  bool running() const { return timer_.IsRunning(); }

 private:
  std::function<void()> poll_;
  wxTimer timer_;
};

ReadyRefreshHooks tray_hooks(const TrayCell& tray) {
  ReadyRefreshHooks hooks;
  hooks.play_due_tone = default_due_tone();
  hooks.tray_icon_visible = [tray] { return tray_icon_shown(tray); };
  return hooks;
}

// The 60-second recount. `screen` belongs to the context that owns the timers, so it outlives them.
std::function<void()> ready_tick(const AppStateCell& cell, ScreenPort& screen, const TrayCell& tray) {
  return [cell, &screen, hooks = tray_hooks(tray)] { ready_refresh_tick(cell, screen, hooks); };
}

class WiredFrameTimers final : public FrameTimers {
 public:
  WiredFrameTimers(const MainFrame& frame, const AppStateCell& cell, ScreenPort& screen, const TrayCell& tray,
                   std::function<void()> tray_poll)
      : ready_(std::make_unique<ReadyRefreshTimer>(frame, ready_tick(cell, screen, tray))),
        tray_poll_(std::make_unique<TrayPollTimer>(std::move(tray_poll))) {}

  void start() override {
    if (ready_) ready_->start();
    if (tray_poll_) tray_poll_->start();
  }
  void stop() override {
    if (ready_) ready_->stop();
    if (tray_poll_) tray_poll_->stop();
  }
  void release() override {
    stop();
    ready_.reset();
    tray_poll_.reset();
  }
  bool running() const override {
    return ready_ && tray_poll_ && ready_->is_running() && tray_poll_->running();
  }

 private:
  std::unique_ptr<ReadyRefreshTimer> ready_;
  std::unique_ptr<TrayPollTimer> tray_poll_;
};

}  // namespace

void bind_main_frame_events(const FrameContextRef& context) {
  bind_minimize_to_tray(context);
  bind_menu_dispatch(context);
  if (wxFrame* frame = context->frame.frame.get()) {
    frame->Bind(wxEVT_MENU_OPEN,
                [context](wxMenuEvent& event) { update_menus_on_menu_open(*context, event); });
  }
  bind_frame_close(context);
  bind_posting_items(context);
  bind_direct_menu_items(context);
  bind_command_buttons(context);
  bind_card_list_and_filters(context);
  bind_review_buttons(context);
  bind_review_key_handlers(context);
}

FrameContextRef init_main_frame(const MainFrame& frame, AppState state, const SettingsStorage& settings,
                                const MainWindowTexts& drawn, const MainWindowTexts& texts) {
  auto context = std::make_shared<FrameContext>(frame, make_app_state_cell(std::move(state)),
                                                make_tray_cell(), settings);
  // The timers live inside the context, so the poll may hold it by address.
  FrameContext* held = context.get();
  context->timers = std::make_unique<WiredFrameTimers>(
      context->frame, context->cell, context->screen, context->tray,
      [held] { go_to_tray_if_wanted(held->cell, held->tray, held->tray_port, held->screen); });
  context->timers->start();
  bind_main_frame_events(context);
  context->screen.remember_window_texts(drawn);
  context->screen.draw_window_texts(texts);
  // The first draw computes the card list and chooses the saved view's top row when nothing is selected.
  refresh_ready_screen_keeping_selection_shown(context->cell, context->screen);
  if (wxTextCtrl* summary = frame.text_cycle_summary.get()) summary->SetFocus();
  return context;
}

}  // namespace brelin
