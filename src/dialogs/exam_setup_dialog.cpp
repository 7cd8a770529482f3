// The Start Exam and Start Quiz dialogs.
#include <functional>
#include <initializer_list>
#include <variant>

#include "dialogs/exam_dialog_looks.h"
#include "dialogs/exam_dialogs.h"
#include "dialogs/exam_setup_dialog_xrc.h"

namespace brelin {

// The record type, the resource name and the object list are the same three that
// BRELIN_DECLARE_XRC_DIALOG gets in the header, and the two places must agree.
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamSetupXrc, dialog_exam_setup, BRELIN_DIALOG_EXAM_SETUP_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogQuizSetupXrc, dialog_quiz_setup, BRELIN_DIALOG_QUIZ_SETUP_OBJECTS)

namespace {

// `selected` must be a valid position in `entries`. SetSelection sends no wxEVT_CHOICE, so filling
// a list never runs the handler that empties the value box.
void fill_choice(wxChoice& choice, const auto& entries, int selected) {
  choice.Clear();
  for (const std::string& entry : entries) choice.Append(wx_text(entry));
  choice.SetSelection(selected);
}

// wxNOT_FOUND is -1 and would become a huge position when cast to an unsigned type, so no
// selection counts as the first entry.
std::size_t selection_of(const wxChoice& choice) {
  const int selected = choice.GetSelection();
  return selected == wxNOT_FOUND ? 0 : static_cast<std::size_t>(selected);
}

// Start, or Enter in a value box: ends the dialog with the setup, or keeps it open with the refusal in
// the status label and the focus on the field to fix.
template <class Setup>
class SetupStart {
 public:
  using Read = std::function<std::variant<Setup, SetupRefusal>()>;
  // The controls are borrowed and must outlive this object. `read` is kept and called at each
  // press, so it has to fetch the current field values itself.
  SetupStart(wxDialog& dialog, wxStaticText& status, wxTextCtrl& size_value, wxTextCtrl* time_limit,
             Read read)
      : dialog_(dialog),
        status_(status),
        size_value_(size_value),
        time_limit_(time_limit),
        read_(std::move(read)) {}

  // Reads the fields afresh, so a correction made after a refusal counts at the next press. The
  // variant holds either a setup, which ends the dialog, or a refusal, which leaves it running.
  void press() {
    auto read = read_();
    if (auto* setup = std::get_if<Setup>(&read)) {
      // Stored before EndModal, because result() hands out this copy once ShowModal has returned.
      accepted_ = *setup;
      dialog_.EndModal(wxID_OK);
      return;
    }
    // A refusal about the time limit focuses that box only if there is one. The quiz passes null,
    // so its focus goes to the size box.
    const auto& refusal = std::get<SetupRefusal>(read);
    status_.SetLabel(wx_text(refusal.status));
    (refusal.field == SetupField::TimeLimit && time_limit_ != nullptr ? time_limit_ : &size_value_)
        ->SetFocus();
  }

  // The handlers keep `this`, so the object must stay at its address for as long as the dialog can
  // deliver events.
  void bind(wxButton& start, std::initializer_list<wxTextCtrl*> value_boxes) {
    start.Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press(); });
    for (wxTextCtrl* box : value_boxes) {
      box->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        // Enter is consumed here without Skip, so the toolkit does not act on the same key as
        // well. Every other key must be skipped on, or nothing could be typed into the box.
        if (is_enter_key(key_press_of(event))) return press();
        event.Skip();
      });
    }
  }

  // The setup when the dialog ended with OK or Start's id after an accepted press.
  std::optional<Setup> result(int modal_result, int start_id) const {
    // Any other way of closing, such as Cancel, gives no setup. With a matching id, `accepted_` is
    // still empty unless a press was accepted.
    if (modal_result != wxID_OK && modal_result != start_id) return std::nullopt;
    return accepted_;
  }

 private:
  wxDialog& dialog_;
  wxStaticText& status_;
  wxTextCtrl& size_value_;
  // Null when the dialog has no time limit box.
  wxTextCtrl* time_limit_;
  Read read_;
  // Empty until a press passes the checks; a refusal leaves it untouched.
  std::optional<Setup> accepted_;
};

