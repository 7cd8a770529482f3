// Start Exam and Start Quiz: each runs a whole exam or quiz from one click, as one modal sequence: setup,
// questions, grading or review, summary. Neither writes review history or changes a schedule; the only
// file either may write is the report the user saves from the summary.
//
// Each flow borrows the state only for short steps, never while the port shows a window, so the frame's
// timers keep running inside the dialogs. A failing count of the active cards shows the error box "Could
// not record answer"; a deck without active cards shows "No Cards Studied"; a cancelled setup changes
// nothing. A refused start leaves its reason in the status line (and, for the quiz, in a "No Cards
// Studied" box).
//
// Threads: the GUI thread, with no borrow of the application state held by the caller.
#pragma once

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "dialogs/exam_timer.h"

namespace brelin {

// The exam. A timed exam measures its limit on `clock` from the moment the session started; the limit
// covers the questions, not the grading.
void start_exam_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                        const MonotonicClock& clock = system_monotonic_clock());

// The multiple-choice quiz.
void start_quiz_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen);

}  // namespace brelin
