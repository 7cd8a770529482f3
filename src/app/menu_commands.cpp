/*
 * Holds the main window's commands in one constant table and derives everything else from it at
 * compile time: a copy indexed by kind, the list of items with an enable flag, and the list of XRC
 * names. The functions at the end only hand out these arrays or look a row up, so nothing needs
 * initialising and no call order matters. A new command needs an enumerator before Quit and a row
 * here; the derived lists then grow by themselves. Row order is menu order and carries over to
 * both lists, whereas the enumerators follow an order of their own.
 */
#include "app/menu_commands.h"

#include <algorithm>
#include <array>

namespace brelin {
namespace {

using K = MenuCommandKind;
using D = CommandDelivery;
using E = MenuEnableState;

// Posted rows carry an id and rows that run at once carry 0. The nonzero ids are all different,
// but no assertion checks that, so compare a new id with the existing ones. In a label, "&" marks
// the access key and the text after the tab is the shortcut. Ten rows share deck_commands_enabled,
// so that flag switches them as a group; the other flags belong to one row each. Log Out has
// neither name nor label because the login item changes its own text between Log In and Log Out.
constexpr auto kRows = std::to_array<CommandRow>({
    {K::OpenDeck, D::Posted, 32020, "menu_open_deck", "&Open Deck\tCtrl-O", nullptr},
    {K::OpenRecentDeck, D::Frame, 32040, "", "", nullptr},
    {K::Options, D::Posted, 32021, "menu_options", "&Options", nullptr},
    {K::DeckProperties, D::Posted, 32016, "menu_deck_properties", "Deck &Properties", nullptr},
    {K::EditDeckProperties, D::Posted, 32017, "menu_edit_deck_properties", "Edit Deck &Metadata",
     &E::deck_commands_enabled},
    {K::SyncStatus, D::Posted, 32058, "menu_sync_status", "Sync &Status", nullptr},
    {K::SyncRemoteDecks, D::Posted, 32059, "menu_sync_remote_decks", "&Remote Decks", nullptr},
    {K::SyncLogIn, D::Frame, 32060, "menu_sync_auth", "&Log In...", nullptr},
    {K::SyncLogOut, D::Frame, 32061, "", "", nullptr},
    {K::SyncInvalidateToken, D::Posted, 32063, "menu_sync_invalidate_token", "Invalidate This &Token",
     nullptr},
    {K::SyncInvalidateAllTokens, D::Posted, 32064, "menu_sync_invalidate_all_tokens",
     "Invalidate &All Account Tokens...", nullptr},
    {K::SyncUpload, D::Posted, 32056, "menu_sync_upload", "&Upload with Study History",
     &E::sync_upload_enabled},
    {K::SyncDownload, D::Posted, 32057, "menu_sync_download", "&Download Synced Deck",
     &E::sync_download_enabled},
    {K::LearningDashboard, D::Posted, 32022, "menu_learning_dashboard", "&Learning Dashboard\tCtrl-L",
     nullptr},
    {K::StartScheduled, D::AtOnce, 0, "menu_start_scheduled", "Start &Scheduled",
     &E::start_scheduled_enabled},
    {K::ForceStart, D::AtOnce, 0, "menu_force_start", "&Force Start", &E::force_start_enabled},
    {K::StartExam, D::AtOnce, 0, "menu_start_exam", "Start E&xam", &E::start_exam_enabled},
    {K::StartQuiz, D::AtOnce, 0, "menu_start_quiz", "Start Qui&z", &E::start_quiz_enabled},
    {K::GenerateAudio, D::Posted, 32031, "menu_generate_audio", "&Generate Audio",
     &E::generate_audio_enabled},
    {K::RemoveInoperativeAudio, D::Posted, 32062, "menu_remove_inoperative_audio",
     "Remove &Inoperative Audio from Deck", &E::deck_commands_enabled},
    {K::ExportDeckBundle, D::Posted, 32032, "menu_export_deck_bundle", "E&xport Full Deck...",
     &E::deck_commands_enabled},
    {K::ExportDeckBundleWithStudyHistory, D::Posted, 32034, "menu_export_deck_bundle_with_study_history",
     "Export Full Deck with Study &History...", &E::deck_commands_enabled},
    {K::WriteDeckBundleBackup, D::Posted, 32033, "menu_write_deck_bundle_backup", "Full Deck &Backup",
     &E::deck_commands_enabled},
    {K::RestoreDeckBundle, D::Posted, 32035, "menu_restore_deck_bundle", "Restore Full &Deck...",
     &E::deck_commands_enabled},
    {K::ScrubReviewDatabase, D::Posted, 32014, "menu_scrub_review_database", "&Scrub Review Database",
     &E::deck_commands_enabled},
    {K::ReclaimDatabaseSpace, D::Posted, 32015, "menu_reclaim_database_space", "&Reclaim Database Space",
     &E::deck_commands_enabled},
    {K::WipeBackupDirectory, D::Posted, 32055, "menu_wipe_backup_directory", "&Wipe Backup Directory",
     nullptr},
    {K::Quit, D::Frame, 0, "menu_quit", "&Quit", nullptr},
    {K::AddCard, D::Posted, 32023, "menu_add_card", "&Add Card\tCtrl-N", &E::deck_commands_enabled},
    {K::AddCardBatch, D::Posted, 32024, "menu_add_card_batch", "Add Card &Batch", &E::deck_commands_enabled},
    {K::EditCard, D::Posted, 32025, "menu_edit_card", "&Edit Selected Card\tCtrl-E", &E::edit_card_enabled},
    {K::RemoveCard, D::Posted, 32011, "menu_remove_card", "&Remove Selected Card\tDelete",
     &E::remove_card_enabled},
    {K::CardDetails, D::Posted, 32054, "menu_card_details", "Card De&tails\tAlt-Enter",
     &E::card_details_enabled},
    {K::ResolveDuplicatePrompts, D::Posted, 32030, "menu_resolve_duplicate_prompts",
     "Resolve &Duplicate Prompts", &E::resolve_duplicate_prompts_enabled},
    {K::ToggleCardFlag, D::AtOnce, 0, "menu_toggle_card_flag", "&Flag Selected Card\tCtrl-F",
     &E::toggle_card_flag_enabled},
    {K::ToggleCardSuspension, D::AtOnce, 0, "menu_toggle_card_suspension", "Su&spend Selected Card",
     &E::toggle_card_suspension_enabled},
    {K::ToggleCardDeferral, D::AtOnce, 0, "menu_toggle_card_deferral",
     "&Defer Selected Card until Tomorrow\tCtrl-D", &E::toggle_card_deferral_enabled},
    {K::FlagAllShownCards, D::Posted, 32050, "menu_flag_all_shown_cards", "Flag All S&hown Cards",
     &E::flag_all_shown_cards_enabled},
    {K::UnflagAllShownCards, D::Posted, 32051, "menu_unflag_all_shown_cards", "&Unflag All Shown Cards",
     &E::unflag_all_shown_cards_enabled},
    {K::SuspendAllShownCards, D::Posted, 32052, "menu_suspend_all_shown_cards", "Suspend All Sho&wn Cards",
     &E::suspend_all_shown_cards_enabled},
    {K::UnsuspendAllShownCards, D::Posted, 32053, "menu_unsuspend_all_shown_cards",
     "Unsuspend All Shown &Cards", &E::unsuspend_all_shown_cards_enabled},
    {K::ReviewFlaggedCards, D::AtOnce, 0, "menu_review_flagged_cards", "Study Fla&gged",
     &E::review_flagged_cards_enabled},
    {K::ToggleCardReversal, D::AtOnce, 0, "menu_toggle_card_reversal", "Add Re&verse Card\tCtrl-R",
     &E::toggle_card_reversal_enabled},
    {K::ToggleCardReversalExclusion, D::AtOnce, 0, "menu_toggle_card_reversal_exclusion",
     "Mark Selected Card &Non-Reversible", &E::toggle_card_reversal_exclusion_enabled},
    {K::MakeEligibleCardsReversible, D::Posted, 32012, "menu_make_eligible_cards_reversible",
     "Make Possible Cards &Reversible", &E::make_eligible_cards_reversible_enabled},
    {K::UndoLastBulkReversal, D::Posted, 32013, "menu_undo_last_bulk_reversal", "Undo Last B&ulk Reversal",
     &E::undo_last_bulk_reversal_enabled},
    {K::SortDeckOrder, D::AtOnce, 0, "menu_sort_deck_order", "&Deck Order", nullptr},
    {K::SortNextScheduled, D::AtOnce, 0, "menu_sort_next_scheduled", "&Next Scheduled Review", nullptr},
    {K::SortLastReviewed, D::AtOnce, 0, "menu_sort_last_reviewed", "&Last Reviewed", nullptr},
    {K::SortPromptText, D::AtOnce, 0, "menu_sort_prompt_text", "&Prompt Text", nullptr},
    {K::SortResponseText, D::AtOnce, 0, "menu_sort_response_text", "&Response Text", nullptr},
    {K::SortEstimatedRecall, D::AtOnce, 0, "menu_sort_estimated_recall", "&Estimated Recall", nullptr},
    {K::SortAscending, D::AtOnce, 0, "menu_sort_ascending", "&Ascending", nullptr},
    {K::SortDescending, D::AtOnce, 0, "menu_sort_descending", "Descendin&g", nullptr},
    {K::UserGuide, D::Posted, 32026, "menu_user_guide", "&User Guide", nullptr},
    {K::ReportBug, D::Posted, 32028, "menu_report_bug", "Report &Bug", nullptr},
    {K::ProjectWiki, D::Posted, 32029, "menu_project_wiki", "Project &Wiki", nullptr},
    {K::About, D::Posted, 32027, "menu_about", "&About Brelin", nullptr},
    {K::RestoreFromTray, D::Frame, 32001, "", "", nullptr},
    {K::QuitFromTray, D::Frame, 32002, "", "", nullptr},
    {K::PlaySelectedCardAudio, D::Unlisted, 0, "", "", nullptr},
});

// Row i of this copy is the row of kind i, so a kind finds its row by position.
constexpr auto kRowsByKind = [] {
  // Needed because the two orders differ: OpenRecentDeck is the second row of the table but has
  // the value 38, so its row is copied to index 38.
  std::array<CommandRow, kRows.size()> by_kind{};
  // A second row of the same kind would overwrite the first. A kind beyond the array would index
  // out of bounds, which is an error during constant evaluation and stops the build.
  for (const CommandRow& row : kRows) by_kind[static_cast<std::size_t>(row.kind)] = row;
  return by_kind;
}();
// The count is taken from Quit's value, 60, plus one, so the table must have 61 rows. An
// enumerator placed after Quit would not be counted.
static_assert(kRows.size() == kMenuCommandKindCount, "Quit is the last kind");
// Compares each entry's kind with its index. If the row for kind 38 were missing, index 38 would
// keep its value-initialised entry of kind 0, and the build would stop here.
static_assert(
    [] {
      for (std::size_t i = 0; i < kRowsByKind.size(); ++i) {
        if (static_cast<std::size_t>(kRowsByKind[i].kind) != i) return false;
      }
      return true;
    }(),
    "every command kind needs exactly one row");

// An array's size must be known before it can be filled, so the rows are counted in a pass of
// their own. A member pointer converts to false when null, which makes this the same test as in
// the loop below.
constexpr std::size_t kFlagItemCount =
    static_cast<std::size_t>(std::ranges::count_if(kRows, [](const CommandRow& row) { return row.enabled; }));

// The condition must match the one behind kFlagItemCount. A narrower one would leave empty items
// at the end, and a wider one would write past the array and fail to compile. 33 of the 61 rows
// pass.
constexpr auto kFlagItems = [] {
  std::array<MenuFlagItem, kFlagItemCount> items{};
  std::size_t next = 0;
  for (const CommandRow& row : kRows) {
    if (row.enabled != nullptr) items[next++] = {row.xrc_name, row.enabled};
  }
  return items;
}();

// Five rows have no name: the recent decks, Log Out, the two tray commands and the audio command.
// That leaves 56.
constexpr std::size_t kNamedRowCount = static_cast<std::size_t>(
    std::ranges::count_if(kRows, [](const CommandRow& row) { return !row.xrc_name.empty(); }));

// Filled by the same count-then-copy scheme as kFlagItems, so here too the two conditions have to
// stay alike.
constexpr auto kMenuItemNames = [] {
  std::array<std::string_view, kNamedRowCount> names{};
  std::size_t next = 0;
  for (const CommandRow& row : kRows) {
    if (!row.xrc_name.empty()) names[next++] = row.xrc_name;
  }
  return names;
}();

}  // namespace

// The span refers to static storage and stays valid for the whole run, as do the two spans
// returned further down.
std::span<const CommandRow> command_table() { return kRows; }

// A direct array access without a range check: `kind` must be one of the enumerators, not a number
// cast from elsewhere.
const CommandRow& command_row(MenuCommandKind kind) { return kRowsByKind[static_cast<std::size_t>(kind)]; }

// Reads the flag through the row's member pointer, so no switch over kinds has to be kept up to
// date. With a default MenuEnableState, Options gives true because it has no flag, and AddCard
// gives false because deck_commands_enabled is false.
bool command_enabled(const MenuEnableState& menu, MenuCommandKind kind) {
  const auto flag = command_row(kind).enabled;
  return flag == nullptr || menu.*flag;
}

// Each item pairs a name with a member pointer, so a caller can apply a whole MenuEnableState in
// one loop.
std::span<const MenuFlagItem> menu_flag_items() { return kFlagItems; }

std::span<const std::string_view> menu_item_names() { return kMenuItemNames; }

}  // namespace brelin
