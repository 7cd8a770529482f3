#include "commands/ready_screen_flows.h"

#include <optional>
#include <string>
#include <utility>

#include "app/ready_screen_updates.h"
#include "app/review_audio.h"
#include "engine/review_store_maintenance.h"

namespace brelin {
namespace {

// The minute's copy of the review database's log into its file, so that no answer pays for SQLite's own
// copy at the log's limit. A failed copy leaves the log whole, and SQLite copies it at that limit as before.
void checkpoint_log(AppState& state) { (void)checkpoint_review_log(state.review_store); }

// The automatic playback of the side the pass shows now, which follows every move to another card or side;
// a playback failure takes the status line's place.
void play_shown_side(AppState& state, const ReviewScreenAudio& audio, ReadyScreenModel& model) {
  if (std::optional<std::string> failure = autoplay_review_audio(state, audio))
    model.status_line = std::move(*failure);
}

template <class Update>
ReadyScreenModel updated_model(const AppStateCell& cell, Update update) {
  auto state = cell->borrow_mut();
  ScreenUpdate updated = update(*state);
  play_shown_side(*state, updated.audio, updated.model);
  // While the window waits for the user, so that the first quiz of a snapshot does not make its tables.
  state->deck.build_quiz_responses_ahead();
  return std::move(updated.model);
}

}  // namespace

void refresh_ready_screen(const AppStateCell& cell, ScreenPort& screen) {
  screen.draw_ready_screen(updated_model(cell, &update_ready_screen));
}

void refresh_ready_screen_keeping_selection_shown(const AppStateCell& cell, ScreenPort& screen) {
  screen.draw_ready_screen(updated_model(cell, &update_ready_screen_selection));
}

void refresh_ready_screen_after_change(const AppStateCell& cell, ScreenPort& screen) {
  screen.draw_ready_screen_after_change(updated_model(cell, &update_ready_screen_after_change));
}

void refresh_ready_screen_and_focus(const AppStateCell& cell, ScreenPort& screen, ReadyFocus focus) {
  screen.draw_ready_screen_and_focus(updated_model(cell, &update_ready_screen_after_change), focus);
}

void refresh_card_list_filter(const AppStateCell& cell, ScreenPort& screen, bool text_changed) {
  screen.draw_card_list_filter(updated_model(cell, &update_ready_screen_selection), text_changed);
}

void refresh_card_selection(const AppStateCell& cell, ScreenPort& screen) {
  std::shared_ptr<const ReadyScreenModel> last = screen.last_drawn_model();
  ReadyScreenModel model;
  {
    auto state = cell->borrow_mut();
    if (last && last->ready && !state->session) {
      model = reselect_ready_screen_model(*state, read_selection(*state), *last);
    } else {
      model = read_and_build_ready_screen_model(*state);
    }
  }
  screen.draw_card_selection(model);
}

void refresh_card_menus(const AppStateCell& cell, ScreenPort& screen) {
  ReadyScreenModel model = read_and_build_ready_screen_model(*cell->borrow_mut());
  screen.draw_card_menus(model);
}

void recount_due_cards(const AppStateCell& cell, ScreenPort& screen) {
  if (cell->borrow()->session) return;
  screen.draw_ready_screen(updated_model(cell, &update_ready_screen_after_change));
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

void ready_refresh_tick(const AppStateCell& cell, ScreenPort& screen, const ReadyRefreshHooks& hooks) {
  bool in_pass = false;
  {
    auto state = cell->borrow();
    if (state->review_store_is_placeholder) return;
    in_pass = static_cast<bool>(state->session);
  }
  // Timers also fire inside modal loops, but no borrow is held while one runs, so this one is free to take.
  if (in_pass) return checkpoint_log(*cell->borrow_mut());
  const bool tray_visible = hooks.tray_icon_visible && hooks.tray_icon_visible();
  const bool frame_visible = screen.main_frame_visible();
  std::optional<ReadyRecount> recount;
  {
    auto state = cell->borrow_mut();
    const bool allowed =
        due_tone_allowed(state->options.sound_notification_policy, frame_visible, tray_visible);
    recount.emplace(recount_ready_screen(*state, allowed));
    play_shown_side(*state, recount->audio, recount->model);
    checkpoint_log(*state);
  }
  if (recount->tone && hooks.play_due_tone) hooks.play_due_tone(*recount->tone);
  screen.draw_ready_screen(recount->model);
}

}  // namespace brelin
