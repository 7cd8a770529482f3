// The main menu's commands, one row each: the command, its posted id, the XRC name of its item, its English
// label, the flag that enables it and its flow. The ids, the bindings, the labels, the enable-state items and
// the dispatch are all read from these rows, so a new command is one row, one flow and one test.
//
// Threads: the table is constant data; the flows run on the GUI thread with no borrow of the state held.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "app/app_state.h"
#include "app/menu_enable_state.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"
#include "settings/app_config.h"

namespace brelin {

enum class MenuCommandKind : std::uint8_t {
  OpenDeck,
  Options,
  DeckProperties,
  EditDeckProperties,
  SyncStatus,
  SyncRemoteDecks,
  SyncLogIn,
  SyncLogOut,
  SyncInvalidateToken,
  SyncInvalidateAllTokens,
  SyncUpload,
  SyncDownload,
  LearningDashboard,
  GenerateAudio,
  RemoveInoperativeAudio,
  ExportDeckBundle,
  ExportDeckBundleWithStudyHistory,
  WriteDeckBundleBackup,
  RestoreDeckBundle,
  AddCard,
  AddCardBatch,
  EditCard,
  CardDetails,
  UserGuide,
  About,
  ReportBug,
  ProjectWiki,
  RemoveCard,
  ResolveDuplicatePrompts,
  MakeEligibleCardsReversible,
  UndoLastBulkReversal,
  FlagAllShownCards,
  UnflagAllShownCards,
  SuspendAllShownCards,
  UnsuspendAllShownCards,
  ScrubReviewDatabase,
  ReclaimDatabaseSpace,
  WipeBackupDirectory,
  OpenRecentDeck,  // carries the slot (0 to 7) of its recent-deck item
  RestoreFromTray,
  QuitFromTray,
  StartScheduled,
  ForceStart,
  StartExam,
  StartQuiz,
  ToggleCardFlag,
  ToggleCardSuspension,
  ToggleCardDeferral,
  ReviewFlaggedCards,
  ToggleCardReversal,
  ToggleCardReversalExclusion,
  SortDeckOrder,
  SortNextScheduled,
  SortLastReviewed,
  SortPromptText,
  SortResponseText,
  SortEstimatedRecall,
  SortAscending,
  SortDescending,
  Quit,
};

// How a menu item reaches its flow.
enum class CommandDelivery : std::uint8_t {
  Posted,  // the item posts the row's id; the frame's menu handler runs the flow once the menu has closed
  AtOnce,  // the item runs the flow from its own event
  Frame,   // frame/ binds the item itself: the recent decks, Log In/Log Out, Quit, the tray's commands
};

// A flow with everything a menu command may need; settings is brelin.ini beside the executable.
using CommandFlow = void (*)(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                             const SettingsStorage& settings);

struct CommandRow {
  MenuCommandKind kind;
  CommandDelivery delivery;
  std::uint32_t id;                // the posted id (32001 to 32064); 0 for items that run at once
  std::string_view xrc_name;       // empty: no menu item of its own
  std::string_view label;          // the English menu label; empty: the item's label is set elsewhere
  bool MenuEnableState::*enabled;  // nullptr: the item is never disabled
  CommandFlow flow;                // never null; does nothing for the commands the frame handles itself
};

// Every row, one per command, in menu order.
std::span<const CommandRow> command_table();

// The row of `kind`; every kind has one.
const CommandRow& command_row(MenuCommandKind kind);

// The items the enable state switches, in table order (33 items).
std::span<const MenuFlagItem> menu_flag_items();

// The XRC name of every row that has one, in table order: the menu items the main window must hold.
std::span<const std::string_view> menu_item_names();

}  // namespace brelin
