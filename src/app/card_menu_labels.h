// The labels of the card menu's six state-dependent items and of the card list's context menu, and the
// state tests behind them, from what one read step gathered (app/screen_reads.h). A read that failed chooses
// the label of the remaining case; nothing is reported.
//
// Reversals and the non-reversible mark belong to the card, so they are looked up with the item's card key;
// flags, suspensions and deferrals belong to the item key.
//
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/menu_commands.h"

namespace brelin {

struct ScreenReads;

// True when the reverse card of `selected` may be added or removed now: a reverse item, a card that has a
// reverse card, or a card not marked non-reversible (`non_reversible`). False without a selected item.
bool reversal_exclusion_state(const AppState& state, const StudyItem* selected, bool non_reversible);

// The translated labels from the reads' items and states, "\t" before the accelerator where the item has one.
std::string edit_menu_label(const AppState& state);
std::string suspension_menu_label(const AppState& state, const ScreenReads& reads);
std::string flag_menu_label(const AppState& state, const ScreenReads& reads);
std::string deferral_menu_label(const AppState& state, const ScreenReads& reads);
std::string reverse_card_menu_state(const AppState& state, const ScreenReads& reads);
std::string non_reversible_menu_label(const AppState& state, const ScreenReads& reads);

// The six labels in the order edit, suspension, flag, deferral, reversal, non-reversible mark.
struct CardMenuLabels {
  std::string edit;
  std::string suspension;
  std::string flag;
  std::string deferral;
  std::string reversal;
  std::string non_reversible;

  friend bool operator==(const CardMenuLabels&, const CardMenuLabels&) = default;
};
CardMenuLabels compute_card_menu_labels(const AppState& state, const ScreenReads& reads);

// An item of the context menu: the command of the table it runs and its label.
struct CardMenuEntry {
  MenuCommandKind command;
  std::string label;

  friend bool operator==(const CardMenuEntry&, const CardMenuEntry&) = default;
};

// The context menu of the selected card: Edit, Remove, Details, flag, suspension (with "\tCtrl-S"),
// deferral, then the reversal item when reversal_exclusion_state allows it and the non-reversible item for a
// forward item. Empty during a pass or unless `selection_shown` (the drawn list shows the selected card).
std::vector<CardMenuEntry> card_context_menu_entries(const AppState& state, const ScreenReads& reads,
                                                     bool selection_shown);

}  // namespace brelin
