/*
 * Walks the user through the groups of cards that share a prompt and removes the ones not kept.
 * The groups read at the start serve the opening question; the loop then groups the cards afresh
 * before each dialog, so it works on what the deck holds at that moment. The number of removed
 * cards is carried back to choose the kind of refresh, and the focus is restored last.
 */
#include "commands/duplicate_prompt_resolution.h"
#include "commands/ready_screen_flows.h"

#include <cstdint>
#include <set>
#include <string>

#include "app/duplicate_prompts.h"
#include "commands/confirmations.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Counts cards, not groups: groups of 2 and 3 members give 5.
std::uint64_t cards_in(const std::vector<DuplicatePromptGroup>& groups) {
  std::uint64_t cards = 0;
  for (const DuplicatePromptGroup& group : groups) cards += group.members.size();
  return cards;
}

std::optional<DuplicatePromptGroup> next_group(const AppStateCell& cell,
                                               const std::set<std::string>& skipped) {
  return next_unskipped_duplicate_prompt_group(group_duplicate_prompt_cards(*cell->borrow()), skipped);
}

// The dialogs, one group after another; the number of cards removed.
std::uint64_t resolve_groups(const AppStateCell& cell, UiPort& ui, Language language) {
  // Skipped groups are remembered by normalized prompt, not by position, because regrouping after
  // a resolution can shift positions. Without this set a skipped group would be offered again at
  // once and the loop would not move on.
  std::set<std::string> skipped;
  std::uint64_t removed = 0;
  while (auto group = next_group(cell, skipped)) {
    const DuplicatePromptChoice choice = ui.show_duplicate_prompt({language, *group});
    if (choice.kind == DuplicatePromptChoice::Kind::Cancel) break;
    if (choice.kind == DuplicatePromptChoice::Kind::Skip) {
      skipped.insert(group->normalized_prompt);
      continue;
    }
    // The prompt and the chosen key identify the group and the card in the current state. The
    // exclusive borrow ends with this statement, before an error box can open.
    auto resolved = resolve_duplicate_prompt_group(*cell->borrow_mut(), group->normalized_prompt, choice.key);
    if (!resolved) {
      show_error_message(ui, translate_message(language, "Could not edit card"), std::move(resolved).error());
      // Stopping on a failure still returns the count of the groups resolved before it, so the
      // caller refreshes for a changed deck when cards are gone.
      break;
    }
    removed += *resolved;
  }
  return removed;
}

// Everything but the focus: the question, the dialogs and the refresh.
void resolve_and_refresh(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, Language language,
                         const std::vector<DuplicatePromptGroup>& groups) {
  const std::string title = translate_message(language, "Resolve Duplicate Prompts");
  if (groups.empty()) {
    show_info_message(ui, title, translate_message(language, "There are no duplicate prompts to resolve."));
    return refresh_ready_screen(cell, screen);
  }
  if (!confirm_resolve_duplicate_prompts(ui, language, groups.size(), cards_in(groups))) {
    return refresh_ready_screen(cell, screen);
  }
  if (resolve_groups(cell, ui, language) > 0) return refresh_ready_screen_after_change(cell, screen);
  refresh_ready_screen(cell, screen);
}

}  // namespace

void resolve_duplicate_prompts_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  Language language;
  std::vector<DuplicatePromptGroup> groups;
  bool in_session = false;
  {
    auto state = cell->borrow();
    language = state->language;
    groups = group_duplicate_prompt_cards(*state);
    in_session = state->session.has_value();
  }
  // The focus is read before the first box opens. Keep marks a running pass, and the last line of
  // this method then leaves the focus untouched.
  const ReadyFocus focus = in_session ? ReadyFocus::Keep : screen.focused_ready_control();
  resolve_and_refresh(cell, ui, screen, language, groups);
  if (focus != ReadyFocus::Keep) screen.focus_ready_control(focus);
}

}  // namespace brelin
