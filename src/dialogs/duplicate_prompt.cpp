/*
 * Turns a group of cards with the same prompt into dialog texts, and turns the selected row back
 * into a choice. Rows are built in member order, so a row number is also an index into the group's
 * members.
 */
#include "dialogs/duplicate_prompt.h"

#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

DuplicatePromptTexts duplicate_prompt_texts(const DuplicatePromptInput& input) {
  const Language language = input.language;
  // One card stays, so three members give 2. The empty case is split off because size() is
  // unsigned and 0 - 1 would wrap to a huge count.
  const std::uint64_t remove_count = input.group.members.empty() ? 0 : input.group.members.size() - 1;
  DuplicatePromptTexts texts{translate_message(language, "Resolve Duplicate Prompt"),
                             message_duplicate_prompt_choice_hint(language, remove_count),
                             translate_message(language, "Prompt"),
                             translate_message(language, "Response to keep"),
                             translate_message(language, "Cancel Resolution"),
                             translate_message(language, "Skip Prompt"),
                             translate_message(language, "&Choose"),
                             {}};
  for (const DuplicatePromptMember& member : input.group.members) {
    texts.rows.push_back(message_card_number_response_preview(language, member.position, member.response));
  }
  return texts;
}

DuplicatePromptChoice duplicate_prompt_kept_card(const DuplicatePromptGroup& group, std::optional<int> row) {
  // The empty result is Cancel, the default kind: in a group of three, row 3 cancels.
  if (!row || *row < 0 || static_cast<std::size_t>(*row) >= group.members.size()) return {};
  return {DuplicatePromptChoice::Kind::Keep, group.members[static_cast<std::size_t>(*row)].datum_key};
}

}  // namespace brelin
