/*
 * Carries the Options window from loading to result. The controls are labelled and filled before
 * the buttons are bound, and they alone hold the edited values while the modal loop runs.
 * read_options copies them back into OptionsFields on each press of OK, for the check that may
 * keep the window open, and once more after the loop, for the returned result. Fields travel as
 * plain option indexes and text, so the conversion to and from widgets stays in fill_options and
 * read_options.
 */
#include "dialogs/options_dialog.h"

#include <array>

#include <wx/msgdlg.h>

#include "dialogs/options_dialog_xrc.h"
#include "dialogs/toolkit_boxes.h"
#include "dialogs/typed_spin_text.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/window_fit.h"

namespace brelin {

BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogOptionsXrc, dialog_options, BRELIN_DIALOG_OPTIONS_OBJECTS)

namespace {

// The choice controls in OptionsChoice order.
std::array<wxChoice*, kOptionsChoiceCount> choice_controls(const DialogOptionsXrc& xrc) {
  // fill_options casts an index of this array to OptionsChoice to fetch the labels, so position 0
  // must be the control of the choice with value 0, and so on. Every entry has the same type, so
  // two swapped entries would still compile and would show and store one option under the other.
  // An entry left out would leave a null pointer at the end.
  return {xrc.choice_options_language,
          xrc.choice_options_deck_backups,
          xrc.choice_options_review_db_backups,
          xrc.choice_options_automatic_full_deck_backups,
          xrc.choice_options_sound_notifications,
          xrc.choice_options_review_audio,
          xrc.choice_options_audio_generation_format,
          xrc.choice_options_exam_post_answer_audio,
          xrc.choice_options_quiz_audio,
          xrc.choice_options_calibration_recall_rule};
}

// Picks the control that gets the focus after a refused OK, so the user lands on the value to
// correct.
wxWindow* refused_field(const DialogOptionsXrc& xrc, OptionsTextField field) {
  switch (field) {
    case OptionsTextField::MinimumCards:
      return xrc.spin_options_minimum_cards;
    case OptionsTextField::SyncServerUrl:
      return xrc.text_options_sync_server_url;
    case OptionsTextField::DeviceName:
      return xrc.text_options_local_device_name;
  }
  // Reached only with a value outside the listed enumerators. The switch has no default, which
  // lets a compiler that checks enum switches report a missing case.
  return xrc.text_options_sync_server_url;
}

// The window name is replaced as well as the label, so a later wxWidgets search by the previous
// name would not find the box. Code here reaches it through the record's pointer.
void label_checkbox(wxCheckBox* box, const std::string& text) {
  box->SetLabel(wx_text(text));
  box->SetName(wx_text(text));
}

void label_options(const DialogOptionsXrc& xrc, Language language) {
  const OptionsTexts texts = options_texts(language);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_options_status->SetLabel(wx_text(texts.status));
  // The pairs point into the local texts, which outlives the loop below. The size is written out:
  // a pair too many does not compile, but a pair too few leaves null pointers that the loop would
  // follow.
  const std::array<std::pair<wxStaticText*, const std::string*>, 13> labels{{
      {xrc.label_options_language, &texts.language},
      {xrc.label_options_minimum_cards, &texts.minimum_cards},
      {xrc.label_options_deck_backups, &texts.deck_backups},
      {xrc.label_options_review_db_backups, &texts.review_db_backups},
      {xrc.label_options_automatic_full_deck_backups, &texts.automatic_full_deck_backups},
      {xrc.label_options_sound_notifications, &texts.sound_notifications},
      {xrc.label_options_review_audio, &texts.review_audio},
      {xrc.label_options_audio_generation_format, &texts.audio_generation_format},
      {xrc.label_options_exam_post_answer_audio, &texts.exam_post_answer_audio},
      {xrc.label_options_quiz_audio, &texts.quiz_audio},
      {xrc.label_options_calibration_recall_rule, &texts.calibration_recall_rule},
      {xrc.label_options_sync_server_url, &texts.sync_server_url},
      {xrc.label_options_local_device_name, &texts.local_device_name},
  }};
  for (const auto& [label, text] : labels) label->SetLabel(wx_text(*text));
  label_checkbox(xrc.checkbox_options_review_audio_cues, texts.review_audio_cues);
  label_checkbox(xrc.checkbox_options_minimize_to_tray, texts.minimize_to_tray);
  xrc.button_options_cancel->SetLabel(wx_text(texts.cancel));
  xrc.button_options_ok->SetLabel(wx_text(texts.ok));
  xrc.button_options_prune_backups->SetLabel(wx_text(texts.prune_backups));
}

void fill_options(const DialogOptionsXrc& xrc, Language language, const OptionsFields& fields) {
  const auto choices = choice_controls(xrc);
  for (std::size_t index = 0; index < kOptionsChoiceCount; ++index) {
    wxChoice* choice = choices[index];
    // Items already in the control would shift the indexes. After clearing, the item number equals
    // the option's position in options_choice_labels, which is what the fields store.
    choice->Clear();
    for (const std::string& label : options_choice_labels(language, static_cast<OptionsChoice>(index))) {
      choice->Append(wx_text(label));
    }
    // An empty field leaves the control without a selection, and read_options turns that back into
    // an empty field.
    if (fields.choices[index]) choice->SetSelection(static_cast<int>(*fields.choices[index]));
  }
  // The range comes before the value, because a spin control holds a value to the range it has at
  // that moment.
  xrc.spin_options_minimum_cards->SetRange(0, kMinimumCardsSpinMax);
  xrc.spin_options_minimum_cards->SetValue(minimum_cards_value(fields.minimum_cards).value_or(0));
  keep_refused_spin_text(*xrc.spin_options_minimum_cards, &minimum_cards_value);
  xrc.checkbox_options_review_audio_cues->SetValue(fields.review_audio_cues);
  xrc.checkbox_options_minimize_to_tray->SetValue(fields.minimize_to_tray);
  // ChangeValue, unlike SetValue, sends no text event, so filling the window does not look like
  // typing.
  xrc.text_options_sync_server_url->ChangeValue(wx_text(fields.sync_server_url));
  xrc.text_options_local_device_name->ChangeValue(wx_text(fields.device_name));
}

OptionsFields read_options(const DialogOptionsXrc& xrc) {
  OptionsFields fields;
  const auto choices = choice_controls(xrc);
  for (std::size_t index = 0; index < kOptionsChoiceCount; ++index) {
    const int selection = choices[index]->GetSelection();
    // wxNOT_FOUND is -1 and would become a huge index in the cast, so the field stays empty
    // instead.
    if (selection != wxNOT_FOUND) fields.choices[index] = static_cast<std::size_t>(selection);
  }
  // Takes the text as typed and not the control's number, so that check_options_fields can judge
  // input that is no valid number.
  fields.minimum_cards = utf8_text(xrc.spin_options_minimum_cards->GetTextValue());
  fields.review_audio_cues = xrc.checkbox_options_review_audio_cues->GetValue();
  fields.minimize_to_tray = xrc.checkbox_options_minimize_to_tray->GetValue();
  fields.sync_server_url = utf8_text(xrc.text_options_sync_server_url->GetValue());
  fields.device_name = utf8_text(xrc.text_options_local_device_name->GetValue());
  return fields;
}

void bind_options_buttons(const DialogOptionsXrc& xrc, const OptionsDialogInput& input) {
  const Language language = input.language;
  // The handlers copy the record, which is a set of pointers, and the language, so they do not
  // depend on this function's parameters. They do not call Skip, so wxDialog's own button handling
  // does not run after them and a refused OK leaves the window open.
  xrc.button_options_ok->Bind(wxEVT_BUTTON, [xrc, language](wxCommandEvent&) {
    const auto problem = check_options_fields(language, read_options(xrc));
    if (!problem) {
      xrc.dialog->EndModal(wxID_OK);
      return;
    }
    xrc.label_options_status->SetLabel(wx_text(problem->status));
    refused_field(xrc, problem->field)->SetFocus();
  });
  xrc.button_options_cancel->Bind(wxEVT_BUTTON,
                                  [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  xrc.button_options_prune_backups->Bind(
      wxEVT_BUTTON, [xrc, language, delete_old_backups = input.delete_old_backups](wxCommandEvent&) {
        const QuestionRequest question = delete_old_backups_question(language);
        const int answer = show_translated_message_box(xrc.dialog, language, question.title, question.text,
                                                       yes_no_question_style(question));
        // Runs at once on the GUI thread, whichever way the window ends later. An unset callback
        // is passed over and leaves the status line as it was.
        if (answer == wxID_YES && delete_old_backups) {
          xrc.label_options_status->SetLabel(wx_text(delete_old_backups()));
        }
        xrc.button_options_prune_backups->SetFocus();
      });
}

}  // namespace

std::optional<OptionsDialogResult> show_options_dialog(wxWindow* parent, const OptionsDialogInput& input) {
  const DialogOptionsXrc xrc = load_xrc_dialog_options(parent);
  const ScopedDialog owner(xrc.dialog);
  label_options(xrc, input.language);
  fill_options(xrc, input.language, options_fields(input));
  bind_options_buttons(xrc, input);
  apply_dialog_button_roles(*xrc.dialog, options_button_roles);
  scroll_rows_visibly(*xrc.scroll_options_rows, 10);
  // Follows the labelling and filling, since translated texts and choice items change the space
  // the controls need.
  fit_to_display(*xrc.dialog, *xrc.panel_options_root);
  xrc.choice_options_language->SetFocus();

  const int result = xrc.dialog->ShowModal();
  // The OK handler ends the loop with wxID_OK, but the button's own id may be a different number,
  // so either one counts as acceptance.
  if (result != wxID_OK && result != xrc.button_options_ok->GetId()) return std::nullopt;
  // The result is built before owner goes out of scope, while the controls still exist to be read.
  return options_result(input, read_options(xrc));
}

}  // namespace brelin
