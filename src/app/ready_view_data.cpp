#include "app/ready_view_data.h"

#include <utility>

#include "app/bulk_shown_actions.h"
#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/ready_screen_texts.h"
#include "app/selection.h"
#include "app/session_items.h"

namespace brelin {
namespace {

std::optional<std::uint64_t> value_or_none(Result<std::uint64_t, std::string> count) {
  return count ? std::optional<std::uint64_t>(*count) : std::nullopt;
}

// Each part read as the screen read it before there was a list to read it from.
ReadyListFallback read_fallback(AppState& state) {
  ReadyListFallback fallback{compute_fallback_ready_list(state),
                             ready_status_bar_text(state),
                             value_or_none(list_active_study_items(state)),
                             value_or_none(list_flagged_study_items(state)),
                             {}};
  for (BulkShownCardAction action : {BulkShownCardAction::Flag, BulkShownCardAction::Unflag,
                                     BulkShownCardAction::Suspend, BulkShownCardAction::Unsuspend}) {
    auto counts = shown_cards_for_bulk_action(state, action);
    fallback.bulk_changes[static_cast<std::size_t>(action)] = counts && counts->changed > 0;
  }
  return fallback;
}

}  // namespace

ReadyViewData load_ready_view_data(AppState& state) {
  ReadyViewData data{
      compute_ready_list(state, true), fail(std::string()), 0, false, std::uint64_t{0}, std::nullopt};
  data.queue = data.list ? compute_ready_queue(state, *data.list) : compute_ready_queue(state);
  data.duplicate_prompt_cards = count_duplicate_prompt_cards(state.deck.cards());
  auto eligible = list_cards_eligible_for_reversal(state);
  data.any_card_eligible_for_reversal =
      eligible ? Result<bool, std::string>(!eligible->empty()) : fail(std::move(eligible).error());
  data.last_bulk_reversal_cards = count_last_bulk_reversal_of_deck(state);
  if (!data.list) data.fallback = read_fallback(state);
  return data;
}

void carry_selection_to_read_list(AppState& state, const ReadyViewData& data) {
  const ReadyList& rows = data.rows();
  restore_ready_list_selection(state, rows.items(), rows.shown);
}

}  // namespace brelin
