// The program's start: load the hidden main window, read the settings, label the window in the interface
// language, open the start-up deck (or ask in the "No Deck Is Open" loop) and wire and show the frame.
//
// Threads: the GUI thread, inside the toolkit's initialisation.
#pragma once

#include <optional>

#include "app/app_state.h"
#include "commands/ui_port.h"
#include "frame/frame_context.h"
#include "platform/locale.h"
#include "platform/program_folder_lock.h"
#include "settings/credential_store.h"
#include "ui/main_frame.h"

namespace brelin {

// The outside world of a start; tests put a temporary program folder and a fixed environment in.
struct StartupServices {
  AppServices app{};
  CredentialStore* credentials = nullptr;    // the desktop's store when null
  const Environment* environment = nullptr;  // the process environment when null
  // The port of the start-up questions; a WxUiPort on the frame when null.
  UiPort* startup_ui = nullptr;
  // Why the program folder's lock is not held (claim_program_folder); the status line says so.
  std::optional<ProgramFolderLockError> folder_not_locked{};
};

// The wired frame, or none when the user quit in the "No Deck Is Open" loop (the frame is then destroyed
// unwired and, with no window left, the event loop ends).
std::optional<FrameContextRef> run_app_init(const StartupServices& services = {});

// The program's entry: the toolkit's start-up with run_app_init as the application's initialisation. The
// program reads no argument of its own. Returns 0.
int start_gui_application(int argc, char** argv);

}  // namespace brelin
