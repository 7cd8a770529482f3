/*
 * Puts the reason for a refused close into the status text, and refreshes the ready screen only
 * after the mutable borrow has ended.
 */
#include "commands/worker_activity.h"
#include "commands/ready_screen_flows.h"

#include "settings/translations.h"

namespace brelin {

void refuse_close_while_worker_runs(const AppStateCell& cell, ScreenPort& screen) {
  {
    auto state = cell->borrow_mut();
    state->status_text = translate_message(
        state->language,
        "Brelin cannot quit while a background task is running. Wait until it has finished.");
  }
  refresh_ready_screen(cell, screen);
}

}  // namespace brelin
