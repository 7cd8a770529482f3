// The exam question dialog with its timer, and the exam notices.
#include <wx/timer.h>

#include "app/review_keys.h"
#include "dialogs/exam_dialog_looks.h"
#include "dialogs/exam_dialogs.h"
#include "dialogs/exam_question_dialog_xrc.h"

namespace brelin {

// The object lists that declare the records in the header are used again here, so a control added
// to a list reaches both the record and its loader.
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamQuestionXrc, dialog_exam_question,
                                BRELIN_DIALOG_EXAM_QUESTION_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamTimeoutXrc, dialog_exam_timeout, BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS)

namespace {

bool is_ctrl_p(const KeyPress& key) {
  const auto character = key.unicode > 0 ? std::optional<std::uint32_t>(key.unicode) : std::nullopt;
  const auto code = key.key_code > 0 ? std::optional<std::uint32_t>(key.key_code) : std::nullopt;
  return is_ctrl_letter(character, code, key.ctrl, 'p');
}

// Fonts are raised before the prompt text is set, and Layout comes last because labels, font sizes
// and the hidden audio button all change how much room the rows need.
void label_exam_question(const DialogExamQuestionXrc& xrc, const ExamQuestionInput& input) {
  const ExamQuestionTexts texts = exam_question_texts(input);
  const bool has_audio = !input.audio.toggled.empty();
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_exam_question_status->SetLabel(wx_text(texts.status));
  xrc.label_exam_prompt_heading->SetLabel(wx_text(texts.prompt_heading));
  xrc.button_exam_end->SetLabel(wx_text(texts.end));
  xrc.button_exam_submit->SetLabel(wx_text(texts.submit));
  xrc.button_exam_question_audio->SetLabel(wx_text(texts.audio));
  xrc.button_exam_question_audio->Show(has_audio);
  xrc.button_exam_question_audio->Enable(has_audio);
  enlarge_exam_font(xrc.label_exam_question_status, ReportFontRole::StatusLabel);
  enlarge_exam_font(xrc.text_exam_prompt, ReportFontRole::Text);
  enlarge_exam_font(xrc.text_exam_answer, ReportFontRole::Text);
  enlarge_exam_button(xrc.button_exam_question_audio, 140);
  enlarge_exam_button(xrc.button_exam_end, 140);
  enlarge_exam_button(xrc.button_exam_submit, 140);
  show_exam_text(*xrc.text_exam_prompt, input.question.prompt);
  xrc.text_exam_answer->ChangeValue(wxString());
  // The answer box gets the focus when the dialog opens, so its window name carries the question
  // number and prompt.
  xrc.text_exam_answer->SetName(wx_text(texts.status));
  xrc.panel_exam_question_root->Layout();
}

// Plays or stops the prompt's audio; a file that cannot be played replaces the status line.
void toggle_question_audio(const DialogExamQuestionXrc& xrc, PageAudio& audio) {
  if (const auto failure = audio.toggle()) xrc.label_exam_question_status->SetLabel(wx_text(*failure));
}

// Handlers copy the record of control pointers but hold `audio` by reference, so the PageAudio
// must outlive the dialog.
void bind_exam_question(const DialogExamQuestionXrc& xrc, PageAudio& audio) {
  xrc.button_exam_submit->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  xrc.button_exam_end->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_CANCEL); });
  // Ctrl+P and Enter are consumed here by returning without Skip; every other key must be skipped
  // on, or nothing could be typed. Ctrl+P is consumed even when the question has no audio.
  xrc.text_exam_answer->Bind(wxEVT_KEY_DOWN, [xrc, &audio](wxKeyEvent& event) {
    const KeyPress key = key_press_of(event);
    if (is_ctrl_p(key)) return toggle_question_audio(xrc, audio);
    if (is_enter_key(key)) {
      xrc.dialog->EndModal(wxID_OK);
      return;
    }
    event.Skip();
  });
  if (audio.plan().toggled.empty()) return;
  xrc.button_exam_question_audio->Bind(wxEVT_BUTTON,
                                       [xrc, &audio](wxCommandEvent&) { toggle_question_audio(xrc, audio); });
  // Key-down events go to the focused control and do not climb to the dialog, so each of these
  // needs its own handler for Ctrl+P to work wherever the focus is.
  for (wxWindow* window :
       {static_cast<wxWindow*>(xrc.text_exam_prompt), static_cast<wxWindow*>(xrc.button_exam_question_audio),
        static_cast<wxWindow*>(xrc.button_exam_end), static_cast<wxWindow*>(xrc.button_exam_submit)}) {
    window->Bind(wxEVT_KEY_DOWN, [xrc, &audio](wxKeyEvent& event) {
      if (is_ctrl_p(key_press_of(event))) return toggle_question_audio(xrc, audio);
      event.Skip();
    });
  }
}

// The dialog's look at the exam clock, once when it opens and then at every tick.
class ExamQuestionTimer {
 public:
  // Keeps references to all three arguments, so they must outlive this object. Constructing it
  // starts nothing, which lets an untimed question have one too.
  ExamQuestionTimer(const ExamQuestionInput& input, wxDialog& dialog, const TonePlayer& play_tone)
      : input_(input), dialog_(dialog), play_tone_(play_tone) {}
  ExamQuestionTimer(const ExamQuestionTimer&) = delete;
  ExamQuestionTimer& operator=(const ExamQuestionTimer&) = delete;
  ~ExamQuestionTimer() { timer_.Stop(); }

