// Cards of a deck written elsewhere that share a prompt: the groups they form and the resolution of one group
// by keeping one card. Prompts compare after normalize_line_breaks, byte for byte; reverse items take no
// part.
//
// Threads: the GUI thread, inside the handler's borrow of the application state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "common/result.h"

namespace brelin {

struct DuplicatePromptMember {
  std::string datum_key;
  std::string response;        // as written in the deck
  std::uint64_t position = 0;  // in the deck, counted from 1

  friend bool operator==(const DuplicatePromptMember&, const DuplicatePromptMember&) = default;
};

struct DuplicatePromptGroup {
  std::string normalized_prompt;               // names the group when it is resolved
  std::string prompt;                          // the first member's prompt as written
  std::vector<DuplicatePromptMember> members;  // deck order; two or more

  friend bool operator==(const DuplicatePromptGroup&, const DuplicatePromptGroup&) = default;
};

// The groups of the state's cards, ordered by the deck position of each group's first card. Cannot fail.
std::vector<DuplicatePromptGroup> group_duplicate_prompt_cards(const AppState& state);

// Keeps the card `keep_key` of the group `normalized_prompt` (recomputed from the deck), removes the group's
// other cards through save_card_list_change, selects the kept card and returns how many were removed. The
// review database is not touched. Errors: the refusal during a session, "There are no duplicate prompts to
// resolve.", "There is no selected card to edit." for a key outside the group, the save's texts.
[[nodiscard]] Result<std::uint64_t, std::string> resolve_duplicate_prompt_group(
    AppState& state, std::string_view normalized_prompt, std::string_view keep_key);

}  // namespace brelin
