/*
 * Turns the card list's events and the two filters' changes into state changes, each followed by a
 * partial redraw. The filter handlers change the state in an inner block, so that their mutable
 * borrow has ended before the refresh borrows the same cell again.
 */
#include "commands/ready_list_commands.h"
#include "commands/ready_screen_flows.h"

#include <utility>

#include "commands/card_commands.h"

namespace brelin {

void on_card_list_selection(const AppStateCell& cell, ScreenPort& screen, std::size_t row) {
  if (!select_card_list_row(cell, screen, row)) return;
  refresh_card_selection(cell, screen);
}

void on_card_list_activated(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            std::optional<std::size_t> row) {
  // The result is ignored because a double click on the row already selected must still show its
  // details.
  if (row) select_card_list_row(cell, screen, *row);
  card_details_command(cell, ui, screen);
}

void on_filter_choice(const AppStateCell& cell, ScreenPort& screen, int index) {
  // The sign is tested before the cast, since -1 would become a huge std::size_t.
  const auto filter = index >= 0 && static_cast<std::size_t>(index) < kReadyCardFilterCount
                          ? static_cast<ReadyCardFilter>(index)
                          : ReadyCardFilter::All;
  {
    // The choice echoes every redraw: the same filter again changes nothing.
    auto state = cell->borrow_mut();
    if (state->ready_card_filter == filter) return;
    state->ready_card_filter = filter;
  }
  refresh_card_list_filter(cell, screen, false);
}

void on_filter_text(const AppStateCell& cell, ScreenPort& screen, std::string text) {
  {
    auto state = cell->borrow_mut();
    if (state->filter_text == text) return;  // as on_filter_choice
    state->filter_text = std::move(text);
  }
  refresh_card_list_filter(cell, screen, true);
}

}  // namespace brelin
