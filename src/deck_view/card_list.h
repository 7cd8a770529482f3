// The card list of the ready screen and its two filter controls, drawn from the ready view's model:
// refilling the rows with the least change, selecting the selected item's row, relabelling the filter choice
// with its counts and writing the filter text back into its control.
//
// Threads: GUI thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/ready_screen_model.h"
#include "ui/main_frame.h"

namespace brelin {

// Writes the rows of `view` into the list control (all at once with `replace_all`, else with the least
// change) and selects the model's selected row, or no row.
void fill_ready_list(const MainFrame& frame, const ReadyViewModel& view, bool replace_all);

// Sets the fifteen labels of the filter choice; does nothing when the choice already shows exactly these
// texts, and keeps the selected row otherwise.
void update_card_filter_choice_labels(wxChoice& choice, const std::vector<std::string>& labels);

// Selects entry `index` in the filter choice unless it is selected already.
void select_current_filter(const MainFrame& frame, std::size_t index);

// Writes `text` into the text filter only when the control shows another text, so no change event fires for
// an equal text.
void sync_filter_text_control(const MainFrame& frame, const std::string& text);

}  // namespace brelin
