// The notification-area (tray) mode. With "Minimise to system tray" on, a minimised main window is hidden and
// an icon docks in the desktop's notification area; a click on the icon or its menu's Restore brings the
// window back, and the menu's Quit closes the window as its own Quit does (which may refuse).
//
// These are the decisions. They reach the toolkit only through TrayPort (the wx side is frame/wx_tray_port.h;
// tests use a recording fake) and write every step to the tray trace through the port. The TrayCell record
// says whether the icon object exists and whether the icon shows; the ready screen's tick reads it for the
// "when in the tray" tone.
//
// Threads: GUI thread only, with no borrow of the state or the tray record held by the caller. No function
// holds a borrow across a port call that can deliver events (hiding, showing or closing the window).
#pragma once

#include <cstdint>
#include <string_view>

#include "app/app_state.h"
#include "commands/command_table.h"
#include "commands/screen_port.h"
#include "platform/tray_trace.h"
#include "ui/tray_cell.h"

namespace brelin {

// The posted ids of the icon menu's two items.
inline constexpr std::uint32_t kTrayRestoreCommandId = 32001;
inline constexpr std::uint32_t kTrayQuitCommandId = 32002;

class TrayPort {
 public:
  virtual ~TrayPort() = default;

  // Appends `message` to the tray trace.
  virtual void trace(TrayTraceMessage message) = 0;
  // Whether the main window is minimised now.
  virtual bool window_minimised() = 0;
  // Whether the desktop has a notification area (a running tray host) now.
  virtual bool notification_area_found() = 0;
  // Makes the icon object with its 32 x 32 image, ready to show. False when the image could not be made;
  // nothing is kept then.
  virtual bool make_icon_object() = 0;
  // Shows the icon with `tooltip`. False when the toolkit refused.
  virtual bool show_icon(std::string_view tooltip) = 0;
  // Drops the icon object and its image (after its first showing failed).
  virtual void drop_icon_object() = 0;
  // Gives the icon a new popup menu, `restore_label` (kTrayRestoreCommandId) then `quit_label`
  // (kTrayQuitCommandId), and drops the previous one.
  virtual void give_popup_menu(std::string_view restore_label, std::string_view quit_label) = 0;
  // Takes the icon out of the notification area; the object stays for later.
  virtual void remove_icon() = 0;
  // Posts `command_id` to the main window as a menu event, handled once the current event is done.
  virtual void post_command(std::uint32_t command_id) = 0;
  virtual void hide_window() = 0;
  // Shows the window, not minimised, in front.
  virtual void bring_window_back() = 0;
  // Asks the window to close, not forced; true when the close went through.
  virtual bool ask_window_to_close() = 0;
  // Ends the program at once with exit code 0.
  virtual void end_program() = 0;
};

// The poll's and the minimise handler's test: the option is on, the window is minimised and the icon does
// not show. When it holds, minimize_to_resident_tray runs. True when the window went to the tray (the
// minimise event is then consumed); false when the test failed or the window stays in the task bar.
bool go_to_tray_if_wanted(const AppStateCell& cell, const TrayCell& tray, TrayPort& port, ScreenPort& screen);

// Hides the window and shows the icon (made on first use, kept and reused later), with its tooltip and menu
// in the state's language. True when the window is in the tray afterwards or already was. False when the
// desktop has no notification area (the status line says so once, then the screen is drawn again), the
// image could not be made or the icon could not be shown; the window is left as it was, minimised.
bool minimize_to_resident_tray(const AppStateCell& cell, const TrayCell& tray, TrayPort& port,
                               ScreenPort& screen);

// Takes the icon out of the notification area, keeping its object for the next time.
void hide_resident_tray_icon(const TrayCell& tray, TrayPort& port);

// The icon's click and its menu's Restore: the icon goes, the window comes back in front.
void restore_from_resident_tray(const TrayCell& tray, TrayPort& port);

// The icon menu's Quit: the icon goes and the window is asked to close. A refused close brings the window
// back; an accepted one ends the program (normally the close itself has already ended it).
void quit_from_resident_tray(const TrayCell& tray, TrayPort& port);

// The icon menu's choice of `menu_id`: traced and posted to the window. False for any other id (the caller
// passes the event on).
bool on_tray_menu_item(std::uint32_t menu_id, TrayPort& port);

// The window's menu handler for the two posted commands: runs RestoreFromTray or QuitFromTray and returns
// true; false for every other command, which the caller runs itself.
bool run_tray_command(MenuCommandKind command, const TrayCell& tray, TrayPort& port);

// At shutdown: empties the record and takes a shown or hidden icon out of the notification area, leaving the
// object to the end of the process. True when an icon object existed.
bool release_resident_tray_icon_for_shutdown(const TrayCell& tray, TrayPort& port);

// The end of an accepted close of the window: the icon is released, and when there was one the review
// database is closed (its write-ahead log folded into the file, since no teardown follows) and the program
// ends at once (exit code 0). False when there was none: the toolkit then destroys the window as usual.
bool finish_accepted_close(const AppStateCell& cell, const TrayCell& tray, TrayPort& port);

}  // namespace brelin
