// The main window's command buttons (ui/command_buttons.h), each bound to its command's row.
#include <wx/frame.h>

#include "commands/command_table.h"
#include "commands/resident_tray.h"
#include "frame/frame_handlers.h"
#include "ui/command_buttons.h"

namespace brelin {

void run_frame_command(FrameContext& context, MenuCommandKind kind) {
  if (kind == MenuCommandKind::Quit) {
    // Not forced, so the close event can be vetoed: frame_close refuses it while a worker runs.
    if (wxFrame* frame = context.frame.frame.get()) frame->Close(false);
    return;
  }
  // True means the tray took the command, so its table row must not run as well.
  if (run_tray_command(kind, context.tray, context.tray_port)) return;
  run_command(context.cell, context.ui, context.screen, context.settings, kind);
}

void bind_command_buttons(const FrameContextRef& context) {
  for (const CommandButton& entry : command_buttons()) {
    if (wxButton* button = (context->frame.*entry.button).get()) {
      // The handler shares ownership of the context and copies the kind, so it outlives this
      // loop's variables.
      button->Bind(wxEVT_BUTTON, [context, kind = entry.kind](wxCommandEvent& event) {
        event.Skip(false);
        run_frame_command(*context, kind);
      });
    }
  }
}

}  // namespace brelin
