// "Resolve Duplicate Prompts": group by group, the user keeps one card of each set of cards that share a
// prompt, skips the group, or stops. Each kept card is saved at once, so stopping later keeps what was
// resolved.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin {

// No groups: the box "There are no duplicate prompts to resolve."; otherwise the question "Resolve
// Duplicate Prompts", then one dialog per group not yet skipped, regrouped after every kept card. A failed
// resolution shows "Could not edit card" and ends the loop. Always ends with a refresh (after the change
// when a card was removed) and the ready-screen focus of before (left alone during a pass).
void resolve_duplicate_prompts_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

}  // namespace brelin