  // Needs a non-null input timer. The opening step only updates the time shown; tones and the
  // time-out wait for the first tick.
  void start() {
    show_remaining(open_exam_question_timer(*input_.timer));
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
    dialog_open_ = true;
    // wxTimer counts in milliseconds and repeats until stopped, so the interval's count is used as
    // milliseconds.
    timer_.Start(static_cast<int>(input_.timer->tick_interval.count()));
  }
  // The flag is cleared as well as the timer stopped, so a tick that still arrives cannot call
  // EndModal on a dialog that has already ended.
  void stop() {
    dialog_open_ = false;
    timer_.Stop();
  }

 private:
  void tick() {
    // time_out_fired_ belongs to this dialog and is handed in at each tick, while the clock behind
    // input_.timer is shared across the exam's questions.
    const ExamTimerStep step = exam_timer_tick(*input_.timer, time_out_fired_);
    show_remaining(step);
    if (step.progress_tone) play(NotificationTone::ExamProgress);
    if (step.time_out && dialog_open_) {
      // Cleared before the tone and EndModal, so a further tick can neither sound the time-out
      // again nor end the dialog twice.
      dialog_open_ = false;
      play(NotificationTone::ExamTimeout);
      // wxID_YES belongs to no button here; it is the code question_end_of reads as the time-out.
      dialog_.EndModal(wxID_YES);
    }
  }
  void show_remaining(const ExamTimerStep& step) const {
    // The writer may be unset, and calling an empty std::function throws.
    if (input_.show_status)
      input_.show_status(exam_time_remaining_text(input_.language, step.remaining_seconds));
  }
  void play(NotificationTone tone) const {
    if (play_tone_) play_tone_(tone);
  }

  const ExamQuestionInput& input_;
  wxDialog& dialog_;
  const TonePlayer& play_tone_;
  wxTimer timer_;
  bool dialog_open_ = false;
  bool time_out_fired_ = false;
};

// Accepts the submit button's own id as well as wxID_OK. wxID_CANCEL from End Exam, like any other
// unlisted result, becomes Ended.
QuestionEnd question_end_of(int result, int submit_id) {
  if (result == wxID_OK || result == submit_id) return QuestionEnd::Submitted;
  if (result == wxID_YES) return QuestionEnd::TimedOut;
  return QuestionEnd::Ended;
}

}  // namespace

ExamQuestionOutcome run_exam_question_dialog(wxWindow* parent, const ExamQuestionInput& input,
                                             const TonePlayer& play_tone) {
  // Made before the dialog so that it outlives the handlers that reach it.
  PageAudio audio(input.language, input.audio);
  const DialogExamQuestionXrc xrc = load_xrc_dialog_exam_question(parent);
  // Locals are destroyed in reverse order: the timer first, then the dialog through this owner,
  // and the audio last.
  const ScopedDialog owner(xrc.dialog);
  label_exam_question(xrc, input);
  bind_exam_question(xrc, audio);
  apply_dialog_button_roles(*xrc.dialog, exam_question_button_roles);
  xrc.text_exam_answer->SetFocus();
  // Comes after label_exam_question, so a failure to play replaces the question heading in the
  // status line and is not overwritten by it.
  if (const auto failure = audio.open()) xrc.label_exam_question_status->SetLabel(wx_text(*failure));

  ExamQuestionTimer timer(input, *xrc.dialog, play_tone);
  if (input.timer) timer.start();
  const int result = xrc.dialog->ShowModal();
  // Both the timer and the audio are stopped as soon as the modal loop ends, before the outcome is
  // worked out.
  timer.stop();
  audio.stop();
  // The answer box is read while the dialog still exists; `owner` lets go of it only after the
  // return value is built.
  return exam_question_outcome(input.question, utf8_text(xrc.text_exam_answer->GetValue()),
                               question_end_of(result, xrc.button_exam_submit->GetId()));
}

void show_exam_notice_dialog(wxWindow* parent, const ExamNotice& notice, const TonePlayer& play_tone) {
  const DialogExamTimeoutXrc xrc = load_xrc_dialog_exam_timeout(parent);
  const ScopedDialog owner(xrc.dialog);
  xrc.dialog->SetTitle(wx_text(notice.title));
  xrc.button_exam_timeout_next->SetLabel(wx_text(notice.next_label));
  enlarge_exam_font(xrc.text_exam_timeout_message, ReportFontRole::Text);
  enlarge_exam_button(xrc.button_exam_timeout_next, 120);
  show_exam_text(*xrc.text_exam_timeout_message, notice.message);
  // The notice follows a typed answer: a held Enter or Space must not close it unseen; a new Enter goes on.
  xrc.text_exam_timeout_message->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
    const KeyPress key = key_press_of(event);
    if (key.unicode == ' ' || key.key_code == ' ') return;
    event.Skip();
  });
  press_default_button_on_enter(*xrc.text_exam_timeout_message, *xrc.dialog);
  xrc.button_exam_timeout_next->Bind(wxEVT_BUTTON, [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
  apply_dialog_button_roles(*xrc.dialog, exam_notice_button_roles);
  xrc.text_exam_timeout_message->SetFocus();
  xrc.panel_exam_timeout_root->Layout();
  // Sounded before ShowModal, which does not return until the notice is closed.
  if (notice.tone && play_tone) play_tone(*notice.tone);
  xrc.dialog->ShowModal();
}

}  // namespace brelin
