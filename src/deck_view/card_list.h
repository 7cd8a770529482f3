// The card list of the ready screen and its two filter controls, drawn from the ready view's model: showing
// the model's rows, selecting the selected item's row, relabelling the filter choice with its counts and
// writing the filter text back into its control.
//
// Threads: GUI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/ready_screen_model.h"
#include "ui/main_frame.h"

namespace brelin {

// Shows the rows of the model's ready view (which the list then shares with the model, without a copy) and
// selects its selected row, or no row. Does nothing for a model without a ready view.
void fill_ready_list(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& model);

// Sets the fifteen labels of the filter choice; does nothing when the choice already shows exactly these
// texts, and keeps the selected row otherwise.
void update_card_filter_choice_labels(wxChoice& choice, const std::vector<std::string>& labels);

// Selects entry `index` in the filter choice unless it is selected already.
void select_current_filter(const MainFrame& frame, std::size_t index);

// Writes `text` into the text filter only when the control shows another text, so no change event fires for
// an equal text.
void sync_filter_text_control(const MainFrame& frame, const std::string& text);

}  // namespace brelin