// The controls both setup dialogs have.
struct SetupControls {
  // Both functions below fill this struct by position. Several members share a type, so a changed
  // order would still compile but put texts on the wrong controls.
  wxDialog* dialog;
  wxStaticText* status;
  wxStaticText* size_mode_label;
  wxChoice* size_mode;
  wxStaticText* direction_label;
  wxChoice* direction;
  wxStaticText* size_value_label;
  wxTextCtrl* size_value;
  wxButton* cancel;
  wxButton* start;
};

SetupControls exam_setup_controls(const DialogExamSetupXrc& xrc) {
  return {xrc.dialog,
          xrc.label_exam_setup_status,
          xrc.label_exam_size_mode,
          xrc.choice_exam_size_mode,
          xrc.label_exam_study_direction,
          xrc.choice_exam_study_direction,
          xrc.label_exam_size_value,
          xrc.text_exam_size_value,
          xrc.button_exam_setup_cancel,
          xrc.button_exam_setup_start};
}

SetupControls quiz_setup_controls(const DialogQuizSetupXrc& xrc) {
  // Follows the member order of SetupControls, not that of the XRC list, where the quiz direction
  // comes before the size mode.
  return {xrc.dialog,
          xrc.label_quiz_setup_status,
          xrc.label_quiz_size_mode,
          xrc.choice_quiz_size_mode,
          xrc.label_quiz_study_direction,
          xrc.choice_quiz_study_direction,
          xrc.label_quiz_size_value,
          xrc.text_quiz_size_value,
          xrc.button_quiz_setup_cancel,
          xrc.button_quiz_setup_start};
}

void label_shared_setup(const SetupControls& controls, const StudySetupTexts& texts) {
  controls.dialog->SetTitle(wx_text(texts.title));
  controls.status->SetLabel(wx_text(texts.status));
  controls.size_mode_label->SetLabel(wx_text(texts.size_mode));
  controls.direction_label->SetLabel(wx_text(texts.direction));
  controls.size_value_label->SetLabel(wx_text(texts.size_value));
  controls.cancel->SetLabel(wx_text(texts.cancel));
  controls.start->SetLabel(wx_text(texts.start));
  // The positions 0 and 2 are the defaults of the fields structs: "Number of questions" and "Both
  // directions".
  fill_choice(*controls.size_mode, texts.size_modes, 0);
  fill_choice(*controls.direction, texts.directions, 2);
  // Hiding the row does not change its selection. A deck without reverse items is therefore read
  // with direction 2, Both.
  controls.direction_label->Show(texts.show_direction);
  controls.direction->Show(texts.show_direction);
  // ChangeValue sets the text without sending a text event, unlike SetValue.
  controls.size_value->ChangeValue(wx_text(texts.initial_size_value));
}

// A new size mode empties the value box; Cancel ends the dialog.
void bind_shared_setup(const SetupControls& controls) {
  // The pointer is copied into the handler because `controls` may be a temporary that is gone when
  // this function returns.
  controls.size_mode->Bind(wxEVT_CHOICE, [size_value = controls.size_value](wxCommandEvent&) {
    // The same number means something else in the other mode: 20 questions would silently turn
    // into 20 percent.
    size_value->ChangeValue(wxString());
  });
  controls.cancel->Bind(wxEVT_BUTTON,
                        [dialog = controls.dialog](wxCommandEvent&) { dialog->EndModal(wxID_CANCEL); });
}

void label_exam_setup(const DialogExamSetupXrc& xrc, const StudySetupTexts& texts) {
  label_shared_setup(exam_setup_controls(xrc), texts);
  xrc.checkbox_exam_exact->SetLabel(wx_text(texts.exact));
  xrc.checkbox_exam_timed->SetLabel(wx_text(texts.timed));
  xrc.label_exam_time_limit->SetLabel(wx_text(texts.time_limit));
  // The starting state matches the defaults of ExamSetupFields: neither box ticked and no time
  // limit. The limit box is disabled because it counts only for a timed exam.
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
  // The size hint is longer than the dialog is wide.
  xrc.label_exam_setup_status->Wrap(xrc.dialog->GetClientSize().x - 24);
  // Comes last, since the new texts, the larger fonts, the wrapped hint and a hidden direction row
  // all change the sizes the layout works with.
  xrc.panel_exam_setup_root->Layout();
}

