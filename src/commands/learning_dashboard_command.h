// The "Learning Dashboard" command: the open deck's study statistics gathered and shown section by section
// in the read-only report dialog.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <span>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "exams/learning_dashboard_texts.h"

namespace brelin {

// "Learning Dashboard", "Deck learning summary.", "Close" (translated) with the sections joined as the
// report body.
TextReport learning_dashboard_text_report(Language language, std::span<const DashboardSection> sections);

// Gathers the dashboard under a shared borrow (new cards get their first-seen time), then shows it; a
// failure to gather shows "Could not show learning dashboard" with its text. Nothing is refreshed.
void learning_dashboard_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

}  // namespace brelin
