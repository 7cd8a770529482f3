/*
 * Runs maintenance operations on the open deck's review database and its reverse cards. A command
 * first copies what its question needs out of the state, asks with no borrow held, and on Yes
 * hands one operation to run_edit, which borrows the state exclusively just for that call. A
 * failed operation ends in the shared error box and a plain refresh. After success, the two
 * database commands refresh and restore the focus, while the two reversal commands use the refresh
 * for a changed deck.
 */
#include "commands/deck_maintenance.h"
#include "commands/ready_screen_flows.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/card_reversal.h"
#include "app/review_db_maintenance.h"
#include "commands/confirmations.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// What the questions need, copied under one shared borrow.
struct MaintenanceValues {
  Language language = Language::English;
  // The policy is off: no retained backup exists and none is written first.
  bool backups_off = false;
};

MaintenanceValues maintenance_values(const AppState& state) {
  return {state.language, state.options.review_db_backup_policy == ReviewDbBackupPolicy::Off};
}

MaintenanceValues copy_maintenance_values(const AppStateCell& cell) {
  return maintenance_values(*cell->borrow());
}

void show_edit_failure(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, Language language,
                       std::string error) {
  show_error_message(ui, translate_message(language, "Could not edit card"), std::move(error));
  refresh_ready_screen(cell, screen);
}

// Runs `operation` on the state under an exclusive borrow; true on success, after showing a failure.
template <class Operation>
bool run_edit(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, Language language,
              Operation operation) {
  // The exclusive borrow is a temporary that ends with this statement, so the error box and the
  // refresh below run with the state free again.
  auto outcome = operation(*cell->borrow_mut());
  if (outcome) return true;
  show_edit_failure(cell, ui, screen, language, std::move(outcome).error());
  return false;
}

// The question's values and what `read` gives, under one shared borrow.
template <class T, class Read>
std::pair<MaintenanceValues, Result<T, std::string>> read_for_question(const AppStateCell& cell, Read read) {
  // This borrow is exclusive, so no other borrow may be alive here. It lasts until the returned
  // pair is built, which keeps the language, the backup flag and the read result from the same
  // state.
  auto state = cell->borrow_mut();
  return {maintenance_values(*state), read(*state)};
}

}  // namespace

void scrub_review_database_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  const MaintenanceValues values = copy_maintenance_values(cell);
  // Taken before the question opens, because a dialog moves the focus away from the ready screen.
  const ReadyFocus focus = screen.focused_ready_control();
  // The two flags are opposites: with the policy Off the call passes true and false, with another
  // policy false and true.
  if (!confirm_scrub_review_database(ui, values.language, values.backups_off, !values.backups_off)) return;
  if (run_edit(cell, ui, screen, values.language, scrub_review_database_of_deck)) {
    refresh_ready_screen_and_focus(cell, screen, focus);
  }
}

void reclaim_database_space_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  const MaintenanceValues values = copy_maintenance_values(cell);
  const ReadyFocus focus = screen.focused_ready_control();
  if (!confirm_reclaim_database_space(ui, values.language, values.backups_off)) return;
  if (run_edit(cell, ui, screen, values.language, reclaim_review_database_space_of_deck)) {
    refresh_ready_screen_and_focus(cell, screen, focus);
  }
}

void make_eligible_cards_reversible_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  auto [values, eligible] =
      read_for_question<std::vector<std::size_t>>(cell, list_cards_eligible_for_reversal);
  if (!eligible) return show_edit_failure(cell, ui, screen, values.language, std::move(eligible).error());
  if (eligible->empty()) {
    // An empty list is no failure here: it leaves a status line instead of a box. The borrow ends
    // with the assignment, before the refresh uses the cell.
    cell->borrow_mut()->status_text =
        translate_message(values.language, "No cards can currently be made reversible.");
    return refresh_ready_screen(cell, screen);
  }
  // The list serves just for its size in the question. The operation below receives the state
  // alone, not this list.
  if (!confirm_make_cards_reversible(ui, values.language, eligible->size(), !values.backups_off)) return;
  if (run_edit(cell, ui, screen, values.language, make_eligible_cards_reversible)) {
    refresh_ready_screen_after_change(cell, screen);
  }
}

void undo_last_bulk_reversal_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  auto [values, count] = read_for_question<std::uint64_t>(cell, count_last_bulk_reversal_of_deck);
  if (!count) return show_edit_failure(cell, ui, screen, values.language, std::move(count).error());
  // A count of zero goes through the failure path, so it gives an error box and a refresh, unlike
  // the status line used when no card is eligible.
  if (*count == 0) {
    return show_edit_failure(cell, ui, screen, values.language,
                             translate_message(values.language, "There is no bulk reversal to undo."));
  }
  if (!confirm_undo_last_bulk_reversal(ui, values.language, *count, !values.backups_off)) return;
  if (run_edit(cell, ui, screen, values.language, undo_last_bulk_reversal_of_deck)) {
    refresh_ready_screen_after_change(cell, screen);
  }
}

}  // namespace brelin
