// The answer pages (grading, inexact review, quiz review), the quiz question and the summary dialog.
#include "dialogs/exam_answer_dialogs_xrc.h"
#include "dialogs/exam_dialog_looks.h"
#include "dialogs/exam_dialogs.h"

namespace brelin {

// These define the loaders that the XRC header declares. Record, resource name and object list
// must be the same in both places.
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamGradeXrc, dialog_exam_grade, BRELIN_DIALOG_EXAM_GRADE_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamSummaryXrc, dialog_exam_summary, BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogQuizQuestionXrc, dialog_quiz_question,
                                BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS)

namespace {

// The reference stays valid because the role sets are constants with static storage. There is no
// default case, so a compiler can warn when a new kind is not handled; QuizReview leaves the
// switch to reach the final return.
const DialogButtonRoles& answer_page_roles(AnswerPage::Kind kind) {
  switch (kind) {
    case AnswerPage::Kind::Grade:
      return exam_grade_button_roles;
    case AnswerPage::Kind::InexactReview:
      return inexact_exam_review_button_roles;
    case AnswerPage::Kind::QuizReview:
      break;
  }
  return quiz_answer_review_button_roles;
}

// The grading page ends with Yes or No; the review pages with Next (OK) or Summary (Cancel).
int yes_id(AnswerPage::Kind kind) { return kind == AnswerPage::Kind::Grade ? wxID_YES : wxID_OK; }
int no_id(AnswerPage::Kind kind) { return kind == AnswerPage::Kind::Grade ? wxID_NO : wxID_CANCEL; }

// One window serves the grading page and both review pages; what differs between them comes from
// the page's texts and its two visibility flags.
void label_answer_page(const DialogExamGradeXrc& xrc, const AnswerPage& page) {
  xrc.dialog->SetTitle(wx_text(page.title));
  xrc.label_exam_grade_status->SetLabel(wx_text(page.status));
  xrc.label_exam_grade_prompt_heading->SetLabel(wx_text(page.prompt_heading));
  xrc.label_exam_grade_answer_heading->SetLabel(wx_text(page.answer_heading));
  xrc.label_exam_grade_expected_heading->SetLabel(wx_text(page.expected_heading));
  xrc.button_exam_grade_no->SetLabel(wx_text(page.no_label));
  xrc.button_exam_grade_yes->SetLabel(wx_text(page.yes_label));
  enlarge_exam_font(xrc.label_exam_grade_status, ReportFontRole::StatusLabel);
  for (wxTextCtrl* text :
       {xrc.text_exam_grade_prompt, xrc.text_exam_grade_answer, xrc.text_exam_grade_expected}) {
    enlarge_exam_font(text, ReportFontRole::Text);
  }
  enlarge_exam_button(xrc.button_exam_grade_no, 120);
  enlarge_exam_button(xrc.button_exam_grade_yes, 120);
  show_exam_text(*xrc.text_exam_grade_prompt, page.prompt);
  show_exam_text(*xrc.text_exam_grade_answer, page.answer);
  show_exam_text(*xrc.text_exam_grade_expected, page.expected);
  // The heading and its text are shown or hidden together, so no heading is left standing over
  // nothing.
  xrc.label_exam_grade_expected_heading->Show(page.expected_shown);
  xrc.text_exam_grade_expected->Show(page.expected_shown);
  xrc.button_exam_grade_yes->Show(page.yes_shown);
  // Hiding a wx control does not disable it, so a page without Yes sets both.
  xrc.button_exam_grade_yes->Enable(page.yes_shown);
  // Layout comes last: the new labels, larger fonts and hidden controls change the sizes it works
  // from.
  xrc.panel_exam_grade_root->Layout();
}

// Shows a playback failure in the page's status label.
void show_audio_failure(wxStaticText* label, const std::optional<std::string>& failure) {
  // Without a failure the label keeps the text it had.
  if (failure) label->SetLabel(wx_text(*failure));
}

// The handlers hold audio by reference, so the caller must keep it alive longer than the dialog.
// The page is copied into them instead.
void bind_answer_page(const DialogExamGradeXrc& xrc, const AnswerPage& page, PageAudio& audio) {
  // A review page ends through its buttons once; a second click while it closes does nothing.
  auto ended = std::make_shared<bool>(false);
  // The lambda is copied into several handlers. The shared pointer gives the copies one flag; a
  // bool captured by value would give each copy its own, and a button and a key could both end the
  // dialog.
  auto end = [xrc, ended](int id) {
    if (*ended) return;
    *ended = true;
    xrc.dialog->EndModal(id);
  };
  // Buttons and keys end the page with the same ids, and show_answer_page_dialog tests for them
  // through yes_id, so the three must change together.
  const int yes = yes_id(page.kind);
  const int no = no_id(page.kind);
  xrc.button_exam_grade_yes->Bind(wxEVT_BUTTON, [end, yes](wxCommandEvent&) { end(yes); });
  xrc.button_exam_grade_no->Bind(wxEVT_BUTTON, [end, no](wxCommandEvent&) { end(no); });
  for (wxTextCtrl* text :
       {xrc.text_exam_grade_prompt, xrc.text_exam_grade_answer, xrc.text_exam_grade_expected}) {
    press_default_button_on_enter(*text, *xrc.dialog);
  }
  // Key events go to the focused window and do not travel up to its parent, so each control that
  // can hold the focus gets the handler. A control added to the page needs adding here too.
  for (wxWindow* window : {static_cast<wxWindow*>(xrc.text_exam_grade_prompt),
                           static_cast<wxWindow*>(xrc.text_exam_grade_answer),
                           static_cast<wxWindow*>(xrc.text_exam_grade_expected),
                           static_cast<wxWindow*>(xrc.button_exam_grade_no),
                           static_cast<wxWindow*>(xrc.button_exam_grade_yes)}) {
    window->Bind(wxEVT_KEY_DOWN, [xrc, page, end, yes, no, &audio](wxKeyEvent& event) {
      switch (answer_page_key(page, key_press_of(event))) {
        case AnswerPageKey::PassOn:
          // Skip hands the key on to the control's normal handling, such as moving the caret. The
          // other cases consume the key by not calling it.
          event.Skip();
          return;
        case AnswerPageKey::ToggleAudio:
          return show_audio_failure(xrc.label_exam_grade_status, audio.toggle());
        case AnswerPageKey::EndYes:
          return end(yes);
        case AnswerPageKey::EndNo:
          return end(no);
      }
    });
  }
}

void label_quiz_question(const DialogQuizQuestionXrc& xrc, const QuizQuestionInput& input,
                         const QuizQuestionTexts& texts) {
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_quiz_question_status->SetLabel(wx_text(texts.status));
  xrc.label_quiz_prompt_heading->SetLabel(wx_text(texts.prompt_heading));
  xrc.label_quiz_choices_heading->SetLabel(wx_text(texts.choices_heading));
  xrc.button_quiz_end->SetLabel(wx_text(texts.end));
  xrc.button_quiz_submit->SetLabel(wx_text(texts.submit));
  show_exam_text(*xrc.text_quiz_prompt, input.question.prompt);
  xrc.list_quiz_choices->Clear();
  for (const std::string& choice : texts.choices) xrc.list_quiz_choices->Append(wx_text(choice));
  // No choice starts out selected, so Submit needs a deliberate pick.
  xrc.list_quiz_choices->SetSelection(wxNOT_FOUND);
  xrc.list_quiz_choices->SetName(wx_text(texts.choices_heading));
  xrc.panel_quiz_question_root->Layout();
}

// wxNOT_FOUND is -1, which would become a huge index if it were cast, so it turns into an empty
// optional first.
std::optional<std::size_t> selected_choice(const wxListBox& list) {
  const int selected = list.GetSelection();
  return selected == wxNOT_FOUND ? std::nullopt : std::optional(static_cast<std::size_t>(selected));
}

// Submit, or Enter in the list: ends the dialog when a choice is selected, else says to choose one first.
void submit_quiz_answer(const DialogQuizQuestionXrc& xrc, const std::string& choose_first) {
  // Ending with wxID_OK only when a choice is selected is what lets run_quiz_question_dialog read
  // OK as an answer.
  if (selected_choice(*xrc.list_quiz_choices)) {
    xrc.dialog->EndModal(wxID_OK);
    return;
  }
  // The dialog stays open, and the focus returns to the list so that the user can choose straight
  // away.
  xrc.label_quiz_question_status->SetLabel(wx_text(choose_first));
  xrc.list_quiz_choices->SetFocus();
}

// A selection made by the user plays that choice's audio when the choices play.
void choice_selected(const DialogQuizQuestionXrc& xrc, PageAudio& audio, std::size_t choice) {
  show_audio_failure(xrc.label_quiz_question_status, audio.select_choice(choice));
}

void bind_quiz_question(const DialogQuizQuestionXrc& xrc, const std::string& choose_first, PageAudio& audio) {
  xrc.list_quiz_choices->Bind(wxEVT_LISTBOX, [xrc, &audio](wxCommandEvent& event) {
    // The check keeps an event without a selection from turning -1 into a choice index.
    if (event.GetSelection() != wxNOT_FOUND)
      choice_selected(xrc, audio, static_cast<std::size_t>(event.GetSelection()));
  });
  xrc.list_quiz_choices->Bind(wxEVT_KILL_FOCUS, [&audio](wxFocusEvent& event) {
    audio.choices_left();
    // Focus events must be skipped so that the native control can finish its own focus handling.
    event.Skip();
  });
  xrc.button_quiz_submit->Bind(
      wxEVT_BUTTON, [xrc, choose_first](wxCommandEvent&) { submit_quiz_answer(xrc, choose_first); });
  xrc.button_quiz_end->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  // Enter is tested first, then the keys that stand for a choice. The rest are skipped, so the
  // arrow keys still move the selection natively.
  xrc.list_quiz_choices->Bind(wxEVT_KEY_DOWN, [xrc, choose_first, &audio](wxKeyEvent& event) {
    const KeyPress key = key_press_of(event);
    if (is_enter_key(key)) return submit_quiz_answer(xrc, choose_first);
    if (const auto choice = quiz_choice_of_key(key)) {
      // SetSelection sends no selection event.
      xrc.list_quiz_choices->SetSelection(static_cast<int>(*choice));
      return choice_selected(xrc, audio, *choice);
    }
    event.Skip();
  });
}

}  // namespace

