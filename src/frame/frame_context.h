// What every handler of the main frame holds: the frame's handles, the application state cell, the tray
// record, the settings file and the ports through which the command flows reach the window.
//
// One context per wired frame, shared (counted) by its handlers; it dies with the last handler, that is
// with the frame. Threads: GUI thread only.
#pragma once

#include <memory>

#include "app/app_state.h"
#include "frame/wx_screen_port.h"
#include "frame/wx_tray_port.h"
#include "frame/wx_ui_port.h"
#include "settings/app_config.h"
#include "ui/main_frame.h"
#include "ui/tray_cell.h"

namespace brelin {

// The two timers of a wired frame: the ready screen's refresh and the tray poll. Closing stops them, and
// starts them again when the close is refused.
class FrameTimers {
 public:
  virtual ~FrameTimers() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  // Stops and deletes both; a closed frame keeps no timer.
  virtual void release() = 0;
  // Whether both exist and run.
  virtual bool running() const = 0;
};

struct FrameContext {
  FrameContext(MainFrame main_frame, AppStateCell state, TrayCell tray_cell, SettingsStorage settings_storage)
      : frame(std::move(main_frame)),
        cell(std::move(state)),
        tray(std::move(tray_cell)),
        settings(std::move(settings_storage)),
        ui(frame.frame.get(), borrow_probe_of(*cell, *tray),
           [state = cell] { return state->borrow()->language; }),
        screen(frame, cell),
        tray_port(frame.frame, tray) {}

  MainFrame frame;
  AppStateCell cell;
  TrayCell tray;
  SettingsStorage settings;
  WxUiPort ui;
  WxScreenPort screen;
  WxTrayPort tray_port;
  // Set once by init_main_frame. The tray poll holds the context by address only: it dies with it.
  std::unique_ptr<FrameTimers> timers;
};

using FrameContextRef = std::shared_ptr<FrameContext>;

}  // namespace brelin
