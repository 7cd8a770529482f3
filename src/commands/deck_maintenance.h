// The maintenance commands of the open deck's review database and reverse cards: scrub dormant rows,
// reclaim free space, reverse every eligible card at once, and undo the newest bulk reversal.
//
// Each asks first (the question names whether a retained review-database backup will be overwritten, or
// that backups are off), then runs one operation of the application state under an exclusive borrow. A
// failure shows "Could not edit card" with the operation's text and refreshes the ready screen. A No answer
// changes and refreshes nothing.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin {

// "Scrub Review Database": on success the ready screen is refreshed and the control that had the focus
// before the question gets it back.
void scrub_review_database_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// "Reclaim Database Space": compacts the database file; success refreshes and gives the focus back.
void reclaim_database_space_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// "Make Eligible Cards Reversible": no eligible card only sets the status "No cards can currently be made
// reversible." and refreshes; otherwise the question with their number, then the reversal and a refresh
// after the change.
void make_eligible_cards_reversible_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// "Undo Last Bulk Reversal": no bulk reversal shows the error box "There is no bulk reversal to undo.";
// otherwise the question with the number of reverse cards, then the undo and a refresh after the change.
void undo_last_bulk_reversal_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

}  // namespace brelin
