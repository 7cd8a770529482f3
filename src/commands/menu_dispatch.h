// The posted menu commands: their ids, read from the command table, and frame_menu, which runs the flow of
// one command.
//
// Menu items that do not act at once post a fixed command id (32001 to 32064) back to the main frame; the
// frame's menu handler turns it into a MenuCommand (none: the event is left to the toolkit) and calls
// frame_menu, which asks, opens dialogs, calls the operation and shows the outcome through the ports.
//
// Threads: frame_menu runs on the GUI thread, with no borrow of the application state held by the caller;
// the id functions are pure.
#pragma once

#include <cstdint>
#include <optional>

#include "commands/command_table.h"

namespace brelin {

// A command of the table (commands/command_table.h) as the frame's menu handler receives it.
struct MenuCommand {
  MenuCommandKind kind = MenuCommandKind::OpenDeck;
  std::uint8_t slot = 0;  // OpenRecentDeck only

  friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

// The lowest and highest posted command ids.
inline constexpr std::uint32_t kFirstMenuCommandId = 32001;
inline constexpr std::uint32_t kLastMenuCommandId = 32064;

// The command of a posted id; none for every id that is no command (the event is then skipped).
std::optional<MenuCommand> menu_command_from_id(std::uint32_t id);

// The id a menu item posts for `command` (32040 + slot for OpenRecentDeck, the slot taken modulo 8); 0 for a
// command that is not posted.
std::uint32_t menu_command_id(MenuCommand command);

// Runs the flow of `command`'s row to its end. `settings` is brelin.ini beside the executable. Failures are
// shown inside the flow; nothing is returned. The commands the frame handles itself (Quit, the tray's) do
// nothing here.
void frame_menu(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                MenuCommand command);

}  // namespace brelin
