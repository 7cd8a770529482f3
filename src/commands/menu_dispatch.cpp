#include "commands/menu_dispatch.h"

#include <array>

#include "commands/audio_generation_command.h"
#include "commands/bundle_commands.h"
#include "commands/card_commands.h"
#include "commands/deck_files.h"
#include "commands/deck_maintenance.h"
#include "commands/deck_settings_commands.h"
#include "commands/duplicate_prompt_resolution.h"
#include "commands/help_commands.h"
#include "commands/learning_dashboard_command.h"
#include "commands/remote_decks_command.h"
#include "commands/remove_inoperative_audio.h"
#include "commands/sync_deck_commands.h"
#include "commands/sync_login_commands.h"
#include "commands/wipe_backup_directory.h"

namespace brelin {
namespace {

// Entry i is the command of id 32001 + i when bit i of the mask is set.
inline constexpr std::uint64_t kCommandIdMask = 0xfffe0007fff9fc03ULL;
inline constexpr std::uint32_t kFirstRecentDeckId = 32040;

using K = MenuCommandKind;

// The ids in command order; OpenRecentDeck's entry is the id of slot 0.
inline constexpr std::array<std::uint32_t, 41> kCommandIds{
    32020, 32021, 32016, 32017, 32058, 32059, 32060, 32061, 32063, 32064, 32056, 32057, 32022, 32031,
    32062, 32032, 32034, 32033, 32035, 32023, 32024, 32025, 32054, 32026, 32027, 32028, 32029, 32011,
    32030, 32012, 32013, 32050, 32051, 32052, 32053, 32014, 32015, 32055, 32040, 32001, 32002};

// The 64-entry lookup table, built from the id list so both say the same.
constexpr std::array<K, 64> build_id_table() {
  std::array<K, 64> table{};
  for (std::size_t order = 0; order < kCommandIds.size(); ++order) {
    if (static_cast<K>(order) == K::OpenRecentDeck) continue;
    table[kCommandIds[order] - kFirstMenuCommandId] = static_cast<K>(order);
  }
  return table;
}

inline constexpr std::array<K, 64> kIdTable = build_id_table();

void run_bulk(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, BulkShownCardAction action) {
  handle_bulk_shown_card_action(cell, ui, screen, action);
}

}  // namespace

std::optional<MenuCommand> menu_command_from_id(std::uint32_t id) {
  const std::uint32_t index = id - kFirstMenuCommandId;
  if (index < 64 && ((kCommandIdMask >> index) & 1U) != 0) return MenuCommand{kIdTable[index]};
  if ((id & ~std::uint32_t{7}) == kFirstRecentDeckId) {
    return MenuCommand{K::OpenRecentDeck, static_cast<std::uint8_t>(id - kFirstRecentDeckId)};
  }
  return std::nullopt;
}

std::uint32_t menu_command_id(MenuCommand command) {
  const std::uint32_t id = kCommandIds[static_cast<std::size_t>(command.kind)];
  return command.kind == K::OpenRecentDeck ? id + (command.slot & 7U) : id;
}

void frame_menu(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                MenuCommand command) {
  switch (command.kind) {
    case K::OpenDeck:
      return open_deck_command(cell, ui, screen, settings);
    case K::OpenRecentDeck:
      return open_recent_deck_command(cell, ui, screen, settings, command.slot);
    case K::AddCard:
      return handle_add_card(cell, ui, screen);
    case K::AddCardBatch:
      return add_card_batch_command(cell, ui, screen);
    case K::EditCard:
      return edit_card_command(cell, ui, screen);
    case K::CardDetails:
      return handle_card_details(cell, ui, screen);
    case K::RemoveCard:
      return handle_remove_selected_card(cell, ui, screen);
    case K::About: {
      const Language language = cell->borrow()->language;
      return show_about_box(ui, language);
    }
    case K::ResolveDuplicatePrompts:
      return resolve_duplicate_prompts_command(cell, ui, screen);
    case K::ScrubReviewDatabase:
      return scrub_review_database_command(cell, ui, screen);
    case K::ReclaimDatabaseSpace:
      return reclaim_database_space_command(cell, ui, screen);
    case K::MakeEligibleCardsReversible:
      return make_eligible_cards_reversible_command(cell, ui, screen);
    case K::UndoLastBulkReversal:
      return undo_last_bulk_reversal_command(cell, ui, screen);
    case K::LearningDashboard:
      return learning_dashboard_command(cell, ui, screen, settings);
    case K::Options:
      return options_command(cell, ui, screen, settings);
    case K::DeckProperties:
      return deck_properties_command(cell, ui, screen, settings);
    case K::EditDeckProperties:
      return edit_deck_properties_command(cell, ui, screen, settings);
    case K::WipeBackupDirectory:
      return wipe_backup_directory_command(cell, ui, screen);
    case K::RemoveInoperativeAudio:
      return remove_inoperative_audio_command(cell, ui, screen);
    case K::FlagAllShownCards:
      return run_bulk(cell, ui, screen, BulkShownCardAction::Flag);
    case K::UnflagAllShownCards:
      return run_bulk(cell, ui, screen, BulkShownCardAction::Unflag);
    case K::SuspendAllShownCards:
      return run_bulk(cell, ui, screen, BulkShownCardAction::Suspend);
    case K::UnsuspendAllShownCards:
      return run_bulk(cell, ui, screen, BulkShownCardAction::Unsuspend);
    case K::ExportDeckBundle:
      return export_deck_bundle_command(cell, ui, screen, settings);
    case K::ExportDeckBundleWithStudyHistory:
      return export_deck_bundle_with_study_history_command(cell, ui, screen, settings);
    case K::WriteDeckBundleBackup:
      return write_deck_bundle_backup_command(cell, ui, screen, settings);
    case K::RestoreDeckBundle:
      return restore_deck_bundle_command(cell, ui, screen, settings);
    case K::GenerateAudio:
      return generate_audio_command(cell, ui, screen, settings);
    case K::UserGuide:
      return open_user_guide_command(cell, ui, screen, settings);
    case K::ReportBug:
      return report_bug_command(cell, ui, screen, settings);
    case K::ProjectWiki:
      return project_wiki_command(cell, ui, screen, settings);
    case K::SyncStatus:
      return sync_status_command(cell, ui, screen, settings);
    case K::SyncRemoteDecks:
      return sync_remote_decks_command(cell, ui, screen, settings);
    case K::SyncLogIn:
      return sync_log_in_command(cell, ui, screen, settings);
    case K::SyncLogOut:
      return sync_log_out_command(cell, ui, screen, settings);
    case K::SyncInvalidateToken:
      return sync_invalidate_token_command(cell, ui, screen, settings);
    case K::SyncInvalidateAllTokens:
      return sync_invalidate_all_tokens_command(cell, ui, screen, settings);
    case K::SyncUpload:
      return sync_upload_command(cell, ui, screen, settings);
    case K::SyncDownload:
      return sync_download_command(cell, ui, screen, settings);
    // Flows of later work: they do nothing yet.
    case K::RestoreFromTray:
    case K::QuitFromTray:
      return;
  }
}

}  // namespace brelin
