// The card list of the ready screen and its two filter controls: refilling the rows with the least change,
// keeping the selected card by its item key, relabelling the filter choice with its counts and writing the
// stored filter text back into its control.
//
// Each function takes the state borrowed (shared) by its caller; the list refill sets
// `list_refresh_in_progress` meanwhile, so the list's selection handler ignores the events it causes.
// Threads: GUI thread only.
#pragma once

#include <optional>

#include "app/app_state.h"
#include "app/ready_filters.h"
#include "app/ready_list.h"
#include "settings/language.h"
#include "ui/main_frame.h"

namespace brelin {

// Recomputes the rows, stores them as `shown_items`, refills the list with the least change and selects the
// row of `selected_item_key`. When the list cannot be computed, rebuilds it from what can still be read.
void rebuild_ready_items(const MainFrame& frame, const AppState& state);

// Writes the rows of `list` into the list control (all at once with `replace_all`, else with the least
// change) and selects the row of `selected_item_key`, or no row when that item is not shown.
void fill_ready_list(const MainFrame& frame, const AppState& state, const ReadyList& list, bool replace_all);

// Relabels the filter choice with the fifteen counts (labels alone when they cannot be computed) and selects
// `ready_card_filter` in it.
void update_filter_choice_counts(const MainFrame& frame, const AppState& state);

// Sets the fifteen labels of the filter choice, each with its count when `counts` is given; does nothing when
// the choice already shows exactly these texts, and keeps the selected row otherwise.
void update_card_filter_choice_labels(wxChoice& choice, Language language,
                                      const std::optional<ReadyFilterCounts>& counts);

// Selects `ready_card_filter` in the filter choice unless it is selected already.
void select_current_filter(const MainFrame& frame, const AppState& state);

// Writes `filter_text` into the text filter only when the control shows another text, so no change event
// fires for an equal text.
void sync_filter_text_control(const MainFrame& frame, const AppState& state);

}  // namespace brelin