bool show_answer_page_dialog(wxWindow* parent, const AnswerPage& page) {
  // Made before the dialog so that it outlives the handlers that reach it.
  PageAudio audio(page.language, page.audio);
  const DialogExamGradeXrc xrc = load_xrc_dialog_exam_grade(parent);
  // Locals are destroyed in reverse order, so the dialog goes before audio, whichever way the
  // function is left.
  const ScopedDialog owner(xrc.dialog);
  label_answer_page(xrc, page);
  bind_answer_page(xrc, page, audio);
  apply_dialog_button_roles(*xrc.dialog, answer_page_roles(page.kind));
  // Must follow the roles, which name Yes as the default even on a page that hides it; the later
  // call wins.
  if (!page.yes_shown) xrc.button_exam_grade_no->SetDefault();
  xrc.text_exam_grade_prompt->SetFocus();
  // Opened before ShowModal, which blocks until the page ends. A failure is thus already in the
  // status label when the page appears.
  show_audio_failure(xrc.label_exam_grade_status, audio.open());
  const int result = xrc.dialog->ShowModal();
  audio.stop();
  // On a review page Next ends with wxID_OK and gives true, while Summary ends with wxID_CANCEL
  // and gives false. A page without Yes gives false however it ended.
  return page.yes_shown && (result == yes_id(page.kind) || result == xrc.button_exam_grade_yes->GetId());
}

