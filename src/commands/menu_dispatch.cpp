/*
 * Translates between posted ids and commands by way of the command table, and runs the chosen
 * command. Recent decks take their own branch throughout, because one row stands for eight ids
 * told apart by the slot.
 */
#include "commands/menu_dispatch.h"

#include <array>

#include "commands/deck_files.h"

namespace brelin {
namespace {

inline constexpr std::uint32_t kFirstRecentDeckId = 32040;
inline constexpr std::size_t kIdCount = kLastMenuCommandId - kFirstMenuCommandId + 1;

// The command of each posted id, built once from the table's rows.
std::array<std::optional<MenuCommandKind>, kIdCount> build_id_table() {
  std::array<std::optional<MenuCommandKind>, kIdCount> table{};
  for (const CommandRow& row : command_table()) {
    // Id 0 marks a command that is not posted and would index far outside the array; other ids
    // must lie between the first and last command id.
    if (row.id == 0 || row.kind == MenuCommandKind::OpenRecentDeck) continue;
    table[row.id - kFirstMenuCommandId] = row.kind;
  }
  return table;
}

const std::array<std::optional<MenuCommandKind>, kIdCount>& id_table() {
  static const auto table = build_id_table();
  return table;
}

}  // namespace

std::optional<MenuCommand> menu_command_from_id(std::uint32_t id) {
  // Unsigned subtraction wraps, so one comparison tests both ends: id 32000 gives 4294967295.
  const std::uint32_t index = id - kFirstMenuCommandId;
  if (index < kIdCount) {
    if (const auto kind = id_table()[index]) return MenuCommand{*kind};
  }
  // 32040 is a multiple of 8, so clearing the low three bits maps 32040 to 32047 onto it; 32045 is
  // slot 5.
  if ((id & ~std::uint32_t{7}) == kFirstRecentDeckId) {
    return MenuCommand{MenuCommandKind::OpenRecentDeck, static_cast<std::uint8_t>(id - kFirstRecentDeckId)};
  }
  return std::nullopt;
}

std::uint32_t menu_command_id(MenuCommand command) {
  const std::uint32_t id = command_row(command.kind).id;
  return command.kind == MenuCommandKind::OpenRecentDeck ? id + (command.slot & 7U) : id;
}

void frame_menu(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                MenuCommand command) {
  if (command.kind == MenuCommandKind::OpenRecentDeck) {
    return open_recent_deck_command(cell, ui, screen, settings, command.slot);
  }
  run_command(cell, ui, screen, settings, command.kind);
}

}  // namespace brelin
