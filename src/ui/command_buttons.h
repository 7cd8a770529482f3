// The main window's buttons that run a command of the table (app/menu_commands.h): one row each, read by
// frame/ to bind the click and by deck_view to draw the enable state from the same flags as the menu.
// The review's guess, grade, reveal, defer, flag and audio buttons are no commands of the table: they run
// their own flows (the flag buttons give the focus back to themselves).
//
// Threads: constant data, read on the GUI thread.
#pragma once

#include <span>

#include <wx/button.h>

#include "app/menu_commands.h"
#include "ui/main_frame.h"

namespace brelin {

struct CommandButton {
  WindowHandle<wxButton> MainFrame::*button;
  MenuCommandKind kind;
};

// Every button that runs a command.
std::span<const CommandButton> command_buttons();

// Those of the ready screen, drawn between passes.
std::span<const CommandButton> ready_screen_command_buttons();

}  // namespace brelin
