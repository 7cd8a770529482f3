/*
 * Moves the main window between the task bar and a notification area icon, and ends the program
 * from there. The tray cell's icon state steers the flows: the first minimise makes an icon
 * object, a restore only hides the icon, and a later minimise shows the same object again.
 * Releasing it for shutdown sets the state back to NoTrayObject. Menu choices are posted as
 * commands and carried out when the posted command is processed.
 */
#include "commands/resident_tray.h"

#include <string>
#include <utility>

#include "app/review_db_maintenance.h"
#include "commands/ready_screen_flows.h"
#include "engine/review_store.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// This helper and the next borrow the tray cell for one expression only, so neither leaves a
// borrow open during a later port call.
TrayIconState icon_state(const TrayCell& tray) { return tray->borrow()->icon_state; }

void set_icon_state(const TrayCell& tray, TrayIconState state) { tray->borrow_mut()->icon_state = state; }

// Swaps the deck's review database for an empty in-memory one, which closes the file's connection: the
// process ends without teardown, and the file alone must then hold every answer. A session start's backup
// copy still running ends first, so no temporary copy is left behind.
void close_review_store_before_exit(const AppStateCell& cell) {
  // The close can arrive while a borrow is still held; an exclusive one cannot be taken then, so
  // the store stays as it is.
  if (cell->is_borrowed()) return;
  auto state = cell->borrow_mut();
  finish_session_start_backup(*state);
  // When no in-memory store can be opened, the deck's own store stays in place.
  if (auto placeholder = open_in_memory_review_store()) state->review_store = std::move(*placeholder);
}

// The status line and the trace say once that minimising keeps the window in the task bar; later tries stay
// silent, so the poll does not write a line four times a second.
void report_missing_notification_area(const AppStateCell& cell, const TrayCell& tray, TrayPort& port,
                                      ScreenPort& screen) {
  // std::exchange sets the flag and returns its former value, so the first call gets false and
  // goes on, and later calls get true and leave.
  if (std::exchange(tray->borrow_mut()->missing_area_reported, true)) return;
  port.trace("minimize_to_resident_tray: requested");
  port.trace("minimize_to_resident_tray: no notification area");
  {
    // The block releases the state before the refresh, which borrows it again.
    auto state = cell->borrow_mut();
    state->status_text = translate_message(
        state->language, "No notification area was found, so Brelin stays minimised in the task bar.");
  }
  refresh_ready_screen(cell, screen);
}

// The icon's tooltip and menu in the state's language: shown, then the window hidden. False when the icon
// could not be shown.
bool show_icon_and_hide_window(const AppStateCell& cell, const TrayCell& tray, TrayPort& port) {
  const Language language = cell->borrow()->language;
  // The icon must be shown before the window is hidden, or the user would have no way back to it.
  // On failure the window and the icon state stay unchanged.
  if (!port.show_icon(translate_message(language, "Brelin Review"))) return false;
  port.give_popup_menu(translate_message(language, "&Restore"), translate_message(language, "&Quit"));
  set_icon_state(tray, TrayIconState::IconShown);
  port.hide_window();
  return true;
}

bool reuse_icon_object(const AppStateCell& cell, const TrayCell& tray, TrayPort& port) {
  // A failure leaves the state at IconHidden, so the next attempt tries the same object again.
  if (!show_icon_and_hide_window(cell, tray, port)) {
    port.trace("minimize_to_resident_tray: set_icon failed");
    return false;
  }
  port.trace("minimize_to_resident_tray: reused tray and hid frame");
  return true;
}

bool make_icon_object(const AppStateCell& cell, const TrayCell& tray, TrayPort& port) {
  if (!port.make_icon_object()) {
    port.trace("minimize_to_resident_tray: icon bitmap failed");
    return false;
  }
  if (!show_icon_and_hide_window(cell, tray, port)) {
    // The state still says NoTrayObject here, so the new object is dropped to match it, and the
    // next attempt makes another.
    port.drop_icon_object();
    port.trace("minimize_to_resident_tray: initial set_icon failed");
    return false;
  }
  port.trace("minimize_to_resident_tray: created tray and hid frame");
  return true;
}

}  // namespace

bool go_to_tray_if_wanted(const AppStateCell& cell, const TrayCell& tray, TrayPort& port,
                          ScreenPort& screen) {
  const bool minimize_to_tray = cell->borrow()->options.minimize_to_tray;
  // The icon test keeps a poll from repeating the move once the icon is shown. False covers both
  // nothing to do and a failed move.
  if (!minimize_to_tray || !port.window_minimised() || icon_state(tray) == TrayIconState::IconShown) {
    return false;
  }
  return minimize_to_resident_tray(cell, tray, port, screen);
}

