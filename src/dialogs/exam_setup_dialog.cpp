// The Start Exam and Start Quiz dialogs.
#include <variant>

#include "dialogs/exam_dialog_looks.h"
#include "dialogs/exam_dialogs.h"
#include "ui/xrc_dialogs.h"

namespace brelin {
namespace {

void fill_choice(wxChoice& choice, const auto& entries, int selected) {
  choice.Clear();
  for (const std::string& entry : entries) choice.Append(wx_text(entry));
  choice.SetSelection(selected);
}

std::size_t selection_of(const wxChoice& choice) {
  const int selected = choice.GetSelection();
  return selected == wxNOT_FOUND ? 0 : static_cast<std::size_t>(selected);
}

// Enter in a value box acts as Start and goes no further.
void start_on_enter(wxTextCtrl& text, wxDialog& dialog) {
  text.Bind(wxEVT_KEY_DOWN, [&dialog](wxKeyEvent& event) {
    if (is_enter_key(key_press_of(event))) {
      dialog.EndModal(wxID_OK);
      return;
    }
    event.Skip();
  });
}

// Shows the dialog until Start gives a setup or the dialog is left another way. `read` gives the setup or
// shows its refusal.
template <class Read>
auto run_setup(wxDialog& dialog, int start_id, Read read) -> decltype(read()) {
  for (;;) {
    const int result = dialog.ShowModal();
    if (result != wxID_OK && result != start_id) return std::nullopt;
    if (auto setup = read()) return setup;
  }
}

// The setup, or none after putting the refusal into the status label and the focus on its field.
template <class Setup>
std::optional<Setup> accept_or_refuse(std::variant<Setup, SetupRefusal> read, wxStaticText& status,
                                      wxTextCtrl& size_value, wxTextCtrl* time_limit) {
  if (auto* setup = std::get_if<Setup>(&read)) return *setup;
  const auto& refusal = std::get<SetupRefusal>(read);
  status.SetLabel(wx_text(refusal.status));
  (refusal.field == SetupField::TimeLimit && time_limit != nullptr ? time_limit : &size_value)->SetFocus();
  return std::nullopt;
}

void label_exam_setup(const DialogExamSetupXrc& xrc, const StudySetupTexts& texts) {
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_exam_setup_status->SetLabel(wx_text(texts.status));
  xrc.label_exam_size_mode->SetLabel(wx_text(texts.size_mode));
  xrc.label_exam_study_direction->SetLabel(wx_text(texts.direction));
  xrc.label_exam_size_value->SetLabel(wx_text(texts.size_value));
  xrc.checkbox_exam_exact->SetLabel(wx_text(texts.exact));
  xrc.checkbox_exam_timed->SetLabel(wx_text(texts.timed));
  xrc.label_exam_time_limit->SetLabel(wx_text(texts.time_limit));
  xrc.button_exam_setup_cancel->SetLabel(wx_text(texts.cancel));
  xrc.button_exam_setup_start->SetLabel(wx_text(texts.start));
  fill_choice(*xrc.choice_exam_size_mode, texts.size_modes, 0);
  fill_choice(*xrc.choice_exam_study_direction, texts.directions, 2);
  xrc.label_exam_study_direction->Show(texts.show_direction);
  xrc.choice_exam_study_direction->Show(texts.show_direction);
  xrc.text_exam_size_value->ChangeValue(wx_text(texts.initial_size_value));
  xrc.checkbox_exam_exact->SetValue(false);
  xrc.checkbox_exam_timed->SetValue(false);
  xrc.text_exam_time_limit->ChangeValue(wxString());
  xrc.text_exam_time_limit->Enable(false);
  for (wxWindow* window :
       {static_cast<wxWindow*>(xrc.label_exam_setup_status),
        static_cast<wxWindow*>(xrc.choice_exam_size_mode),
        static_cast<wxWindow*>(xrc.choice_exam_study_direction),
        static_cast<wxWindow*>(xrc.checkbox_exam_exact), static_cast<wxWindow*>(xrc.checkbox_exam_timed),
        static_cast<wxWindow*>(xrc.text_exam_size_value), static_cast<wxWindow*>(xrc.text_exam_time_limit)}) {
    enlarge_exam_font(window, ReportFontRole::StatusLabel);
  }
  enlarge_exam_button(xrc.button_exam_setup_cancel, 140);
  enlarge_exam_button(xrc.button_exam_setup_start, 140);
  xrc.panel_exam_setup_root->Layout();
}

void bind_exam_setup(const DialogExamSetupXrc& xrc) {
  xrc.choice_exam_size_mode->Bind(
      wxEVT_CHOICE, [xrc](wxCommandEvent&) { xrc.text_exam_size_value->ChangeValue(wxString()); });
  xrc.checkbox_exam_timed->Bind(wxEVT_CHECKBOX, [xrc](wxCommandEvent& event) {
    xrc.text_exam_time_limit->Enable(event.IsChecked());
    if (!event.IsChecked()) xrc.text_exam_time_limit->ChangeValue(wxString());
  });
  xrc.button_exam_setup_start->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  xrc.button_exam_setup_cancel->Bind(wxEVT_BUTTON,
                                     [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  start_on_enter(*xrc.text_exam_size_value, *xrc.dialog);
  start_on_enter(*xrc.text_exam_time_limit, *xrc.dialog);
}

ExamSetupFields exam_setup_fields(const DialogExamSetupXrc& xrc) {
  return {selection_of(*xrc.choice_exam_size_mode),
          selection_of(*xrc.choice_exam_study_direction),
          utf8_text(xrc.text_exam_size_value->GetValue()),
          xrc.checkbox_exam_exact->GetValue(),
          xrc.checkbox_exam_timed->GetValue(),
          utf8_text(xrc.text_exam_time_limit->GetValue())};
}

void label_quiz_setup(const DialogQuizSetupXrc& xrc, const StudySetupTexts& texts) {
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_quiz_setup_status->SetLabel(wx_text(texts.status));
  xrc.label_quiz_study_direction->SetLabel(wx_text(texts.direction));
  xrc.label_quiz_size_mode->SetLabel(wx_text(texts.size_mode));
  xrc.label_quiz_size_value->SetLabel(wx_text(texts.size_value));
  xrc.button_quiz_setup_cancel->SetLabel(wx_text(texts.cancel));
  xrc.button_quiz_setup_start->SetLabel(wx_text(texts.start));
  fill_choice(*xrc.choice_quiz_size_mode, texts.size_modes, 0);
  fill_choice(*xrc.choice_quiz_study_direction, texts.directions, 2);
  xrc.label_quiz_study_direction->Show(texts.show_direction);
  xrc.choice_quiz_study_direction->Show(texts.show_direction);
  xrc.text_quiz_size_value->ChangeValue(wx_text(texts.initial_size_value));
  xrc.panel_quiz_setup_root->Layout();
}

void bind_quiz_setup(const DialogQuizSetupXrc& xrc) {
  xrc.choice_quiz_size_mode->Bind(
      wxEVT_CHOICE, [xrc](wxCommandEvent&) { xrc.text_quiz_size_value->ChangeValue(wxString()); });
  xrc.button_quiz_setup_start->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  xrc.button_quiz_setup_cancel->Bind(wxEVT_BUTTON,
                                     [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  start_on_enter(*xrc.text_quiz_size_value, *xrc.dialog);
}

}  // namespace

std::optional<ExamSetup> show_exam_setup_dialog(wxWindow* parent, const StudySetupInput& input) {
  const DialogExamSetupXrc xrc = load_xrc_dialog_exam_setup(parent);
  const ScopedDialog owner(xrc.dialog);
  label_exam_setup(xrc, exam_setup_texts(input));
  bind_exam_setup(xrc);
  apply_dialog_button_roles(*xrc.dialog, exam_setup_button_roles);
  xrc.text_exam_size_value->SetFocus();
  return run_setup(*xrc.dialog, xrc.button_exam_setup_start->GetId(), [&] {
    return accept_or_refuse(read_exam_setup(input, exam_setup_fields(xrc)), *xrc.label_exam_setup_status,
                            *xrc.text_exam_size_value, xrc.text_exam_time_limit);
  });
}

std::optional<QuizSetup> show_quiz_setup_dialog(wxWindow* parent, const StudySetupInput& input) {
  const DialogQuizSetupXrc xrc = load_xrc_dialog_quiz_setup(parent);
  const ScopedDialog owner(xrc.dialog);
  label_quiz_setup(xrc, quiz_setup_texts(input));
  bind_quiz_setup(xrc);
  apply_dialog_button_roles(*xrc.dialog, quiz_setup_button_roles);
  xrc.text_quiz_size_value->SetFocus();
  return run_setup(*xrc.dialog, xrc.button_quiz_setup_start->GetId(), [&] {
    const QuizSetupFields fields{selection_of(*xrc.choice_quiz_size_mode),
                                 selection_of(*xrc.choice_quiz_study_direction),
                                 utf8_text(xrc.text_quiz_size_value->GetValue())};
    return accept_or_refuse(read_quiz_setup(input, fields), *xrc.label_quiz_setup_status,
                            *xrc.text_quiz_size_value, nullptr);
  });
}

}  // namespace brelin
