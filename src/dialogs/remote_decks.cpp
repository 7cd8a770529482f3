/*
 * Decides what the remote decks window shows and what a pressed button means, without touching a
 * widget. Selections are optional indexes into the input's rows, and names_row is the one test of
 * whether such an index is usable. The button states and the final choice share the same rule for
 * Delete, so an action that the window disables is not returned either.
 */
#include "dialogs/remote_decks.h"

#include "settings/translations.h"

namespace brelin {
namespace {

// The optional is tested before it is read. With 3 rows, 2 names a row, while 3 and an empty
// selection do not.
bool names_row(const std::vector<RemoteDeckEntry>& rows, std::optional<std::size_t> row) {
  return row && *row < rows.size();
}

bool is_row_action(RemoteDecksButton button) {
  return button == RemoteDecksButton::Details || button == RemoteDecksButton::CopyId ||
         button == RemoteDecksButton::Download;
}

RemoteDecksAction action_of(RemoteDecksButton button) {
  switch (button) {
    case RemoteDecksButton::Details:
      return RemoteDecksAction::Details;
    case RemoteDecksButton::CopyId:
      return RemoteDecksAction::CopyId;
    case RemoteDecksButton::FindById:
      return RemoteDecksAction::FindById;
    case RemoteDecksButton::Download:
      return RemoteDecksAction::Download;
    case RemoteDecksButton::Delete:
      return RemoteDecksAction::Delete;
    case RemoteDecksButton::Close:
      return RemoteDecksAction::Close;
  }
  return RemoteDecksAction::Close;
}

}  // namespace

RemoteDecksTexts remote_decks_texts(const RemoteDecksInput& input) {
  const Language language = input.language;
  // The values are matched to the struct's fields by position, so their order must follow the
  // declaration. All are strings, and a swap would compile.
  RemoteDecksTexts texts{translate_message(language, "Remote Sync Decks"),
                         translate_message(language, "Remote decks in the configured sync target."),
                         translate_message(language, "Remote decks"),
                         translate_message(language, "De&tails"),
                         translate_message(language, "&Copy ID"),
                         translate_message(language, "&Find by ID"),
                         translate_message(language, "&Download"),
                         translate_message(language, "De&lete"),
                         translate_message(language, "Close"),
                         {}};
  texts.rows.reserve(input.rows->size());
  // Labels keep the order of the rows, so a list position is also an index into input.rows.
  for (const RemoteDeckEntry& row : *input.rows) texts.rows.push_back(remote_deck_list_label(row, language));
  return texts;
}

std::optional<std::size_t> remote_decks_initial_selection(const RemoteDecksInput& input) {
  if (input.rows->empty()) return std::nullopt;
  // With 3 rows, a restored 1 stays 1 and a restored 5 gives 0.
  return names_row(*input.rows, input.restore_selection) ? *input.restore_selection : 0;
}

RemoteDecksButtonStates remote_decks_button_states(const std::vector<RemoteDeckEntry>& rows,
                                                   std::optional<std::size_t> selection) {
  const bool has_rows = !rows.empty();
  const bool own_selected =
      names_row(rows, selection) && rows[*selection].kind == RemoteDeckEntry::Kind::Owned;
  // By position: details, copy_id, find_by_id, download, remove. Details, Copy ID and Download
  // need only a non-empty list, because remote_decks_choice falls back to row 0 when nothing is
  // selected.
  return {has_rows, has_rows, true, has_rows, own_selected};
}

RemoteDecksChoice remote_decks_choice(const std::vector<RemoteDeckEntry>& rows, RemoteDecksButton button,
                                      std::optional<std::size_t> selection) {
  const std::size_t row = names_row(rows, selection) ? *selection : 0;
  if (is_row_action(button) && rows.empty()) return {RemoteDecksAction::Close, row};
  // Unlike the other row actions, Delete does not fall back to the first row. With 3 rows and no
  // selection, Details gives row 0, but Delete becomes Close.
  if (button == RemoteDecksButton::Delete && !remote_decks_button_states(rows, selection).remove) {
    return {RemoteDecksAction::Close, row};
  }
  return {action_of(button), row};
}

}  // namespace brelin