bool minimize_to_resident_tray(const AppStateCell& cell, const TrayCell& tray, TrayPort& port,
                               ScreenPort& screen) {
  // Asked before the trace, so a desktop without a tray does not add a line at every poll.
  if (!port.notification_area_found()) {
    report_missing_notification_area(cell, tray, port, screen);
    return false;
  }
  port.trace("minimize_to_resident_tray: requested");
  switch (icon_state(tray)) {
    case TrayIconState::IconShown:
      port.trace("minimize_to_resident_tray: tray already visible");
      return true;
    case TrayIconState::IconHidden:
      return reuse_icon_object(cell, tray, port);
    case TrayIconState::NoTrayObject:
      break;
  }
  return make_icon_object(cell, tray, port);
}

void hide_resident_tray_icon(const TrayCell& tray, TrayPort& port) {
  // Only a missing object returns early. An icon already hidden is removed again, as happens when
  // a rejected close leads from quit to restore.
  if (icon_state(tray) == TrayIconState::NoTrayObject) {
    port.trace("hide_resident_tray_icon: no resident tray");
    return;
  }
  port.trace("hide_resident_tray_icon: removing icon");
  port.remove_icon();
  // IconHidden keeps the object for reuse_icon_object at the next minimise.
  set_icon_state(tray, TrayIconState::IconHidden);
  port.trace("hide_resident_tray_icon: icon removed");
}

void restore_from_resident_tray(const TrayCell& tray, TrayPort& port) {
  port.trace("restore_from_resident_tray: requested");
  hide_resident_tray_icon(tray, port);
  port.bring_window_back();
  port.trace("restore_from_resident_tray: frame shown");
}

void quit_from_resident_tray(const TrayCell& tray, TrayPort& port) {
  port.trace("quit_from_resident_tray: requested");
  hide_resident_tray_icon(tray, port);
  // The icon is already gone when the window is asked, so a rejected close must bring the window
  // back, or neither would be on screen.
  if (port.ask_window_to_close()) {
    port.trace("quit_from_resident_tray: close accepted; exiting process");
    port.end_program();
    return;
  }
  port.trace("quit_from_resident_tray: close rejected; restoring frame");
  restore_from_resident_tray(tray, port);
}

bool on_tray_menu_item(std::uint32_t menu_id, TrayPort& port) {
  if (menu_id == kTrayRestoreCommandId) {
    port.trace("taskbar_menu: posting restore command");
  } else if (menu_id == kTrayQuitCommandId) {
    port.trace("taskbar_menu: posting quit command");
  } else {
    return false;
  }
  // Posting lets the menu handler return first; run_tray_command does the work when the command
  // comes in. Other ids return false above and are left to the caller.
  port.post_command(menu_id);
  return true;
}

bool run_tray_command(MenuCommandKind command, const TrayCell& tray, TrayPort& port) {
  if (command == MenuCommandKind::RestoreFromTray) {
    port.trace("frame_menu: processing posted restore command");
    restore_from_resident_tray(tray, port);
    return true;
  }
  if (command == MenuCommandKind::QuitFromTray) {
    port.trace("frame_menu: processing posted quit command");
    quit_from_resident_tray(tray, port);
    return true;
  }
  return false;
}

bool release_resident_tray_icon_for_shutdown(const TrayCell& tray, TrayPort& port) {
  // The state is cleared before the port is called, so a second call finds NoTrayObject and does
  // not remove the icon twice.
  const TrayIconState previous = std::exchange(tray->borrow_mut()->icon_state, TrayIconState::NoTrayObject);
  if (previous == TrayIconState::NoTrayObject) {
    port.trace("release_resident_tray_icon_for_shutdown: no resident tray");
    return false;
  }
  port.trace("release_resident_tray_icon_for_shutdown: removing icon");
  port.remove_icon();
  port.trace("release_resident_tray_icon_for_shutdown: leaving taskbar object to process teardown");
  return true;
}

bool finish_accepted_close(const AppStateCell& cell, const TrayCell& tray, TrayPort& port) {
  const bool released = release_resident_tray_icon_for_shutdown(tray, port);
  port.trace("frame_close: accepted");
  // Without a tray object the program is not ended here, and false leaves the rest of the close to
  // the caller.
  if (!released) return false;
  port.trace("frame_close: tray object released; exiting process");
  // Must come before end_program, after which nothing more would close the database.
  close_review_store_before_exit(cell);
  port.end_program();
  return true;
}

}  // namespace brelin
