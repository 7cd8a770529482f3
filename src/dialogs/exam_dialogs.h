// The exam and quiz windows: the two setup dialogs, the question dialogs (the exam's with its timer), the
// answer pages, the exam notices and the summary with Save Report.
//
// Each is modal on `parent`, built from its XRC resource for one call and destroyed before the call
// returns; a missing XRC resource or control ends the program. What they show and return follows
// dialogs/exam_setup.h and dialogs/exam_pages.h. GUI thread only, with no borrow of the application state
// held.
#pragma once

#include <functional>
#include <optional>

#include <wx/window.h>

#include "dialogs/exam_pages.h"
#include "dialogs/exam_setup.h"

namespace brelin {

// Sounds one of the exam's tones (progress, time-out, finished).
using TonePlayer = std::function<void(NotificationTone tone)>;

// The setup after Start with fields that make one; a refusal keeps the dialog open with the reason in its
// status label and the user's values kept. None after Cancel, Escape or the close box.
std::optional<ExamSetup> show_exam_setup_dialog(wxWindow* parent, const StudySetupInput& input);
std::optional<QuizSetup> show_quiz_setup_dialog(wxWindow* parent, const StudySetupInput& input);

// One exam question. For a timed exam the dialog shows the time left through the input's status writer at
// once and at every tick of its own timer (the input timer's tick_interval), sounds the progress tone, and
// ends with TimedOut after sounding the time-out tone. The timer never outlives the dialog.
ExamQuestionOutcome run_exam_question_dialog(wxWindow* parent, const ExamQuestionInput& input,
                                             const TonePlayer& play_tone);

// One quiz question; Submit without a choice keeps the dialog open with "Choose an answer before
// submitting.".
QuizQuestionOutcome run_quiz_question_dialog(wxWindow* parent, const QuizQuestionInput& input);

// An answer page: true when it ended through its right button (Yes, or Next when shown); false for the left
// button, Escape and the close box.
bool show_answer_page_dialog(wxWindow* parent, const AnswerPage& page);

// A notice with "&Next"; its tone, when it has one, sounds as it opens.
void show_exam_notice_dialog(wxWindow* parent, const ExamNotice& notice, const TonePlayer& play_tone);

// The summary text with Save Report (the input's callback, once per press; its line goes to the status
// label and the dialog stays open) and OK.
void show_exam_summary_dialog(wxWindow* parent, const ExamSummaryDialogInput& input);

}  // namespace brelin
