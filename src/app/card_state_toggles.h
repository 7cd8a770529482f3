// The per-card state toggles: flag, suspension, deferral until tomorrow (kept in the review database under
// the item key, so a reverse item has states of its own) and the non-reversible mark (kept in the deck).
//
// Errors are texts for an error box; a failure changes neither the database, the deck file nor the state.
//
// Threads: the GUI thread, inside the handler's exclusive borrow of the application state.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "common/result.h"

namespace brelin {

// How long a deferral lasts: 24 hours from the command, not a calendar day.
inline constexpr std::int64_t kCardDeferralSeconds = 86400;

// Flags or unflags the session's current card, or without a session the selected one (the redraw that
// follows carries the selection over to the list as it then is). Errors: "There is no selected card to
// edit.", the selection's and the database's texts.
[[nodiscard]] Result<void, std::string> toggle_current_card_flag(AppState& state);

// Suspends or unsuspends the selected item. Errors: the refusal during a session, no selection, database
// texts.
[[nodiscard]] Result<void, std::string> toggle_selected_card_suspension(AppState& state);

// Defers the selected item for 24 hours, or ends a deferral still in force. Errors: as the suspension, and
// the clock's text.
[[nodiscard]] Result<void, std::string> toggle_selected_card_deferral(AppState& state);

// Sets or clears the non-reversible mark of the selected item's card (from either direction) and selects the
// card. Setting it deletes the card's reversal row after the deck is saved; a failed save leaves the row.
// Errors: as the suspension, the save's texts, and the database's text when the row cannot be deleted after
// the mark was saved (the reverse card stays hidden by the mark).
[[nodiscard]] Result<void, std::string> toggle_selected_card_reversal_exclusion(AppState& state);

}  // namespace brelin
