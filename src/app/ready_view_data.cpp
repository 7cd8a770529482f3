#include "app/ready_view_data.h"

#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/ready_list_order.h"
#include "app/selection.h"

namespace brelin {

ReadyViewData load_ready_view_data(const AppState& state, bool with_filter_counts) {
  ReadyViewData data{compute_ready_list(state, with_filter_counts), fail(std::string()), 0, false};
  data.queue = data.list ? compute_ready_queue(state, *data.list) : compute_ready_queue(state);
  data.duplicate_prompt_cards = count_duplicate_prompt_cards(state.deck.cards());
  auto eligible = list_cards_eligible_for_reversal(state);
  data.any_card_eligible_for_reversal =
      eligible ? Result<bool, std::string>(!eligible->empty()) : fail(std::move(eligible).error());
  return data;
}

void carry_selection_to_read_list(AppState& state, const ReadyViewData& data) {
  if (!data.list) {
    carry_selection_to_current_list(state);
    return;
  }
  restore_ready_list_selection(state, data.list->items(), data.list->shown);
}

}  // namespace brelin
