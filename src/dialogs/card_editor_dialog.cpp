/*
 * Shows the card editor and returns the typed texts when the user saves. The controls are labelled
 * and filled before the modal loop starts; Save closes the dialog only once the texts pass the
 * deck check, and the result is then read from the controls. Closing in another way gives none.
 */
#include "dialogs/card_editor_dialog.h"

#include "dialogs/card_editor_dialog_xrc.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/wrapping_label.h"

namespace brelin {

BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogCardEditorXrc, dialog_card_editor, BRELIN_DIALOG_CARD_EDITOR_OBJECTS)

namespace {

void label_card_editor(const DialogCardEditorXrc& xrc, const CardEditorInput& input) {
  const CardEditorTexts texts = card_editor_texts(input);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_card_status->SetLabel(wx_text(texts.status));
  xrc.label_card_prompt_heading->SetLabel(wx_text(texts.prompt_heading));
  xrc.label_card_response_heading->SetLabel(wx_text(texts.response_heading));
  xrc.checkbox_card_non_reversible->SetLabel(wx_text(texts.non_reversible));
  // This replaces the name from the resource, so looking the box up by that name no longer finds
  // it. The code here goes through the pointer in the record.
  xrc.checkbox_card_non_reversible->SetName(wx_text(texts.non_reversible));
  xrc.checkbox_card_non_reversible->SetValue(false);
  xrc.button_card_cancel->SetLabel(wx_text(texts.cancel));
  xrc.button_card_save->SetLabel(wx_text(texts.save));
}

void fill_card_editor(const DialogCardEditorXrc& xrc, const CardEditorInput& input) {
  if (input.card) {
    // An edited card keeps its own mark; the check box would only mislead.
    xrc.checkbox_card_non_reversible->Show(false);
    // Laying out again closes the gap left by the hidden check box.
    xrc.panel_card_editor_root->Layout();
    xrc.text_card_prompt->ChangeValue(wx_text(input.card->prompt));
    xrc.text_card_response->ChangeValue(wx_text(input.card->response));
  }
  // Puts the caret at the start of both fields, so a long text opens at its beginning.
  xrc.text_card_prompt->SetInsertionPoint(0);
  xrc.text_card_response->SetInsertionPoint(0);
}

void bind_card_editor_buttons(const DialogCardEditorXrc& xrc, const CardEditorInput& input) {
  // Language and duplicate check are copied into the handler, which then does not depend on the
  // caller's input object.
  xrc.button_card_save->Bind(wxEVT_BUTTON, [xrc, language = input.language,
                                            in_use = input.prompt_in_use](wxCommandEvent&) {
    const auto problem =
        check_card_texts_for_deck(language, utf8_text(xrc.text_card_prompt->GetValue()),
                                  utf8_text(xrc.text_card_response->GetValue()), in_use);
    if (!problem) {
      // The dialog closes only here on a save. With a problem it stays open, shows the reason in
      // the status line and moves the focus to the field at fault, with the typed texts kept.
      xrc.dialog->EndModal(wxID_OK);
      return;
    }
    xrc.label_card_status->SetLabel(wx_text(problem->status));
    if (fit_wrapped_label(*xrc.label_card_status)) xrc.panel_card_editor_root->Layout();
    (problem->field == CardField::Prompt ? xrc.text_card_prompt : xrc.text_card_response)->SetFocus();
  });
  xrc.button_card_cancel->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
}

}  // namespace

std::optional<CardEditorResult> show_card_editor_dialog(wxWindow* parent, const CardEditorInput& input) {
  const DialogCardEditorXrc xrc = load_xrc_dialog_card_editor(parent);
  // The dialog has to outlive ShowModal, because the fields are read after it returns; this owner
  // keeps it until the function ends.
  const ScopedDialog owner(xrc.dialog);
  label_card_editor(xrc, input);
  fill_card_editor(xrc, input);
  wrap_label_to_width(*xrc.label_card_status);
  bind_card_editor_buttons(xrc, input);
  apply_dialog_button_roles(*xrc.dialog, card_editor_button_roles);
  xrc.text_card_prompt->SetFocus();

  const int result = xrc.dialog->ShowModal();
  // The handler above ends with wxID_OK, but the Save button's own id is accepted as well. Any
  // other code, such as wxID_CANCEL, drops the typed texts.
  if (result != wxID_OK && result != xrc.button_card_save->GetId()) return std::nullopt;
  // The texts are checked once more in card_editor_result, so a save can still give none if they
  // make no card.
  return card_editor_result(input, utf8_text(xrc.text_card_prompt->GetValue()),
                            utf8_text(xrc.text_card_response->GetValue()),
                            xrc.checkbox_card_non_reversible->GetValue());
}

}  // namespace brelin
