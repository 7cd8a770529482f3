// Steps of the screen model shared by its sources. Internal to src/app.
#pragma once

#include "app/menu_enable_state.h"
#include "app/ready_screen_model.h"
#include "app/ready_view_data.h"
#include "app/screen_reads.h"

namespace brelin {

// Whether the selected item is among the rows of `data`.
bool selection_is_shown_in(const AppState& state, const ReadyViewData& data);

// `menu` with the flags that follow the selection set again; the pass's flags during a pass.
MenuEnableState reselect_menu_enable_state(const AppState& state, const ScreenReads& reads,
                                           MenuEnableState menu, bool selection_shown);

}  // namespace brelin
