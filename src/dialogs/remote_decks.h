// The Remote Sync Decks dialog as plain values: the rows it lists, the texts it shows, which buttons are
// enabled for a selection, and the action the pressed button stands for.
//
// The wx dialog (dialogs/remote_decks_dialog.h) and the scripted UiPort of the tests both follow these
// functions. wx-free and pure; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/language.h"
#include "sync/remote_deck_texts.h"

namespace brelin {

struct RemoteDecksInput {
  Language language = Language::English;
  // The command's rows; they outlive the dialog (not null).
  const std::vector<RemoteDeckEntry>* rows = nullptr;
  // The row to select again; none (or a row past the list) selects the first row.
  std::optional<std::size_t> restore_selection{};
};

enum class RemoteDecksAction : std::uint8_t {
  Close = 0,
  Details = 1,
  CopyId = 2,
  FindById = 3,
  Download = 4,
  Delete = 5
};

// The buttons of the dialog, as the user presses them.
enum class RemoteDecksButton : std::uint8_t { Details, CopyId, FindById, Download, Delete, Close };

struct RemoteDecksChoice {
  RemoteDecksAction action = RemoteDecksAction::Close;
  std::size_t row = 0;  // the selected row; 0 when none was selected

  friend bool operator==(const RemoteDecksChoice&, const RemoteDecksChoice&) = default;
};

// Every text of the dialog, translated, and one list label per row.
struct RemoteDecksTexts {
  std::string title{};      // "Remote Sync Decks"
  std::string status{};     // "Remote decks in the configured sync target."
  std::string list_name{};  // "Remote decks", the list's accessible name
  std::string details{};
  std::string copy_id{};
  std::string find_by_id{};
  std::string download{};
  std::string remove{};
  std::string close{};
  std::vector<std::string> rows{};
};

RemoteDecksTexts remote_decks_texts(const RemoteDecksInput& input);

// The row selected when the dialog opens: the restored row when it names one, else the first row; none for
// an empty list.
std::optional<std::size_t> remote_decks_initial_selection(const RemoteDecksInput& input);

struct RemoteDecksButtonStates {
  bool details = false;
  bool copy_id = false;
  bool find_by_id = true;
  bool download = false;
  bool remove = false;  // only for a selected row of the account's own decks

  friend bool operator==(const RemoteDecksButtonStates&, const RemoteDecksButtonStates&) = default;
};

RemoteDecksButtonStates remote_decks_button_states(const std::vector<RemoteDeckEntry>& rows,
                                                   std::optional<std::size_t> selection);

// The dialog's result after `button` ended it with `selection`: a row action without rows, and Delete for a
// row that is not an own deck, become Close; the row is 0 when nothing valid is selected.
RemoteDecksChoice remote_decks_choice(const std::vector<RemoteDeckEntry>& rows, RemoteDecksButton button,
                                      std::optional<std::size_t> selection);

}  // namespace brelin
