// The XRC resources of the exam question and time-out windows (dialog_exam_question, dialog_exam_timeout):
// the named objects in document order as X(class, name), the record and loader they make (ui/xrc_dialogs.h)
// and the roles of the buttons.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/xrc_dialogs.h"

namespace brelin {

#define BRELIN_DIALOG_EXAM_QUESTION_OBJECTS(X) \
  X(wxPanel, panel_exam_question_root)         \
  X(wxStaticText, label_exam_question_status)  \
  X(wxStaticText, label_exam_prompt_heading)   \
  X(wxTextCtrl, text_exam_prompt)              \
  X(wxTextCtrl, text_exam_answer)              \
  X(wxButton, button_exam_question_audio)      \
  X(wxButton, button_exam_end)                 \
  X(wxButton, button_exam_submit)

BRELIN_DECLARE_XRC_DIALOG(DialogExamQuestionXrc, dialog_exam_question, BRELIN_DIALOG_EXAM_QUESTION_OBJECTS)

#define BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS(X) \
  X(wxPanel, panel_exam_timeout_root)         \
  X(wxTextCtrl, text_exam_timeout_message)    \
  X(wxButton, button_exam_timeout_next)

BRELIN_DECLARE_XRC_DIALOG(DialogExamTimeoutXrc, dialog_exam_timeout, BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS)

inline constexpr DialogButtonRoles exam_question_button_roles{"button_exam_submit", "button_exam_end",
                                                              "button_exam_submit"};
inline constexpr DialogButtonRoles exam_notice_button_roles{nullptr, nullptr, "button_exam_timeout_next"};

}  // namespace brelin
