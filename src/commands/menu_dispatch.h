// The posted menu commands: the table of their ids, and frame_menu, which runs the flow of one command.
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

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

// The posted commands in table order. OpenRecentDeck carries the slot (0 to 7) of its recent-deck item.
enum class MenuCommandKind : std::uint8_t {
  OpenDeck = 0,
  Options = 1,
  DeckProperties = 2,
  EditDeckProperties = 3,
  SyncStatus = 4,
  SyncRemoteDecks = 5,
  SyncLogIn = 6,
  SyncLogOut = 7,
  SyncInvalidateToken = 8,
  SyncInvalidateAllTokens = 9,
  SyncUpload = 10,
  SyncDownload = 11,
  LearningDashboard = 12,
  GenerateAudio = 13,
  RemoveInoperativeAudio = 14,
  ExportDeckBundle = 15,
  ExportDeckBundleWithStudyHistory = 16,
  WriteDeckBundleBackup = 17,
  RestoreDeckBundle = 18,
  AddCard = 19,
  AddCardBatch = 20,
  EditCard = 21,
  CardDetails = 22,
  UserGuide = 23,
  About = 24,
  ReportBug = 25,
  ProjectWiki = 26,
  RemoveCard = 27,
  ResolveDuplicatePrompts = 28,
  MakeEligibleCardsReversible = 29,
  UndoLastBulkReversal = 30,
  FlagAllShownCards = 31,
  UnflagAllShownCards = 32,
  SuspendAllShownCards = 33,
  UnsuspendAllShownCards = 34,
  ScrubReviewDatabase = 35,
  ReclaimDatabaseSpace = 36,
  WipeBackupDirectory = 37,
  OpenRecentDeck = 38,
  RestoreFromTray = 39,
  QuitFromTray = 40,
};

struct MenuCommand {
  MenuCommandKind kind = MenuCommandKind::OpenDeck;
  std::uint8_t slot = 0;  // OpenRecentDeck only

  friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

// The lowest and highest posted command ids.
inline constexpr std::uint32_t kFirstMenuCommandId = 32001;
inline constexpr std::uint32_t kLastMenuCommandId = 32064;

// The command of a menu event id; none for every id that is no command (the event is then skipped).
std::optional<MenuCommand> menu_command_from_id(std::uint32_t id);

// The id a menu item posts for `command` (32040 + slot for OpenRecentDeck, the slot taken modulo 8).
std::uint32_t menu_command_id(MenuCommand command);

// Runs the flow of `command` to its end. `settings` is brelin.ini beside the executable. Failures are shown
// inside the flow; nothing is returned. Commands whose flows are not built yet do nothing.
void frame_menu(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                MenuCommand command);

}  // namespace brelin