QuizQuestionOutcome run_quiz_question_dialog(wxWindow* parent, const QuizQuestionInput& input) {
  // Made before the dialog so that it outlives the handlers that reach it.
  PageAudio audio(input.language, input.audio);
  const DialogQuizQuestionXrc xrc = load_xrc_dialog_quiz_question(parent);
  const ScopedDialog owner(xrc.dialog);
  const QuizQuestionTexts texts = quiz_question_texts(input);
  label_quiz_question(xrc, input, texts);
  bind_quiz_question(xrc, texts.choose_first, audio);
  apply_dialog_button_roles(*xrc.dialog, quiz_question_button_roles);
  xrc.list_quiz_choices->SetFocus();
  show_audio_failure(xrc.label_quiz_question_status, audio.open());
  const int result = xrc.dialog->ShowModal();
  audio.stop();
  // Both ids count, whether the dialog ended through the handler's wxID_OK or with the button's
  // own id.
  const bool submitted = result == wxID_OK || result == xrc.button_quiz_submit->GetId();
  // Read while the dialog still exists. A selection alone is no answer: if the user picks a choice
  // and then presses End, selected has a value but submitted is false.
  const auto selected = selected_choice(*xrc.list_quiz_choices);
  // Submit ends the dialog only with a choice; every other end without one ends the quiz.
  return quiz_question_outcome(input.question, selected, submitted && selected.has_value())
      .value_or(QuizQuestionOutcome{});
}

