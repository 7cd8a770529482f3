// The keyboard focus of the main window: which ready-screen control or answer-area control has it, and
// giving it back after a command or an edit of the session's card.
//
// Threads: GUI thread only.
#pragma once

#include "ui/main_frame.h"
#include "ui/ready_focus.h"

namespace brelin {

// The first ready-screen control, in ReadyFocus order, that has the focus; Keep when none has it.
ReadyFocus focused_ready_control(const MainFrame& frame);

// Gives the named control the focus; CardList goes to the deck summary when the deck has no study items.
// Keep, and a control that no longer exists, leave the focus alone.
void focus_ready_control(const MainFrame& frame, ReadyFocus focus, bool deck_has_study_items);

// The answer-area control that has the focus: the response, the review audio button, grade 0, grades 1 to
// 4, the flag and edit buttons, in that order; None when none has it.
FeedbackFocus focused_feedback_control(const MainFrame& frame);

// Gives the named control the focus; None, and Grade with an index above 3, leave it alone.
void focus_feedback_control(const MainFrame& frame, FeedbackFocus focus);

}  // namespace brelin
