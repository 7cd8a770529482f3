/*
 * Puts the values from remote_decks.h on real widgets and turns the way the window ended back into
 * a RemoteDecksChoice. Each button ends the modal loop with its id, button_of maps that id to a
 * button kind, and remote_decks_choice combines the kind with the row still selected in the list.
 * While the window is open, the list's selection is the only changing state, and each change of it
 * recomputes the button states.
 */
#include "dialogs/remote_decks_dialog.h"

#include <array>
#include <utility>
#include <vector>

#include "dialogs/remote_decks_dialog_xrc.h"
#include "dialogs/wx_dialog_support.h"

namespace brelin {

// Must match the declaration in remote_decks_dialog_xrc.h and stay outside the unnamed namespace,
// so that it defines the loader declared there.
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogSyncRemoteDecksXrc, dialog_sync_remote_decks,
                                BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS)

namespace {

std::optional<std::size_t> selected_row(const DialogSyncRemoteDecksXrc& xrc) {
  return xrc.list_sync_remote_decks->selected_row();
}

void fill_remote_decks(const DialogSyncRemoteDecksXrc& xrc, const RemoteDecksInput& input) {
  const RemoteDecksTexts texts = remote_decks_texts(input);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_sync_remote_decks_status->SetLabel(wx_text(texts.status));
  xrc.list_sync_remote_decks->SetName(wx_text(texts.list_name));
  xrc.button_sync_remote_decks_details->SetLabel(wx_text(texts.details));
  xrc.button_sync_remote_decks_copy_id->SetLabel(wx_text(texts.copy_id));
  xrc.button_sync_remote_decks_find_by_id->SetLabel(wx_text(texts.find_by_id));
  xrc.button_sync_remote_decks_download->SetLabel(wx_text(texts.download));
  xrc.button_sync_remote_decks_delete->SetLabel(wx_text(texts.remove));
  xrc.button_sync_remote_decks_close->SetLabel(wx_text(texts.close));
  std::vector<wxString> labels;
  labels.reserve(texts.rows.size());
  for (const std::string& row : texts.rows) labels.push_back(wx_text(row));
  // FromDIP scales the size to the display: at 150 percent, 700 by 320 becomes 1050 by 480 where
  // wxWidgets works in physical pixels.
  xrc.list_sync_remote_decks->SetMinSize(xrc.list_sync_remote_decks->FromDIP(wxSize(700, 320)));
  xrc.list_sync_remote_decks->set_rows(std::move(labels));
  // The rows must be set before one can be selected. An empty list gives no initial row, so
  // nothing is selected.
  if (const auto row = remote_decks_initial_selection(input)) xrc.list_sync_remote_decks->select_row(*row);
}

// Reads the selection from the list at each call instead of keeping a copy, so the buttons cannot
// lag behind it.
void apply_button_states(const DialogSyncRemoteDecksXrc& xrc, const std::vector<RemoteDeckEntry>& rows) {
  const RemoteDecksButtonStates states = remote_decks_button_states(rows, selected_row(xrc));
  xrc.button_sync_remote_decks_details->Enable(states.details);
  xrc.button_sync_remote_decks_copy_id->Enable(states.copy_id);
  xrc.button_sync_remote_decks_find_by_id->Enable(states.find_by_id);
  xrc.button_sync_remote_decks_download->Enable(states.download);
  xrc.button_sync_remote_decks_delete->Enable(states.remove);
}

// Every button ends the modal loop with its own id.
void bind_remote_decks_buttons(const DialogSyncRemoteDecksXrc& xrc) {
  for (wxButton* button : {xrc.button_sync_remote_decks_details, xrc.button_sync_remote_decks_copy_id,
                           xrc.button_sync_remote_decks_find_by_id, xrc.button_sync_remote_decks_download,
                           xrc.button_sync_remote_decks_delete, xrc.button_sync_remote_decks_close}) {
    const int id = button->GetId();
    button->Bind(wxEVT_BUTTON, [dialog = xrc.dialog, id](wxCommandEvent&) { dialog->EndModal(id); });
  }
}

// Compares with the ids the buttons have at run time, the same ones that bind_remote_decks_buttons
// passes to EndModal.
RemoteDecksButton button_of(const DialogSyncRemoteDecksXrc& xrc, int id) {
  const std::array<std::pair<wxButton*, RemoteDecksButton>, 5> buttons{{
      {xrc.button_sync_remote_decks_details, RemoteDecksButton::Details},
      {xrc.button_sync_remote_decks_copy_id, RemoteDecksButton::CopyId},
      {xrc.button_sync_remote_decks_find_by_id, RemoteDecksButton::FindById},
      {xrc.button_sync_remote_decks_download, RemoteDecksButton::Download},
      {xrc.button_sync_remote_decks_delete, RemoteDecksButton::Delete},
  }};
  for (const auto& [button, kind] : buttons) {
    if (button->GetId() == id) return kind;
  }
  // The Close button has no entry above because it shares this result with Escape and any other
  // code that is not one of the five ids.
  return RemoteDecksButton::Close;
}

}  // namespace

RemoteDecksChoice show_remote_decks_dialog(wxWindow* parent, const RemoteDecksInput& input) {
  // The selection handlers keep this reference, so the caller's rows must stay in place and
  // unchanged until the modal loop has ended.
  const std::vector<RemoteDeckEntry>& rows = *input.rows;
  const DialogSyncRemoteDecksXrc xrc = load_xrc_dialog_sync_remote_decks(parent);
  const ScopedDialog owner(xrc.dialog);
  fill_remote_decks(xrc, input);
  // Called directly once, after the initial row is selected, because the selection handlers are
  // not bound until later.
  apply_button_states(xrc, rows);
  bind_remote_decks_buttons(xrc);
  const auto follow_selection = [xrc, &rows](wxListEvent&) { apply_button_states(xrc, rows); };
  xrc.list_sync_remote_decks->Bind(wxEVT_LIST_ITEM_SELECTED, follow_selection);
  // Deselection is followed too, or Delete would stay enabled after the user clears the selection
  // from an own deck.
  xrc.list_sync_remote_decks->Bind(wxEVT_LIST_ITEM_DESELECTED, follow_selection);
  // The list takes Enter for itself (as an activation): it presses Download, the dialog's default button.
  xrc.list_sync_remote_decks->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                                   [dialog = xrc.dialog, id = xrc.button_sync_remote_decks_download->GetId()](
                                       wxListEvent&) { dialog->EndModal(id); });
  // The rows do not change while the window is open, so the roles are set once.
  apply_dialog_button_roles(*xrc.dialog, sync_remote_decks_button_roles(!rows.empty()));
  if (rows.empty()) {
    // An empty list offers nothing to move through, so the focus starts on the one action besides
    // Close that is still enabled.
    xrc.button_sync_remote_decks_find_by_id->SetFocus();
  } else {
    xrc.list_sync_remote_decks->SetFocus();
  }

  const int result = xrc.dialog->ShowModal();
  // The selection is read while the dialog still exists, since owner releases it only after the
  // return value is built. If Download ends the loop with row 2 selected, the choice is Download
  // with row 2.
  return remote_decks_choice(rows, button_of(xrc, result), selected_row(xrc));
}

DialogButtonRoles sync_remote_decks_button_roles(bool list_has_entries) {
  // The names must equal those in the XRC object list. They are string literals, so the pointers
  // stay valid after the function returns.
  const char* confirm =
      list_has_entries ? "button_sync_remote_decks_download" : "button_sync_remote_decks_find_by_id";
  return DialogButtonRoles{confirm, "button_sync_remote_decks_close", confirm};
}

}  // namespace brelin
