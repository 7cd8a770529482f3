// Brings the rows of the card list (list_ready_cards) in line with new row texts with the least change: an
// equal list is not touched, one row appended or removed changes that row alone, anything else replaces all
// rows inside one freeze. The caller sets the selection afterwards. The list's best size stays the one it had
// when first written to, so row texts are never measured for the layout and never widen the window.
//
// Threads: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/main_frame.h"

namespace brelin {

// Does nothing once the list control is gone.
void update_ready_list_rows(const MainFrame& frame, std::vector<std::string> rows);

// Replaces every row of the list inside one freeze, whatever it holds now.
void replace_ready_list_rows(const MainFrame& frame, std::vector<std::string> rows);

}  // namespace brelin
