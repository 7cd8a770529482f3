// Start Exam and Start Quiz: the ready screen's buttons and the menu items run their flows at once (they
// are not posted commands).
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

template <class Flow>
void bind_start_item(const FrameContextRef& context, const MenuItemHandle& item, Flow flow) {
  if (wxFrame* frame = item.frame()) {
    frame->Bind(
        wxEVT_MENU,
        [context, flow](wxCommandEvent& event) {
          event.Skip(false);
          flow(*context);
        },
        item.id());
  }
}

void start_exam(FrameContext& c) { handle_start_exam(c.cell, c.ui, c.screen); }
void start_quiz(FrameContext& c) { handle_start_quiz(c.cell, c.ui, c.screen); }

}  // namespace

void bind_exam_and_quiz_starts(const FrameContextRef& context) {
  const MainFrame& f = context->frame;
  bind_start_button(context, f.button_start_exam, start_exam);
  bind_start_button(context, f.button_start_quiz, start_quiz);
  bind_start_item(context, f.menu_start_exam, start_exam);
  bind_start_item(context, f.menu_start_quiz, start_quiz);
}

}  // namespace brelin
