#include "commands/command_table.h"

#include <algorithm>
#include <array>

#include "commands/audio_generation_command.h"
#include "commands/bundle_commands.h"
#include "commands/card_commands.h"
#include "commands/deck_files.h"
#include "commands/deck_maintenance.h"
#include "commands/deck_settings_commands.h"
#include "commands/duplicate_prompt_resolution.h"
#include "commands/exam_commands.h"
#include "commands/help_commands.h"
#include "commands/learning_dashboard_command.h"
#include "commands/remote_decks_command.h"
#include "commands/remove_inoperative_audio.h"
#include "commands/sort_commands.h"
#include "commands/study_pass.h"
#include "commands/sync_deck_commands.h"
#include "commands/sync_login_commands.h"
#include "commands/wipe_backup_directory.h"

namespace brelin {
namespace {

using K = MenuCommandKind;
using D = CommandDelivery;
using E = MenuEnableState;

// The flows that take fewer arguments than a row's flow, widened to its one signature.
template <void (*Flow)(const AppStateCell&, UiPort&, ScreenPort&)>
void flow(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  Flow(cell, ui, screen);
}

template <BulkShownCardAction Action>
void bulk(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  handle_bulk_shown_card_action(cell, ui, screen, Action);
}

template <ReadyCardSort Key, SortDirection Direction>
void sort_by(const AppStateCell& cell, UiPort&, ScreenPort& screen, const SettingsStorage&) {
  sort_cards_command(cell, screen, Key, Direction);
}

template <SortDirection Direction>
void sort_direction(const AppStateCell& cell, UiPort&, ScreenPort& screen, const SettingsStorage&) {
  sort_cards_command(cell, screen, std::nullopt, Direction);
}

void about(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage&) {
  const Language language = cell->borrow()->language;
  show_about_box(ui, language);
}

void toggle_card_flag(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  handle_toggle_card_flag(cell, ui, screen, flag_refocus_for_key(cell, screen));
}

// The exam's own clock argument left at the system clock.
void start_exam(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  handle_start_exam(cell, ui, screen);
}

// Slot 0; the frame's menu handler passes the slot itself (frame_menu).
void open_recent_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                      const SettingsStorage& settings) {
  open_recent_deck_command(cell, ui, screen, settings, 0);
}

// The tray's commands and Quit: the frame handles them itself (it owns the window and the tray icon).
void handled_by_frame(const AppStateCell&, UiPort&, ScreenPort&, const SettingsStorage&) {}

constexpr auto kRows = std::to_array<CommandRow>({
    {K::OpenDeck, D::Posted, 32020, "menu_open_deck", "&Open Deck\tCtrl-O", nullptr, open_deck_command},
    {K::OpenRecentDeck, D::Frame, 32040, "", "", nullptr, open_recent_deck},
    {K::Options, D::Posted, 32021, "menu_options", "&Options", nullptr, options_command},
    {K::DeckProperties, D::Posted, 32016, "menu_deck_properties", "Deck &Properties", nullptr,
     deck_properties_command},
    {K::EditDeckProperties, D::Posted, 32017, "menu_edit_deck_properties", "Edit Deck &Metadata",
     &E::deck_commands_enabled, edit_deck_properties_command},
    {K::SyncStatus, D::Posted, 32058, "menu_sync_status", "Sync &Status", nullptr, sync_status_command},
    {K::SyncRemoteDecks, D::Posted, 32059, "menu_sync_remote_decks", "&Remote Decks", nullptr,
     sync_remote_decks_command},
    {K::SyncLogIn, D::Frame, 32060, "menu_sync_auth", "&Log In...", nullptr, sync_log_in_command},
    {K::SyncLogOut, D::Frame, 32061, "", "", nullptr, sync_log_out_command},
    {K::SyncInvalidateToken, D::Posted, 32063, "menu_sync_invalidate_token", "Invalidate This &Token",
     nullptr, sync_invalidate_token_command},
    {K::SyncInvalidateAllTokens, D::Posted, 32064, "menu_sync_invalidate_all_tokens",
     "Invalidate &All Account Tokens...", nullptr, sync_invalidate_all_tokens_command},
    {K::SyncUpload, D::Posted, 32056, "menu_sync_upload", "&Upload with Study History",
     &E::sync_upload_enabled, sync_upload_command},
    {K::SyncDownload, D::Posted, 32057, "menu_sync_download", "&Download Synced Deck",
     &E::sync_download_enabled, sync_download_command},
    {K::LearningDashboard, D::Posted, 32022, "menu_learning_dashboard", "&Learning Dashboard\tCtrl-L",
     nullptr, learning_dashboard_command},
    {K::StartScheduled, D::AtOnce, 0, "menu_start_scheduled", "Start &Scheduled", &E::start_scheduled_enabled,
     flow<handle_start_scheduled>},
    {K::ForceStart, D::AtOnce, 0, "menu_force_start", "&Force Start", &E::force_start_enabled,
     flow<handle_force_start>},
    {K::StartExam, D::AtOnce, 0, "menu_start_exam", "Start E&xam", &E::start_exam_enabled, start_exam},
    {K::StartQuiz, D::AtOnce, 0, "menu_start_quiz", "Start Qui&z", &E::start_quiz_enabled,
     flow<handle_start_quiz>},
    {K::GenerateAudio, D::Posted, 32031, "menu_generate_audio", "&Generate Audio", &E::generate_audio_enabled,
     generate_audio_command},
    {K::RemoveInoperativeAudio, D::Posted, 32062, "menu_remove_inoperative_audio",
     "Remove &Inoperative Audio from Deck", &E::deck_commands_enabled,
     flow<remove_inoperative_audio_command>},
    {K::ExportDeckBundle, D::Posted, 32032, "menu_export_deck_bundle", "E&xport Full Deck...",
     &E::deck_commands_enabled, export_deck_bundle_command},
    {K::ExportDeckBundleWithStudyHistory, D::Posted, 32034, "menu_export_deck_bundle_with_study_history",
     "Export Full Deck with Study &History...", &E::deck_commands_enabled,
     export_deck_bundle_with_study_history_command},
    {K::WriteDeckBundleBackup, D::Posted, 32033, "menu_write_deck_bundle_backup", "Full Deck &Backup",
     &E::deck_commands_enabled, write_deck_bundle_backup_command},
    {K::RestoreDeckBundle, D::Posted, 32035, "menu_restore_deck_bundle", "Restore Full &Deck...",
     &E::deck_commands_enabled, restore_deck_bundle_command},
    {K::ScrubReviewDatabase, D::Posted, 32014, "menu_scrub_review_database", "&Scrub Review Database",
     &E::deck_commands_enabled, flow<scrub_review_database_command>},
    {K::ReclaimDatabaseSpace, D::Posted, 32015, "menu_reclaim_database_space", "&Reclaim Database Space",
     &E::deck_commands_enabled, flow<reclaim_database_space_command>},
    {K::WipeBackupDirectory, D::Posted, 32055, "menu_wipe_backup_directory", "&Wipe Backup Directory",
     nullptr, flow<wipe_backup_directory_command>},
    {K::Quit, D::Frame, 0, "menu_quit", "&Quit", nullptr, handled_by_frame},
    {K::AddCard, D::Posted, 32023, "menu_add_card", "&Add Card\tCtrl-N", &E::deck_commands_enabled,
     flow<handle_add_card>},
    {K::AddCardBatch, D::Posted, 32024, "menu_add_card_batch", "Add Card &Batch", &E::deck_commands_enabled,
     flow<add_card_batch_command>},
    {K::EditCard, D::Posted, 32025, "menu_edit_card", "&Edit Selected Card\tCtrl-E", &E::edit_card_enabled,
     flow<edit_card_command>},
    {K::RemoveCard, D::Posted, 32011, "menu_remove_card", "&Remove Selected Card\tDelete",
     &E::remove_card_enabled, flow<handle_remove_selected_card>},
    {K::CardDetails, D::Posted, 32054, "menu_card_details", "Card De&tails\tAlt-Enter",
     &E::card_details_enabled, flow<handle_card_details>},
    {K::ResolveDuplicatePrompts, D::Posted, 32030, "menu_resolve_duplicate_prompts",
     "Resolve &Duplicate Prompts", &E::resolve_duplicate_prompts_enabled,
     flow<resolve_duplicate_prompts_command>},
    {K::ToggleCardFlag, D::AtOnce, 0, "menu_toggle_card_flag", "&Flag Selected Card\tCtrl-F",
     &E::toggle_card_flag_enabled, toggle_card_flag},
    {K::ToggleCardSuspension, D::AtOnce, 0, "menu_toggle_card_suspension", "Su&spend Selected Card",
     &E::toggle_card_suspension_enabled, flow<handle_toggle_card_suspension>},
    {K::ToggleCardDeferral, D::AtOnce, 0, "menu_toggle_card_deferral",
     "&Defer Selected Card until Tomorrow\tCtrl-D", &E::toggle_card_deferral_enabled,
     flow<handle_toggle_card_deferral>},
    {K::FlagAllShownCards, D::Posted, 32050, "menu_flag_all_shown_cards", "Flag All S&hown Cards",
     &E::flag_all_shown_cards_enabled, bulk<BulkShownCardAction::Flag>},
    {K::UnflagAllShownCards, D::Posted, 32051, "menu_unflag_all_shown_cards", "&Unflag All Shown Cards",
     &E::unflag_all_shown_cards_enabled, bulk<BulkShownCardAction::Unflag>},
    {K::SuspendAllShownCards, D::Posted, 32052, "menu_suspend_all_shown_cards", "Suspend All Sho&wn Cards",
     &E::suspend_all_shown_cards_enabled, bulk<BulkShownCardAction::Suspend>},
    {K::UnsuspendAllShownCards, D::Posted, 32053, "menu_unsuspend_all_shown_cards",
     "Unsuspend All Shown &Cards", &E::unsuspend_all_shown_cards_enabled,
     bulk<BulkShownCardAction::Unsuspend>},
    {K::ReviewFlaggedCards, D::AtOnce, 0, "menu_review_flagged_cards", "Study Fla&gged",
     &E::review_flagged_cards_enabled, flow<handle_review_flagged_cards>},
    {K::ToggleCardReversal, D::AtOnce, 0, "menu_toggle_card_reversal", "Add Re&verse Card\tCtrl-R",
     &E::toggle_card_reversal_enabled, flow<handle_toggle_card_reversal>},
    {K::ToggleCardReversalExclusion, D::AtOnce, 0, "menu_toggle_card_reversal_exclusion",
     "Mark Selected Card &Non-Reversible", &E::toggle_card_reversal_exclusion_enabled,
     flow<handle_toggle_card_reversal_exclusion>},
    {K::MakeEligibleCardsReversible, D::Posted, 32012, "menu_make_eligible_cards_reversible",
     "Make Possible Cards &Reversible", &E::make_eligible_cards_reversible_enabled,
     flow<make_eligible_cards_reversible_command>},
    {K::UndoLastBulkReversal, D::Posted, 32013, "menu_undo_last_bulk_reversal", "Undo Last B&ulk Reversal",
     &E::undo_last_bulk_reversal_enabled, flow<undo_last_bulk_reversal_command>},
    {K::SortDeckOrder, D::AtOnce, 0, "menu_sort_deck_order", "&Deck Order", nullptr,
     sort_by<ReadyCardSort::DeckOrder, SortDirection::Ascending>},
    {K::SortNextScheduled, D::AtOnce, 0, "menu_sort_next_scheduled", "&Next Scheduled Review", nullptr,
     sort_by<ReadyCardSort::NextScheduledReview, SortDirection::Ascending>},
    {K::SortLastReviewed, D::AtOnce, 0, "menu_sort_last_reviewed", "&Last Reviewed", nullptr,
     sort_by<ReadyCardSort::LastReviewed, SortDirection::Descending>},
    {K::SortPromptText, D::AtOnce, 0, "menu_sort_prompt_text", "&Prompt Text", nullptr,
     sort_by<ReadyCardSort::PromptText, SortDirection::Ascending>},
    {K::SortResponseText, D::AtOnce, 0, "menu_sort_response_text", "&Response Text", nullptr,
     sort_by<ReadyCardSort::ResponseText, SortDirection::Ascending>},
    {K::SortEstimatedRecall, D::AtOnce, 0, "menu_sort_estimated_recall", "&Estimated Recall", nullptr,
     sort_by<ReadyCardSort::EstimatedRecall, SortDirection::Ascending>},
    {K::SortAscending, D::AtOnce, 0, "menu_sort_ascending", "&Ascending", nullptr,
     sort_direction<SortDirection::Ascending>},
    {K::SortDescending, D::AtOnce, 0, "menu_sort_descending", "Descendin&g", nullptr,
     sort_direction<SortDirection::Descending>},
    {K::UserGuide, D::Posted, 32026, "menu_user_guide", "&User Guide", nullptr, open_user_guide_command},
    {K::ReportBug, D::Posted, 32028, "menu_report_bug", "Report &Bug", nullptr, report_bug_command},
    {K::ProjectWiki, D::Posted, 32029, "menu_project_wiki", "Project &Wiki", nullptr, project_wiki_command},
    {K::About, D::Posted, 32027, "menu_about", "&About Brelin", nullptr, about},
    {K::RestoreFromTray, D::Frame, 32001, "", "", nullptr, handled_by_frame},
    {K::QuitFromTray, D::Frame, 32002, "", "", nullptr, handled_by_frame},
});

// Row i of this copy is the row of kind i, so a kind finds its row by position.
constexpr auto kRowsByKind = [] {
  std::array<CommandRow, kRows.size()> by_kind{};
  for (const CommandRow& row : kRows) by_kind[static_cast<std::size_t>(row.kind)] = row;
  return by_kind;
}();
static_assert(kRows.size() == static_cast<std::size_t>(K::Quit) + 1, "Quit is the last kind");
static_assert(
    [] {
      for (std::size_t i = 0; i < kRowsByKind.size(); ++i) {
        if (static_cast<std::size_t>(kRowsByKind[i].kind) != i || kRowsByKind[i].flow == nullptr)
          return false;
      }
      return true;
    }(),
    "every command kind needs exactly one row");

constexpr std::size_t kFlagItemCount =
    static_cast<std::size_t>(std::ranges::count_if(kRows, [](const CommandRow& row) { return row.enabled; }));

constexpr auto kFlagItems = [] {
  std::array<MenuFlagItem, kFlagItemCount> items{};
  std::size_t next = 0;
  for (const CommandRow& row : kRows) {
    if (row.enabled != nullptr) items[next++] = {row.xrc_name, row.enabled};
  }
  return items;
}();

constexpr std::size_t kNamedRowCount = static_cast<std::size_t>(
    std::ranges::count_if(kRows, [](const CommandRow& row) { return !row.xrc_name.empty(); }));

constexpr auto kMenuItemNames = [] {
  std::array<std::string_view, kNamedRowCount> names{};
  std::size_t next = 0;
  for (const CommandRow& row : kRows) {
    if (!row.xrc_name.empty()) names[next++] = row.xrc_name;
  }
  return names;
}();

}  // namespace

std::span<const CommandRow> command_table() { return kRows; }

const CommandRow& command_row(MenuCommandKind kind) { return kRowsByKind[static_cast<std::size_t>(kind)]; }

std::span<const MenuFlagItem> menu_flag_items() { return kFlagItems; }

std::span<const std::string_view> menu_item_names() { return kMenuItemNames; }

}  // namespace brelin
