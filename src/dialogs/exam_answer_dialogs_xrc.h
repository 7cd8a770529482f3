// The XRC resources of the exam grade, exam summary and quiz question windows (dialog_exam_grade,
// dialog_exam_summary, dialog_quiz_question): the named objects in document order as X(class, name), the
// record and loader they make (ui/xrc_dialogs.h) and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

// The review pages use these objects too, so the names tell only half the story:
// button_exam_grade_yes carries Next there and button_exam_grade_no carries Summary. The page
// supplies the labels at run time.
#define BRELIN_DIALOG_EXAM_GRADE_OBJECTS(X)          \
  X(wxPanel, panel_exam_grade_root)                  \
  X(wxStaticText, label_exam_grade_status)           \
  X(wxStaticText, label_exam_grade_prompt_heading)   \
  X(wxTextCtrl, text_exam_grade_prompt)              \
  X(wxStaticText, label_exam_grade_answer_heading)   \
  X(wxTextCtrl, text_exam_grade_answer)              \
  X(wxStaticText, label_exam_grade_expected_heading) \
  X(wxTextCtrl, text_exam_grade_expected)            \
  X(wxButton, button_exam_grade_no)                  \
  X(wxButton, button_exam_grade_yes)

// Each declaration needs its matching loader definition, which exam_answer_dialogs.cpp makes from
// the same object list.
BRELIN_DECLARE_XRC_DIALOG(DialogExamGradeXrc, dialog_exam_grade, BRELIN_DIALOG_EXAM_GRADE_OBJECTS)

#define BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS(X)  \
  X(wxPanel, panel_exam_summary_root)          \
  X(wxStaticText, label_exam_summary_status)   \
  X(wxTextCtrl, text_exam_summary)             \
  X(wxButton, button_exam_summary_save_report) \
  X(wxButton, button_exam_summary_ok)

BRELIN_DECLARE_XRC_DIALOG(DialogExamSummaryXrc, dialog_exam_summary, BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS)

#define BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS(X) \
  X(wxPanel, panel_quiz_question_root)         \
  X(wxStaticText, label_quiz_question_status)  \
  X(wxStaticText, label_quiz_prompt_heading)   \
  X(wxTextCtrl, text_quiz_prompt)              \
  X(wxStaticText, label_quiz_choices_heading)  \
  X(wxListBox, list_quiz_choices)              \
  X(wxButton, button_quiz_end)                 \
  X(wxButton, button_quiz_submit)

BRELIN_DECLARE_XRC_DIALOG(DialogQuizQuestionXrc, dialog_quiz_question, BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS)

inline constexpr DialogButtonRoles exam_grade_button_roles{"button_exam_grade_yes", "button_exam_grade_no",
                                                           "button_exam_grade_yes"};
// The last page hides Next: Summary becomes the default there (show_answer_page_dialog).
inline constexpr DialogButtonRoles inexact_exam_review_button_roles{nullptr, nullptr,
                                                                    "button_exam_grade_yes"};
// The first two roles are null because the page's own handlers end a review with wxID_OK or
// wxID_CANCEL. Only the default button is named.
inline constexpr DialogButtonRoles quiz_answer_review_button_roles{nullptr, nullptr, "button_exam_grade_yes"};
// OK takes all three roles, so the save button is reached only by pressing it directly and is
// never the default.
inline constexpr DialogButtonRoles exam_summary_button_roles{
    "button_exam_summary_ok", "button_exam_summary_ok", "button_exam_summary_ok"};
// Works on the same window as the exam summary but leaves the second role null, so the two sets
// are not interchangeable.
inline constexpr DialogButtonRoles quiz_summary_button_roles{"button_exam_summary_ok", nullptr,
                                                             "button_exam_summary_ok"};
// Submit is the default, but its handler still refuses to end the dialog until a choice is
// selected. The names are strings and must match the object list above exactly.
inline constexpr DialogButtonRoles quiz_question_button_roles{"button_quiz_submit", "button_quiz_end",
                                                              "button_quiz_submit"};

}  // namespace brelin
