/*
 * Runs the duplicate prompt as a modal window and maps the way it ended to a choice. The texts and
 * the meaning of a row come from the wx-free functions, so this code only moves values into
 * controls and reads the selection back. The three buttons end the dialog with different result
 * codes, which are told apart after ShowModal.
 */
#include "dialogs/duplicate_prompt_dialog.h"

#include "dialogs/duplicate_prompt_dialog_xrc.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/wrapping_label.h"

namespace brelin {

BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogDuplicatePromptXrc, dialog_duplicate_prompt,
                                BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS)

namespace {

void fill_duplicate_prompt(const DialogDuplicatePromptXrc& xrc, const DuplicatePromptInput& input) {
  const DuplicatePromptTexts texts = duplicate_prompt_texts(input);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_duplicate_prompt_status->SetLabel(wx_text(texts.hint));
  xrc.label_duplicate_prompt_heading->SetLabel(wx_text(texts.prompt_heading));
  xrc.label_duplicate_prompt_response->SetLabel(wx_text(texts.response_heading));
  xrc.button_duplicate_prompt_cancel->SetLabel(wx_text(texts.cancel));
  xrc.button_duplicate_prompt_skip->SetLabel(wx_text(texts.skip));
  xrc.button_duplicate_prompt_choose->SetLabel(wx_text(texts.choose));
  // ChangeValue, unlike SetValue, sends no text event. The insertion point then goes to the start,
  // so a long prompt shows from its beginning.
  xrc.text_duplicate_prompt->ChangeValue(wx_text(input.group.prompt));
  xrc.text_duplicate_prompt->SetInsertionPoint(0);
  xrc.choice_duplicate_prompt_response->Clear();
  for (const std::string& row : texts.rows) xrc.choice_duplicate_prompt_response->Append(wx_text(row));
  // The first card is preselected, so Choose has an answer at once; the guard keeps an empty group
  // from selecting a row that does not exist.
  if (!texts.rows.empty()) xrc.choice_duplicate_prompt_response->SetSelection(0);
}

void bind_duplicate_prompt_buttons(const DialogDuplicatePromptXrc& xrc) {
  // Skip has no standard code here, so the button's own id serves as the modal result, distinct
  // from wxID_OK and wxID_CANCEL.
  const int skip_id = xrc.button_duplicate_prompt_skip->GetId();
  xrc.button_duplicate_prompt_cancel->Bind(wxEVT_BUTTON,
                                           [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  xrc.button_duplicate_prompt_skip->Bind(wxEVT_BUTTON,
                                         [xrc, skip_id](wxCommandEvent&) { xrc.dialog->EndModal(skip_id); });
  xrc.button_duplicate_prompt_choose->Bind(wxEVT_BUTTON,
                                           [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
}

}  // namespace

DuplicatePromptChoice show_duplicate_prompt_dialog(wxWindow* parent, const DuplicatePromptInput& input) {
  const DialogDuplicatePromptXrc xrc = load_xrc_dialog_duplicate_prompt(parent);
  const ScopedDialog owner(xrc.dialog);
  fill_duplicate_prompt(xrc, input);
  // The hint's last sentence says which cards go; it must never be cut off.
  wrap_label_to_width(*xrc.label_duplicate_prompt_status);
  bind_duplicate_prompt_buttons(xrc);
  apply_dialog_button_roles(*xrc.dialog, duplicate_prompt_button_roles);
  xrc.choice_duplicate_prompt_response->SetFocus();

  const int result = xrc.dialog->ShowModal();
  if (result == xrc.button_duplicate_prompt_skip->GetId()) return {DuplicatePromptChoice::Kind::Skip};
  // Whatever is neither Skip nor Choose, such as Escape or the close box, gives the default
  // choice, Cancel.
  if (result != wxID_OK && result != xrc.button_duplicate_prompt_choose->GetId()) return {};
  const int row = xrc.choice_duplicate_prompt_response->GetSelection();
  return duplicate_prompt_kept_card(input.group, row == wxNOT_FOUND ? std::nullopt : std::optional(row));
}

}  // namespace brelin
