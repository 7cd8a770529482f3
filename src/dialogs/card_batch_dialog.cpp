/*
 * Connects the card batch rules to their window. Button clicks and key presses reach one shared
 * CardBatch, and the step it returns is applied to the status line, the fields and the focus.
 * Cards are stored while the dialog is open, so closing it only reports whether something was
 * added.
 */
#include "dialogs/card_batch_dialog.h"

#include <memory>

#include <wx/msgdlg.h>

#include "dialogs/card_batch_dialog_xrc.h"
#include "dialogs/toolkit_boxes.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/wrapping_label.h"

namespace brelin {

// Builds load_xrc_dialog_card_batch from the same object list that declares the record, so a
// control is added or renamed in one place.
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogCardBatchXrc, dialog_card_batch, BRELIN_DIALOG_CARD_BATCH_OBJECTS)

namespace {

void label_card_batch(const DialogCardBatchXrc& xrc, Language language) {
  const CardBatchTexts texts = card_batch_texts(language);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_card_batch_status->SetLabel(wx_text(texts.status));
  xrc.label_card_batch_prompt_heading->SetLabel(wx_text(texts.prompt_heading));
  xrc.label_card_batch_response_heading->SetLabel(wx_text(texts.response_heading));
  xrc.button_card_batch_add->SetLabel(wx_text(texts.add));
  xrc.button_card_batch_close->SetLabel(wx_text(texts.close));
}

wxTextCtrl* field_control(const DialogCardBatchXrc& xrc, CardField field) {
  return field == CardField::Prompt ? xrc.text_card_batch_prompt : xrc.text_card_batch_response;
}

// Carries out one add from start to end. The order matters: the status and the error box come
// first, then the clearing, and the focus last.
void add_card_from_dialog(const DialogCardBatchXrc& xrc, CardBatch& batch) {
  const CardBatchStep step = batch.add(utf8_text(xrc.text_card_batch_prompt->GetValue()),
                                       utf8_text(xrc.text_card_batch_response->GetValue()));
  if (step.status) {
    xrc.label_card_batch_status->SetLabel(wx_text(*step.status));
    // The parent is laid out again only when fit_wrapped_label returns true for the new text.
    if (fit_wrapped_label(*xrc.label_card_batch_status)) xrc.label_card_batch_status->GetParent()->Layout();
  }
  if (step.error_text) {
    // The box is modal and takes the focus, so this call returns only after the user has dismissed
    // it. A failed add leaves clear_fields false, and the typed texts are still there for another
    // try.
    show_translated_message_box(xrc.dialog, batch.language(), step.error_title, *step.error_text,
                                wxOK | wxICON_ERROR);
  }
  if (step.clear_fields) {
    xrc.text_card_batch_prompt->ChangeValue(wxString());
    xrc.text_card_batch_response->ChangeValue(wxString());
  }
  // Set after the error box has closed, so that the caret ends up in the field the step names.
  field_control(xrc, step.focus)->SetFocus();
}

// Runs the key action; true when the key was consumed.
bool run_batch_key_action(const DialogCardBatchXrc& xrc, CardBatch& batch, BatchKeyAction action) {
  switch (action) {
    case BatchKeyAction::Add:
      add_card_from_dialog(xrc, batch);
      return true;
    case BatchKeyAction::FocusPrompt:
      xrc.text_card_batch_prompt->SetFocus();
      return true;
    case BatchKeyAction::Skip:
      return false;
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

// The handlers share the batch; wx may still hold them briefly after the dialog is destroyed.
void bind_card_batch_events(const DialogCardBatchXrc& xrc, const std::shared_ptr<CardBatch>& batch) {
  // The handlers copy the record of control pointers and do not refer to the caller's local one.
  // The id given to EndModal is not looked at later.
  xrc.button_card_batch_close->Bind(wxEVT_BUTTON,
                                    [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  xrc.button_card_batch_add->Bind(wxEVT_BUTTON,
                                  [xrc, batch](wxCommandEvent&) { add_card_from_dialog(xrc, *batch); });
  xrc.text_card_batch_prompt->Bind(wxEVT_KEY_DOWN, [xrc, batch](wxKeyEvent& event) {
    // Skip() hands the key on to the text control; without it ordinary typing would do nothing. A
    // consumed key is not skipped, so Ctrl+Enter adds no line break.
    if (!run_batch_key_action(xrc, *batch, batch_prompt_key_action(key_press_of(event)))) event.Skip();
  });
  xrc.text_card_batch_response->Bind(wxEVT_KEY_DOWN, [xrc, batch](wxKeyEvent& event) {
    // Both fields are read on each key press because the meaning of Tab depends on whether they
    // make a card.
    const BatchKeyAction action =
        batch_response_key_action(key_press_of(event), utf8_text(xrc.text_card_batch_prompt->GetValue()),
                                  utf8_text(xrc.text_card_batch_response->GetValue()));
    if (!run_batch_key_action(xrc, *batch, action)) event.Skip();
  });
}

}  // namespace

CardBatchOutcome show_card_batch_dialog(wxWindow* parent, const CardBatchInput& input) {
  const auto batch = std::make_shared<CardBatch>(input);
  const DialogCardBatchXrc xrc = load_xrc_dialog_card_batch(parent);
  // Destroys the dialog when the function returns. The outcome lives in the batch, not in the
  // controls.
  const ScopedDialog owner(xrc.dialog);
  label_card_batch(xrc, input.language);
  // The status text is set before this call, so the wrapping works on the translated text.
  wrap_label_to_width(*xrc.label_card_batch_status);
  bind_card_batch_events(xrc, batch);
  apply_dialog_button_roles(*xrc.dialog, card_batch_button_roles);
  xrc.text_card_batch_prompt->SetFocus();
  // The return value is ignored: cards already added stay added however the dialog was closed.
  xrc.dialog->ShowModal();
  return batch->outcome();
}

}  // namespace brelin
