// Steps of the ready screen shared by its sources. Internal to src/deck_view.
#pragma once

#include <memory>
#include <string>

#include "app/ready_screen_model.h"
#include "ui/main_frame.h"

namespace brelin::ready_view {

// The ready view's controls (the model has one): summary, card list, filters, sort marks, buttons, and the
// review controls reset.
void render_ready_view(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& model);

// The guess or the response view of the running pass.
void render_session_view(const MainFrame& frame, const ReadyScreenModel& model, const ReviewViewModel& view);

// Sets a window's label from UTF-8 text.
void set_label(wxWindow* window, const std::string& text);

// Shows or hides, enables or disables a window; nothing for a window that is gone.
void show(wxWindow* window, bool on);
void enable(wxWindow* window, bool on);

// Shows and enables, or hides and disables, a window.
void show_enabled(wxWindow* window, bool on);

}  // namespace brelin::ready_view
