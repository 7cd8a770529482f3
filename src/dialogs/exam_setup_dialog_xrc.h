// The XRC resources of the exam and quiz setup windows (dialog_exam_setup, dialog_quiz_setup): the named
// objects in document order as X(class, name), the record and loader they make (ui/xrc_dialogs.h) and the
// roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

// Each name serves as a member of the record, as in xrc.text_exam_size_value, and names an object
// in the resource. A rename has to be made in the resource, in this list and in
// exam_setup_dialog.cpp together. The check boxes and the time limit have no counterpart in the
// quiz list.
#define BRELIN_DIALOG_EXAM_SETUP_OBJECTS(X)   \
  X(wxPanel, panel_exam_setup_root)           \
  X(wxStaticText, label_exam_setup_status)    \
  X(wxStaticText, label_exam_size_mode)       \
  X(wxChoice, choice_exam_size_mode)          \
  X(wxStaticText, label_exam_study_direction) \
  X(wxChoice, choice_exam_study_direction)    \
  X(wxStaticText, label_exam_size_value)      \
  X(wxTextCtrl, text_exam_size_value)         \
  X(wxCheckBox, checkbox_exam_exact)          \
  X(wxCheckBox, checkbox_exam_timed)          \
  X(wxStaticText, label_exam_time_limit)      \
  X(wxTextCtrl, text_exam_time_limit)         \
  X(wxButton, button_exam_setup_cancel)       \
  X(wxButton, button_exam_setup_start)

// The object list has to be defined above this line, because the macro expands it here.
BRELIN_DECLARE_XRC_DIALOG(DialogExamSetupXrc, dialog_exam_setup, BRELIN_DIALOG_EXAM_SETUP_OBJECTS)

#define BRELIN_DIALOG_QUIZ_SETUP_OBJECTS(X)   \
  X(wxPanel, panel_quiz_setup_root)           \
  X(wxStaticText, label_quiz_setup_status)    \
  X(wxStaticText, label_quiz_study_direction) \
  X(wxChoice, choice_quiz_study_direction)    \
  X(wxStaticText, label_quiz_size_mode)       \
  X(wxChoice, choice_quiz_size_mode)          \
  X(wxStaticText, label_quiz_size_value)      \
  X(wxTextCtrl, text_quiz_size_value)         \
  X(wxButton, button_quiz_setup_cancel)       \
  X(wxButton, button_quiz_setup_start)

BRELIN_DECLARE_XRC_DIALOG(DialogQuizSetupXrc, dialog_quiz_setup, BRELIN_DIALOG_QUIZ_SETUP_OBJECTS)

inline constexpr DialogButtonRoles exam_setup_button_roles{
    "button_exam_setup_start", "button_exam_setup_cancel", "button_exam_setup_start"};
// Buttons are given as strings, which the compiler does not check against the object list, so a
// renamed button must be changed here too. Start fills the first and third role and Cancel the
// second, as for the exam.
inline constexpr DialogButtonRoles quiz_setup_button_roles{
    "button_quiz_setup_start", "button_quiz_setup_cancel", "button_quiz_setup_start"};

}  // namespace brelin
