// The View menu's sort items: a key (with its default direction) or a direction, then the card list again.
#include <array>
#include <optional>

#include <wx/frame.h>

#include "app/shown_items.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

// One menu item and what choosing it sets. The item is a pointer to a MainFrame member, so the
// table can be a constant and is joined to a real frame only when the handlers are bound.
struct SortItem {
  MenuItemHandle MainFrame::*item;
  std::optional<ReadyCardSort> sort;  // none: the direction items keep the key
  SortDirection direction;
};

constexpr std::array<SortItem, 8> kSortItems = {{
    {&MainFrame::menu_sort_deck_order, ReadyCardSort::DeckOrder, SortDirection::Ascending},
    {&MainFrame::menu_sort_next_scheduled, ReadyCardSort::NextScheduledReview, SortDirection::Ascending},
    {&MainFrame::menu_sort_last_reviewed, ReadyCardSort::LastReviewed, SortDirection::Descending},
    {&MainFrame::menu_sort_prompt_text, ReadyCardSort::PromptText, SortDirection::Ascending},
    {&MainFrame::menu_sort_response_text, ReadyCardSort::ResponseText, SortDirection::Ascending},
    {&MainFrame::menu_sort_estimated_recall, ReadyCardSort::EstimatedRecall, SortDirection::Ascending},
    {&MainFrame::menu_sort_ascending, std::nullopt, SortDirection::Ascending},
    {&MainFrame::menu_sort_descending, std::nullopt, SortDirection::Descending},
}};

// With LastReviewed and Descending in force, the Ascending item changes only the direction, while
// the PromptText item sets both key and direction.
void apply_sort(FrameContext& context, const SortItem& choice) {
  {
    // The inner block ends the mutable borrow before the screen calls, which are made with no
    // borrow held.
    auto state = context.cell->borrow_mut();
    if (choice.sort) state->ready_card_sort = *choice.sort;
    state->ready_card_sort_direction = choice.direction;
    // Must follow both assignments, as the shown items are computed from the state that they
    // change.
    refresh_shown_study_items(*state);
  }
  context.screen.refresh_ready_screen();
  context.screen.update_ready_card_buttons();
}

}  // namespace

void bind_sort_menu_items(const FrameContextRef& context) {
  for (const SortItem& choice : kSortItems) {
    const MenuItemHandle& item = context->frame.*choice.item;
    if (wxFrame* frame = item.frame()) {
      // Bound on the frame for this item's id alone. The handler copies its table row and the
      // context reference.
      frame->Bind(
          wxEVT_MENU,
          [context, choice](wxCommandEvent& event) {
            event.Skip(false);
            apply_sort(*context, choice);
          },
          item.id());
    }
  }
}

}  // namespace brelin
