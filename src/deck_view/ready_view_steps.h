// Steps of the ready screen shared by its sources. Internal to src/deck_view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/ready_screen_texts.h"
#include "app/ready_view_data.h"
#include "ui/main_frame.h"
#include "ui/menu_enable_state.h"

namespace brelin::ready_view {

// The ready view's controls: summary, card list, filters, sort marks, buttons, and the review controls reset.
void render_ready_view(const MainFrame& frame, const AppState& state, const ReadyViewData& data);

// refresh_ready_screen with the reads of the ready view done by the caller.
void refresh_ready_screen(const MainFrame& frame, const AppState& state, const ReadyViewData& data);

// rebuild_ready_items and update_filter_choice_counts from `data`'s list.
void rebuild_ready_items(const MainFrame& frame, const AppState& state, const ReadyViewData& data);
void update_filter_choice_counts(const MainFrame& frame, const AppState& state, const ReadyViewData& data);

// compute_menu_enable_state, update_card_menu_state and update_ready_card_button_states between passes,
// from `data`.
MenuEnableState compute_menu_enable_state(const AppState& state, const ReadyViewData& data);
void update_card_menu_state(const MainFrame& frame, const AppState& state, const ReadyViewData& data);
void update_ready_card_button_states(const MainFrame& frame, const AppState& state, const ReadyViewData& data);

// The guess or the response view of the running pass.
void render_session_view(const MainFrame& frame, const AppState& state);

// The active and the flagged active study items; none where a count cannot be read.
struct StartCounts {
  std::optional<std::uint64_t> active;
  std::optional<std::uint64_t> flagged;
};
StartCounts start_counts(const AppState& state, const ReadyViewData& data);

// Sets a window's label from UTF-8 text.
void set_label(wxWindow* window, const std::string& text);

// Shows or hides, enables or disables a window; nothing for a window that is gone.
void show(wxWindow* window, bool on);
void enable(wxWindow* window, bool on);

// Shows and enables, or hides and disables, a window.
void show_enabled(wxWindow* window, bool on);

}  // namespace brelin::ready_view
