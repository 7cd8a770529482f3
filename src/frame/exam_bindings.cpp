// Start Exam and Start Quiz: the ready screen's buttons run their flows at once (the menu items are rows of
// the command table).
#include <wx/button.h>
#include <wx/frame.h>

#include "commands/exam_commands.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

template <class Flow>
void bind_start_button(const FrameContextRef& context, const WindowHandle<wxButton>& handle, Flow flow) {
  if (wxButton* button = handle.get()) {
    button->Bind(wxEVT_BUTTON, [context, flow](wxCommandEvent& event) {
      event.Skip(false);
      flow(*context);
    });
  }
}

void start_exam(FrameContext& c) { handle_start_exam(c.cell, c.ui, c.screen); }
void start_quiz(FrameContext& c) { handle_start_quiz(c.cell, c.ui, c.screen); }

}  // namespace

void bind_exam_and_quiz_starts(const FrameContextRef& context) {
  const MainFrame& f = context->frame;
  bind_start_button(context, f.button_start_exam, start_exam);
  bind_start_button(context, f.button_start_quiz, start_quiz);
}

}  // namespace brelin