void bind_exam_setup(const DialogExamSetupXrc& xrc) {
  bind_shared_setup(exam_setup_controls(xrc));
  // The record is captured by copy, so the handler does not depend on the caller's variable.
  xrc.checkbox_exam_timed->Bind(wxEVT_CHECKBOX, [xrc](wxCommandEvent& event) {
    xrc.text_exam_time_limit->Enable(event.IsChecked());
    // Unticking also drops the typed limit, so ticking the box again starts with an empty one.
    if (!event.IsChecked()) xrc.text_exam_time_limit->ChangeValue(wxString());
  });
}

ExamSetupFields exam_setup_fields(const DialogExamSetupXrc& xrc) {
  // The order is that of ExamSetupFields. The two flags, exact then timed, could be swapped
  // without a compile error. The time limit is passed even when the exam is not timed.
  return {selection_of(*xrc.choice_exam_size_mode),
          selection_of(*xrc.choice_exam_study_direction),
          utf8_text(xrc.text_exam_size_value->GetValue()),
          xrc.checkbox_exam_exact->GetValue(),
          xrc.checkbox_exam_timed->GetValue(),
          utf8_text(xrc.text_exam_time_limit->GetValue())};
}

void label_quiz_setup(const DialogQuizSetupXrc& xrc, const StudySetupTexts& texts) {
  label_shared_setup(quiz_setup_controls(xrc), texts);
  xrc.panel_quiz_setup_root->Layout();
}

}  // namespace

// Texts and handlers are in place before ShowModal, which blocks until the dialog ends. The
// reading lambda can therefore capture `input` and `xrc` by reference.
std::optional<ExamSetup> show_exam_setup_dialog(wxWindow* parent, const StudySetupInput& input) {
  const DialogExamSetupXrc xrc = load_xrc_dialog_exam_setup(parent);
  const ScopedDialog owner(xrc.dialog);
  label_exam_setup(xrc, exam_setup_texts(input));
  bind_exam_setup(xrc);
  SetupStart<ExamSetup> start(*xrc.dialog, *xrc.label_exam_setup_status, *xrc.text_exam_size_value,
                              xrc.text_exam_time_limit,
                              [&] { return read_exam_setup(input, exam_setup_fields(xrc)); });
  // Enter starts the exam from either value box.
  start.bind(*xrc.button_exam_setup_start, {xrc.text_exam_size_value, xrc.text_exam_time_limit});
  apply_dialog_button_roles(*xrc.dialog, exam_setup_button_roles);
  xrc.text_exam_size_value->SetFocus();
  // ShowModal is an argument, so it has finished before result() looks for the accepted setup.
  return start.result(xrc.dialog->ShowModal(), xrc.button_exam_setup_start->GetId());
}

std::optional<QuizSetup> show_quiz_setup_dialog(wxWindow* parent, const StudySetupInput& input) {
  const DialogQuizSetupXrc xrc = load_xrc_dialog_quiz_setup(parent);
  const ScopedDialog owner(xrc.dialog);
  label_quiz_setup(xrc, quiz_setup_texts(input));
  bind_shared_setup(quiz_setup_controls(xrc));
  // Null stands for the time limit box, which a quiz does not have.
  SetupStart<QuizSetup> start(
      *xrc.dialog, *xrc.label_quiz_setup_status, *xrc.text_quiz_size_value, nullptr, [&] {
        // Built inside the lambda, so each press sees the fields as they are at that moment.
        return read_quiz_setup(input, QuizSetupFields{selection_of(*xrc.choice_quiz_size_mode),
                                                      selection_of(*xrc.choice_quiz_study_direction),
                                                      utf8_text(xrc.text_quiz_size_value->GetValue())});
      });
  start.bind(*xrc.button_quiz_setup_start, {xrc.text_quiz_size_value});
  apply_dialog_button_roles(*xrc.dialog, quiz_setup_button_roles);
  xrc.text_quiz_size_value->SetFocus();
  return start.result(xrc.dialog->ShowModal(), xrc.button_quiz_setup_start->GetId());
}

}  // namespace brelin
