// The View menu's sort items: a sort key (with its default direction) or a direction alone.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <optional>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "settings/ready_card_filter.h"

namespace brelin {

// Sets the card list's sort (`key` none: the key stays, only the direction changes), orders the list again
// and redraws the ready screen with its card buttons. Cannot fail.
void sort_cards_command(const AppStateCell& cell, ScreenPort& screen, std::optional<ReadyCardSort> key,
                        SortDirection direction);

}  // namespace brelin