// Shows a finished text with an optional save. Only OK and the usual ways of closing end the
// window; the modal result is not used, so the caller learns nothing about how it closed.
void show_exam_summary_dialog(wxWindow* parent, const ExamSummaryDialogInput& input) {
  const DialogExamSummaryXrc xrc = load_xrc_dialog_exam_summary(parent);
  const ScopedDialog owner(xrc.dialog);
  xrc.dialog->SetTitle(wx_text(input.title));
  xrc.label_exam_summary_status->SetLabel(wx_text(input.title));
  xrc.button_exam_summary_save_report->SetLabel(wx_text(input.save_report));
  xrc.button_exam_summary_ok->SetLabel(wx_text(input.ok));
  enlarge_exam_font(xrc.label_exam_summary_status, ReportFontRole::StatusLabel);
  enlarge_exam_font(xrc.text_exam_summary, ReportFontRole::Text);
  enlarge_exam_button(xrc.button_exam_summary_save_report, 120);
  enlarge_exam_button(xrc.button_exam_summary_ok, 120);
  show_exam_text(*xrc.text_exam_summary, input.text);
  // Saving leaves the dialog open. The callback is copied into the handler, runs on each press and
  // returns the text for the status label; when it is empty, only the default button and the focus
  // move.
  xrc.button_exam_summary_save_report->Bind(wxEVT_BUTTON, [xrc, save = input.save](wxCommandEvent&) {
    if (save) xrc.label_exam_summary_status->SetLabel(wx_text(save()));
    // Enter goes to the focused button: after a save it must close the summary, not save again.
    xrc.button_exam_summary_ok->SetDefault();
    xrc.button_exam_summary_ok->SetFocus();
  });
  xrc.button_exam_summary_ok->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  press_default_button_on_enter(*xrc.text_exam_summary, *xrc.dialog);
  apply_dialog_button_roles(*xrc.dialog, exam_summary_button_roles);
  // The focus starts in the text rather than on a button, so the summary can be scrolled from the
  // keyboard at once.
  xrc.text_exam_summary->SetFocus();
  xrc.panel_exam_summary_root->Layout();
  xrc.dialog->ShowModal();
}

}  // namespace brelin
