// The program's start: read the settings and start opening the start-up deck, load the hidden main window,
// label it in the interface language, take the opened deck (or ask in the "No Deck Is Open" loop) and wire
// and show the frame.
//
// Threads: the GUI thread; run_app_init inside the toolkit's initialisation.
#pragma once

#include <optional>

#include "app/app_state.h"
#include "app/opening_ahead.h"
#include "commands/startup.h"
#include "commands/sync_command_support.h"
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
  // Why the program folder's lock is not held (lock_program_folder_for_start); the status line says so.
  std::optional<ProgramFolderLockError> folder_not_locked{};
};

// What a start reads and starts before its window is built: brelin.ini, read once, and the configured deck's
// quick check and opening, each on a thread of its own (OpeningAhead). The program makes it before the
// toolkit starts, so that they run while the toolkit opens the display. Neither copied nor moved: the opening
// holds its settings and services.
class StartupAhead {
 public:
  explicit StartupAhead(StartupServices services);
  StartupAhead(const StartupAhead&) = delete;
  StartupAhead& operator=(const StartupAhead&) = delete;

 private:
  friend std::optional<FrameContextRef> run_app_init(StartupAhead& started);

  StartupServices services_;
  SettingsStorage settings_;
  Result<void, SettingsError> migrated_ = Ok{};
  // The opening starts once the toolkit has: it reads the environment (configured_opening_uses_zip).
  bool opening_waits_for_toolkit_ = false;
  // The opening's thread, with a copy of the context, is joined before the members above go.
  OpeningAhead ahead_;
  std::optional<StartupContext> context_;
  // The token of the login the settings name, looked up beside the window's loading.
  std::optional<SyncLoginLookup> login_;
};

// The wired frame, or none when the user quit in the "No Deck Is Open" loop (the frame is then destroyed
// unwired and, with no window left, the event loop ends). The start's threads are over when it returns.
std::optional<FrameContextRef> run_app_init(StartupAhead& started);
// The same, with everything read and started at once.
std::optional<FrameContextRef> run_app_init(const StartupServices& services = {});

// The program's entry: the toolkit's start-up with run_app_init as the application's initialisation. The
// program reads no argument of its own. Returns 0.
int start_gui_application(int argc, char** argv);

}  // namespace brelin
