// The commands of the main window as data, one row each: the command, its posted id, the XRC name of its menu
// item, its English label and the flag that enables it. The menu, the card list's context menu, the keys
// and the ready screen's buttons all name a command by its kind; the flows are in commands/command_table.h.
//
// Threads: constant data, read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/menu_enable_state.h"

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
  PlaySelectedCardAudio,  // the ready screen's audio button and the card list's Ctrl+P
  Quit,
};

inline constexpr std::size_t kMenuCommandKindCount = static_cast<std::size_t>(MenuCommandKind::Quit) + 1;

// How a menu item reaches its flow, or that the command has no menu item.
enum class CommandDelivery : std::uint8_t {
  Posted,    // the item posts the row's id; the frame's menu handler runs the flow once the menu has closed
  AtOnce,    // the item runs the flow from its own event
  Frame,     // frame/ binds the item itself: the recent decks, Log In/Log Out, Quit, the tray's commands
  Unlisted,  // no menu item: only a key or a button runs the flow
};

struct CommandRow {
  MenuCommandKind kind;
  CommandDelivery delivery;
  std::uint32_t id;                // the posted id (32001 to 32064); 0 for items that run at once
  std::string_view xrc_name;       // empty: no menu item of its own
  std::string_view label;          // the English menu label; empty: the item's label is set elsewhere
  bool MenuEnableState::*enabled;  // nullptr: the item is never disabled
};

// Every row, one per command, in menu order.
std::span<const CommandRow> command_table();

// The row of `kind`; every kind has one.
const CommandRow& command_row(MenuCommandKind kind);

// Whether `kind` may run in `menu`: its flag, or true for a command without one.
bool command_enabled(const MenuEnableState& menu, MenuCommandKind kind);

// The items the enable state switches, in table order (33 items).
std::span<const MenuFlagItem> menu_flag_items();

// The XRC name of every row that has one, in table order: the menu items the main window must hold.
std::span<const std::string_view> menu_item_names();

}  // namespace brelin
