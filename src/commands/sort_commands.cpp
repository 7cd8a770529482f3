/*
 * Writes the chosen sort into the application state, lets that borrow end, and only then has the
 * screen flows reorder and redraw.
 */
#include "commands/sort_commands.h"
#include "commands/ready_screen_flows.h"

namespace brelin {

void sort_cards_command(const AppStateCell& cell, ScreenPort& screen, std::optional<ReadyCardSort> key,
                        SortDirection direction) {
  {
    auto state = cell->borrow_mut();
    if (key) state->ready_card_sort = *key;
    state->ready_card_sort_direction = direction;
  }
  refresh_ready_screen_keeping_selection_shown(cell, screen);
  refresh_card_selection(cell, screen);
}

}  // namespace brelin
