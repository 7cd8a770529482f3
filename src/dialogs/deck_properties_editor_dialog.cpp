/*
 * Runs the deck properties window around the wx-free functions of the editor. The controls are
 * labelled and filled from plain values, and the button handlers read them back into
 * DeckPropertiesFields to have them checked. Save closes the dialog when the checks pass and the
 * questions about unlisted voices are answered Yes; the controls are then read once more to build
 * the draft. The handlers share the voice listing by reference and the prepared UUID through a
 * shared pointer, so both must stay valid while the dialog is modal.
 */
#include "dialogs/deck_properties_editor_dialog.h"

#include <memory>

#include <wx/msgdlg.h>

#include "dialogs/deck_properties_editor_dialog_xrc.h"
#include "dialogs/toolkit_boxes.h"
#include "dialogs/wx_dialog_support.h"
#include "engine/deck_uuid.h"

namespace brelin {

BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogDeckPropertiesEditorXrc, dialog_deck_properties_editor,
                                BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS)

namespace {

using Xrc = DialogDeckPropertiesEditorXrc;

// Runs before fill_editor: it rebuilds the visibility list, and a selection can be set only once
// the items exist.
void label_editor(const Xrc& xrc, const DeckPropertiesTexts& texts) {
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_deck_properties_editor_status->SetLabel(wx_text(texts.status));
  xrc.label_deck_properties_title->SetLabel(wx_text(texts.title_label));
  xrc.label_deck_properties_author->SetLabel(wx_text(texts.author));
  xrc.label_deck_properties_description->SetLabel(wx_text(texts.description));
  xrc.label_deck_properties_url->SetLabel(wx_text(texts.url));
  xrc.label_deck_properties_visibility->SetLabel(wx_text(texts.visibility));
  xrc.label_deck_properties_prompt_voice->SetLabel(wx_text(texts.prompt_voice));
  xrc.label_deck_properties_prompt_voice_engine->SetLabel(wx_text(texts.prompt_voice_engine));
  xrc.label_deck_properties_response_voice->SetLabel(wx_text(texts.response_voice));
  xrc.label_deck_properties_response_voice_engine->SetLabel(wx_text(texts.response_voice_engine));
  xrc.checkbox_deck_properties_manual_audio->SetLabel(wx_text(texts.manual_audio));
  xrc.checkbox_deck_properties_manual_audio->SetToolTip(wx_text(texts.manual_audio));
  xrc.button_deck_properties_make_independent_copy->SetLabel(wx_text(texts.make_independent_copy));
  xrc.button_deck_properties_cancel->SetLabel(wx_text(texts.cancel));
  xrc.button_deck_properties_save->SetLabel(wx_text(texts.save));
  // Emptied first, so that the index of an item equals its position in visibility_items.
  xrc.choice_deck_properties_visibility->Clear();
  for (const std::string& item : texts.visibility_items) {
    xrc.choice_deck_properties_visibility->Append(wx_text(item));
  }
}

// Clear drops the old items together with the old selection, so a box without a selection ends up
// with none.
void show_voice_box(wxComboBox* combo, const VoiceBox& box) {
  combo->Clear();
  for (const std::string& item : box.items) combo->Append(wx_text(item));
  if (box.selection) combo->SetSelection(static_cast<int>(*box.selection));
  // The text is set last because Clear empties it. ChangeValue, unlike SetValue, sends no text
  // event.
  combo->ChangeValue(wx_text(box.text));
}

VoiceBox read_voice_box(wxComboBox* combo) {
  VoiceBox box;
  const int selection = combo->GetSelection();
  // wxNOT_FOUND is -1 and would turn into a huge index if it were cast, so it becomes an empty
  // selection. Text and selection are both returned because read_voice_choice compares them.
  if (selection != wxNOT_FOUND) box.selection = static_cast<std::size_t>(selection);
  box.text = utf8_text(combo->GetValue());
  return box;
}

// The deck's engine text is shown as stored, even when it is none of the choices in the list.
void show_engine_box(wxComboBox* combo, const std::string& text) {
  combo->Clear();
  for (std::string_view engine : kVoiceEngineChoices) combo->Append(wx_text(engine));
  combo->ChangeValue(wx_text(text));
}

void fill_editor(const Xrc& xrc, const DeckPropertiesFields& fields) {
  xrc.text_deck_properties_title->ChangeValue(wx_text(fields.title));
  xrc.text_deck_properties_author->ChangeValue(wx_text(fields.author));
  xrc.text_deck_properties_description->ChangeValue(wx_text(fields.description));
  xrc.text_deck_properties_url->ChangeValue(wx_text(fields.url));
  xrc.choice_deck_properties_visibility->SetSelection(static_cast<int>(fields.visibility.value_or(0)));
  show_engine_box(xrc.text_deck_properties_prompt_voice_engine, fields.prompt_voice_engine);
  show_engine_box(xrc.text_deck_properties_response_voice_engine, fields.response_voice_engine);
  show_voice_box(xrc.text_deck_properties_prompt_voice, fields.prompt_voice);
  show_voice_box(xrc.text_deck_properties_response_voice, fields.response_voice);
  xrc.checkbox_deck_properties_manual_audio->SetValue(fields.manual_audio);
  for (wxTextCtrl* text : {xrc.text_deck_properties_title, xrc.text_deck_properties_author,
                           xrc.text_deck_properties_description, xrc.text_deck_properties_url}) {
    // With the caret at the start, a long text is shown from its beginning.
    text->SetInsertionPoint(0);
  }
  for (wxComboBox* combo :
       {xrc.text_deck_properties_prompt_voice, xrc.text_deck_properties_prompt_voice_engine,
        xrc.text_deck_properties_response_voice, xrc.text_deck_properties_response_voice_engine}) {
    combo->SetInsertionPoint(0);
  }
}

// The controls' contents; the prepared identity is kept by the dialog, not by a control.
DeckPropertiesFields read_editor(const Xrc& xrc, const std::optional<std::string>& new_deck_uuid) {
  // Used twice: by Save for its checks and after ShowModal for the draft. It changes no control,
  // so both readings see the same contents.
  DeckPropertiesFields fields;
  fields.title = utf8_text(xrc.text_deck_properties_title->GetValue());
  fields.author = utf8_text(xrc.text_deck_properties_author->GetValue());
  fields.description = utf8_text(xrc.text_deck_properties_description->GetValue());
  fields.url = utf8_text(xrc.text_deck_properties_url->GetValue());
  const int visibility = xrc.choice_deck_properties_visibility->GetSelection();
  // Without a selection `visibility` stays empty, which the draft stores as Private.
  if (visibility != wxNOT_FOUND) fields.visibility = static_cast<std::size_t>(visibility);
  fields.prompt_voice = read_voice_box(xrc.text_deck_properties_prompt_voice);
  fields.prompt_voice_engine = utf8_text(xrc.text_deck_properties_prompt_voice_engine->GetValue());
  fields.response_voice = read_voice_box(xrc.text_deck_properties_response_voice);
  fields.response_voice_engine = utf8_text(xrc.text_deck_properties_response_voice_engine->GetValue());
  fields.manual_audio = xrc.checkbox_deck_properties_manual_audio->GetValue();
  fields.new_deck_uuid = new_deck_uuid;
  return fields;
}

wxWindow* control_of(const Xrc& xrc, DeckPropertiesField field) {
  switch (field) {
    case DeckPropertiesField::Title:
      return xrc.text_deck_properties_title;
    case DeckPropertiesField::Author:
      return xrc.text_deck_properties_author;
    case DeckPropertiesField::Description:
      return xrc.text_deck_properties_description;
    case DeckPropertiesField::Url:
      return xrc.text_deck_properties_url;
    case DeckPropertiesField::PromptVoice:
      return xrc.text_deck_properties_prompt_voice;
    case DeckPropertiesField::PromptVoiceEngine:
      return xrc.text_deck_properties_prompt_voice_engine;
    case DeckPropertiesField::ResponseVoice:
      return xrc.text_deck_properties_response_voice;
    case DeckPropertiesField::ResponseVoiceEngine:
      return xrc.text_deck_properties_response_voice_engine;
  }
  // Reached by a value outside the enumeration alone, as the cases above cover its eight fields.
  return xrc.text_deck_properties_title;
}

using PreparedUuid = std::shared_ptr<std::optional<std::string>>;

// The handler holds its own copy of the shared pointer, so a UUID written here is seen by Save and
// by the final reading. Pressing the button again with success replaces the earlier UUID.
void bind_make_independent_copy(const Xrc& xrc, Language language, const PreparedUuid& prepared) {
  xrc.button_deck_properties_make_independent_copy->Bind(
      wxEVT_BUTTON, [xrc, language, prepared](wxCommandEvent&) {
        const QuestionRequest question = make_independent_copy_question(language);
        if (show_translated_message_box(xrc.dialog, language, question.title, question.text,
                                        yes_no_question_style(question)) != wxID_YES) {
          return;
        }
        auto uuid = generate_random_uuid();
        // On failure `prepared` and the visibility are left alone, so an identity prepared earlier
        // remains in force.
        if (!uuid) {
          xrc.label_deck_properties_editor_status->SetLabel(
              wx_text(independent_copy_failed_text(language, uuid_generation_error_text(uuid.error()))));
          return;
        }
        // An empty set of fields that just carries the result of prepare_independent_copy. Copying
        // the two values it sets, instead of refilling the editor, keeps what the user has typed
        // in the other controls.
        DeckPropertiesFields fields;
        const std::string status = prepare_independent_copy(language, fields, std::move(*uuid));
        *prepared = fields.new_deck_uuid;
        // The dereference relies on prepare_independent_copy having set the visibility.
        xrc.choice_deck_properties_visibility->SetSelection(static_cast<int>(*fields.visibility));
        xrc.label_deck_properties_editor_status->SetLabel(wx_text(status));
      });
}

// Asks about each voice the engine does not list; the first No puts the focus on that voice's box.
bool confirm_unoffered_voices(const Xrc& xrc, Language language, const DeckPropertiesFields& fields,
                              const VoiceList& listing) {
  // Answers are not remembered: after a No, the next Save asks again, including about a voice that
  // was already confirmed. An answer other than Yes counts as No.
  for (const UnofferedVoice& voice : unoffered_voices(fields, listing)) {
    const QuestionRequest question = unoffered_voice_question(language, voice);
    if (show_translated_message_box(xrc.dialog, language, question.title, question.text,
                                    yes_no_question_style(question)) != wxID_YES) {
      control_of(xrc, voice.voice_box)->SetFocus();
      return false;
    }
  }
  return true;
}

// `listing` is captured by reference, so it must outlive the modal loop;
// show_deck_properties_editor_dialog holds it until it returns.
void bind_editor(const Xrc& xrc, Language language, const VoiceList& listing, const PreparedUuid& prepared) {
  // The handler does not skip the event, so wxDialog's own button handling does not close the
  // window when a check fails.
  xrc.button_deck_properties_save->Bind(wxEVT_BUTTON, [xrc, language, &listing, prepared](wxCommandEvent&) {
    const DeckPropertiesFields fields = read_editor(xrc, *prepared);
    // The checks come before the questions, because unoffered_voices passes over a typed voice
    // that has no engine.
    if (const auto problem = check_deck_properties_fields(language, fields, listing)) {
      xrc.label_deck_properties_editor_status->SetLabel(wx_text(problem->status));
      control_of(xrc, problem->focus)->SetFocus();
      return;
    }
    if (confirm_unoffered_voices(xrc, language, fields, listing)) xrc.dialog->EndModal(wxID_OK);
  });
  xrc.button_deck_properties_cancel->Bind(wxEVT_BUTTON,
                                          [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  // The pointers are captured by value, so the prompt engine box refills the prompt voice box and
  // the response engine box the response one.
  for (auto [engine, voice] :
       {std::pair{xrc.text_deck_properties_prompt_voice_engine, xrc.text_deck_properties_prompt_voice},
        std::pair{xrc.text_deck_properties_response_voice_engine, xrc.text_deck_properties_response_voice}}) {
    // This event comes from a choice in the list, not from typing. After typing "sapi" the voice
    // box still shows the former list, and Save then resolves its text against the sapi voices.
    engine->Bind(wxEVT_COMBOBOX, [engine, voice, &listing](wxCommandEvent&) {
      // The arguments are evaluated before show_voice_box runs, so the voice box is read before it
      // is cleared.
      show_voice_box(voice, voice_box_after_engine_choice(read_voice_box(voice), listing,
                                                          utf8_text(engine->GetValue())));
    });
  }
  bind_make_independent_copy(xrc, language, prepared);
}

}  // namespace

std::optional<DeckPropertiesDraft> show_deck_properties_editor_dialog(
    wxWindow* parent, const DeckPropertiesInput& input, const Result<VoiceList, VoiceListError>& voices) {
  // Static, so that `listing` can refer to it for as long as the handlers need it. With the empty
  // list, the voice boxes show the deck's texts without items and Save asks no question about
  // voices.
  static const VoiceList kNoVoices;
  const VoiceList& listing = voices ? *voices : kNoVoices;
  const Xrc xrc = load_xrc_dialog_deck_properties_editor(parent);
  const ScopedDialog owner(xrc.dialog);
  const DeckPropertiesTexts texts = deck_properties_texts(input.language);
  label_editor(xrc, texts);
  fill_editor(xrc, deck_properties_fields(input, listing));
  // Comes after label_editor, which would overwrite the error with the usual status line.
  if (!voices) {
    xrc.label_deck_properties_editor_status->SetLabel(
        wx_text(voice_list_error_text(input.language, voices.error())));
  }
  // Starts without a UUID; the deck keeps its identity unless the user confirms an independent
  // copy.
  const auto prepared = std::make_shared<std::optional<std::string>>();
  bind_editor(xrc, input.language, listing, prepared);
  apply_dialog_button_roles(*xrc.dialog, deck_properties_button_roles);
  xrc.text_deck_properties_title->SetFocus();

  const int result = xrc.dialog->ShowModal();
  // Another result, such as wxID_CANCEL, gives no draft, and a prepared UUID is dropped with it.
  if (result != wxID_OK && result != xrc.button_deck_properties_save->GetId()) return std::nullopt;
  // EndModal hides the dialog without destroying its controls, and the draft is built before
  // `owner` goes out of scope, so they can still be read here.
  return deck_properties_draft(input, read_editor(xrc, *prepared), listing);
}

}  // namespace brelin
