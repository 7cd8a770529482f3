// The "Resolve Duplicate Prompt" dialog as plain values: one group of cards that share a prompt, the texts
// it shows, and the user's choice (keep one card, skip the group, or stop resolving).
//
// The wx dialog (dialogs/duplicate_prompt_dialog.h) and the scripted UiPort of the tests both follow these
// functions. wx-free and pure; any thread may call them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/duplicate_prompts.h"
#include "settings/language.h"

namespace brelin {

struct DuplicatePromptInput {
  Language language = Language::English;
  DuplicatePromptGroup group{};
};

// Keep the card `key`, Skip this group, or Cancel the whole resolution.
struct DuplicatePromptChoice {
  enum class Kind : std::uint8_t { Keep, Skip, Cancel };
  Kind kind = Kind::Cancel;
  std::string key{};  // Keep only: the datum key of the card to keep

  friend bool operator==(const DuplicatePromptChoice&, const DuplicatePromptChoice&) = default;
};

// Every text of the dialog, translated.
struct DuplicatePromptTexts {
  std::string title{};             // "Resolve Duplicate Prompt"
  std::string hint{};              // how many of the group's cards will be removed
  std::string prompt_heading{};    // "Prompt"
  std::string response_heading{};  // "Response to keep"
  std::string cancel{};            // "Cancel Resolution"
  std::string skip{};              // "Skip Prompt"
  std::string choose{};            // "&Choose"
  std::vector<std::string> rows{};  // "Card {card_number}: {response_preview}", one per card, in order
};

DuplicatePromptTexts duplicate_prompt_texts(const DuplicatePromptInput& input);

// The choice after the dialog closed with Choose: the card of the selected row, Cancel without a selection
// (or a row past the group).
DuplicatePromptChoice duplicate_prompt_kept_card(const DuplicatePromptGroup& group, std::optional<int> row);

// The first group, in list order, whose normalised prompt is not among `skipped`; the groups passed over
// are dropped. None when every group was skipped or there is none.
template <class SkippedSet>
std::optional<DuplicatePromptGroup> next_unskipped_duplicate_prompt_group(std::vector<DuplicatePromptGroup> groups,
                                                                          const SkippedSet& skipped) {
  for (DuplicatePromptGroup& group : groups) {
    if (skipped.empty() || !skipped.contains(group.normalized_prompt)) return std::move(group);
  }
  return std::nullopt;
}

}  // namespace brelin
