// Wiring the main frame: init_main_frame puts the opened deck into the shared state cell, starts the two
// timers, binds every handler of the frame once, renders the ready screen and gives the deck summary the
// focus. From then on a deck switch replaces the state inside the same cell and every binding stays.
//
// Threads: GUI thread only.
#pragma once

#include <memory>

#include "app/app_state.h"
#include "frame/frame_context.h"
#include "frame/frame_handlers.h"
#include "settings/app_config.h"
#include "ui/main_frame.h"

namespace brelin {

// Binds every event of the frame, its menus and its controls to the handlers, in a fixed order. Handlers
// share `context`.
void bind_main_frame_events(const FrameContextRef& context);

// Wires the frame to `state`, draws `texts` (the window's own texts) over `drawn` (those the start drew on
// the frame already) and then the ready screen, and returns the context its handlers share (tests drive the
// frame through it). `settings` is brelin.ini beside the executable.
FrameContextRef init_main_frame(const MainFrame& frame, AppState state, const SettingsStorage& settings,
                                const MainWindowTexts& drawn, const MainWindowTexts& texts);

}  // namespace brelin
