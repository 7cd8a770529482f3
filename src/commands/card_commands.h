// The card commands of the main window: add, edit, remove, details, the single-card toggles, the bulk
// actions on the shown cards and the card list's selection.
//
// Each handler borrows the state to copy what it needs or around its one operation, never while the port
// shows a window; the operations write their status texts; a failure shows an error box and refreshes.
// A cancelled editor, a No and a bulk action that would change nothing leave everything as it was.
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/bulk_shown_actions.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin {

// What a removal would take away, which chooses the question.
enum class RemoveCardKind : std::uint8_t { PlainCard = 0, CardWithReverse = 1, ReverseCard = 2 };

// The card editor for a new card; Save adds it ("Could not add card" on failure).
void add_card_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The card editor for the selected card as stored in the deck (also for a reverse row). Nothing selected:
// the box "No Selected Card"; failures: "Could not edit card".
void edit_selected_card_step(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The card editor for the pass's current card, only while its response is shown (otherwise just a
// refresh). The answer area's focus is given back afterwards, also when the editor was cancelled.
void on_edit_session_card(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The menu's Edit Card: the selected card without a pass, the current card once its response is shown,
// nothing while the pass waits for a guess.
void edit_card_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The card batch dialog, which adds each confirmed card at once; a refresh after the change when it added
// any.
void add_card_batch_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// Asks "Remove Card" with the first line of the selected item's prompt, then removes the card (or only the
// reverse card of a reverse row). Failures: "Could not remove card".
void remove_selected_card_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The question "Remove Card" for `kind` with `prompt_preview`; true only for Yes.
bool confirm_remove_card(UiPort& ui, Language language, std::string_view prompt_preview, RemoveCardKind kind);

// The first line of `prompt`: the text before the first LF without a CR that ends it; the whole text when
// it has no LF.
std::string remove_card_prompt_preview(std::string_view prompt);

// The card details report of the selected item in the report dialog; nothing selected is an error box
// "No Selected Card". Never refreshes.
void card_details_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// The single-card toggles of the selection: the operation, then a refresh after the change, or the error
// box "Could not edit card" and a plain refresh.
void toggle_card_deferral_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);
void toggle_card_reversal_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);
void toggle_card_suspension_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);
void toggle_card_reversal_exclusion_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

// Flags or unflags the pass's current card (then the flag button `refocus` gets the focus back) or, without
// a pass, the selected card.
void toggle_card_flag_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, FlagRefocus refocus);

// The flag key and menu item during a pass: the flag button that has the focus, Keep without a pass.
FlagRefocus flag_refocus_for_key(const AppStateCell& cell, ScreenPort& screen);

// Asks "Apply Bulk Card Action" with the shown and affected counts, then applies `action` to the shown
// cards. Nothing to change: no box, no refresh.
void bulk_shown_card_action_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                    BulkShownCardAction action);

// The card list selected `row`: records the item that row shows in the screen's last drawn model as the
// selection; true when the selection changed. Ignored (false) before the first draw, for a row past the
// drawn list, for an item the deck no longer has and for the item already selected. Opens no window and
// does not refresh.
bool select_card_list_row(const AppStateCell& cell, ScreenPort& screen, std::size_t row);

}  // namespace brelin
