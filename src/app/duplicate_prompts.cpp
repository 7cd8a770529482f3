/*
 * Finds cards that share a prompt and removes all but a chosen one from a group. Grouping takes
 * two passes over the deck, one to count the normalised prompts and one to collect the cards whose
 * prompt occurs at least twice. Resolving matches the deck's current cards again by normalised
 * prompt, so it needs no earlier group list, and changes nothing before the save.
 */
#include "app/duplicate_prompts.h"

#include <unordered_map>
#include <utility>

#include "app/card_edits.h"
#include "engine/study_item.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

std::vector<DuplicatePromptGroup> group_duplicate_prompt_cards(const AppState& state) {
  std::vector<std::string> normalized;
  normalized.reserve(state.deck.cards().size());
  // The keys view strings in `normalized`, so that vector must not change once the second loop
  // starts filling this map.
  std::unordered_map<std::string_view, std::size_t> group_of;  // normalised prompt -> index in `groups`
  std::unordered_map<std::string, std::uint64_t> counts;
  for (const Datum& card : state.deck.cards())
    ++counts[normalized.emplace_back(normalize_line_breaks(card.prompt))];
  std::vector<DuplicatePromptGroup> groups;
  for (std::size_t index = 0; index < state.deck.cards().size(); ++index) {
    const std::string& prompt = normalized[index];
    if (counts[prompt] < 2) continue;
    // A new prompt gets the index its group is about to take. With prompts A, B, A, C, B, A
    // becomes group 0 with positions 1 and 3, B group 1 with positions 2 and 5, and C is skipped.
    auto [at, inserted] = group_of.try_emplace(prompt, groups.size());
    if (inserted) groups.push_back(DuplicatePromptGroup{prompt, state.deck.cards()[index].prompt, {}});
    const Datum& card = state.deck.cards()[index];
    groups[at->second].members.push_back(
        DuplicatePromptMember{datum_key_for(card), card.response, index + 1});
  }
  return groups;
}

Result<std::uint64_t, std::string> resolve_duplicate_prompt_group(AppState& state,
                                                                  std::string_view normalized_prompt,
                                                                  std::string_view keep_key) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  std::vector<Datum> kept_cards;
  std::uint64_t members = 0;
  bool keep_is_member = false;
  for (const Datum& card : state.deck.cards()) {
    if (normalize_line_breaks(card.prompt) != normalized_prompt) {
      kept_cards.push_back(card);
      continue;
    }
    ++members;
    if (datum_key_for(card) == keep_key) {
      keep_is_member = true;
      kept_cards.push_back(card);
    }
  }
  if (members < 2) return fail(translated_text(state.language, "There are no duplicate prompts to resolve."));
  if (!keep_is_member) return fail(translated_text(state.language, "There is no selected card to edit."));
  // Counted before the save, because `kept_cards` is moved into it.
  const std::uint64_t removed = state.deck.cards().size() - kept_cards.size();
  std::string status = message_resolved_duplicate_prompts(state.language, removed);
  if (auto saved =
          save_card_list_change(state, std::move(kept_cards), std::string(keep_key), std::move(status));
      !saved) {
    return fail(std::move(saved).error());
  }
  return removed;
}

}  // namespace brelin
