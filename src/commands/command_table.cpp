/*
 * Maps each menu command kind to a function of one shared signature and runs it by kind. Flows
 * that take other arguments are bent to that signature by small adapters and templates, with
 * constants such as a sort key or a bulk action fixed as template arguments. The rows are written
 * once as pairs of kind and flow, then turned at compile time into an array indexed by the kind's
 * number. Compile-time checks stop a build in which a kind has no flow or a row is doubled, so the
 * lookup at run time needs no null check.
 */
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

// The flows that take fewer arguments than a row's flow, widened to its one signature.
template <void (*Flow)(const AppStateCell&, UiPort&, ScreenPort&)>
void flow(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  // Flow is a template argument, so each instantiation is a plain function whose address fits
  // CommandFlow and can sit in a constexpr table. The settings are dropped here; a flow that needs
  // them has to take the full signature and go into its row directly.
  Flow(cell, ui, screen);
}

// The action is fixed at compile time, so the bulk rows share this body and differ only in Action.
template <BulkShownCardAction Action>
void bulk(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  bulk_shown_card_action_command(cell, ui, screen, Action);
}

// Key and direction travel together, so picking a key also passes its direction: SortLastReviewed
// passes Descending, the other key rows Ascending, whatever direction was in use before.
template <ReadyCardSort Key, SortDirection Direction>
void sort_by(const AppStateCell& cell, UiPort&, ScreenPort& screen, const SettingsStorage&) {
  sort_cards_command(cell, screen, Key, Direction);
}

// Names a direction but no key; the null key is how sort_cards_command can tell this call from one
// that picks a key.
template <SortDirection Direction>
void sort_direction(const AppStateCell& cell, UiPort&, ScreenPort& screen, const SettingsStorage&) {
  sort_cards_command(cell, screen, std::nullopt, Direction);
}

void about(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage&) {
  // The language is copied and the temporary borrow ends with this statement, so none is held
  // while the box is open.
  const Language language = cell->borrow()->language;
  show_about_box(ui, language);
}

void toggle_card_flag(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  // The focus is read while the arguments are evaluated, before the toggle runs and can redraw the
  // screen.
  toggle_card_flag_command(cell, ui, screen, flag_refocus_for_key(cell, screen));
}

// The exam's own clock argument left at the system clock.
void start_exam(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage&) {
  start_exam_command(cell, ui, screen);
}

// Slot 0; the frame's menu handler passes the slot itself (frame_menu).
void open_recent_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                      const SettingsStorage& settings) {
  // CommandFlow has no slot parameter, so the slot has to be a constant here.
  open_recent_deck_command(cell, ui, screen, settings, 0);
}

void play_selected_card_audio(const AppStateCell& cell, UiPort&, ScreenPort& screen, const SettingsStorage&) {
  on_card_audio(cell, screen, AudioTarget::SelectedCard);
}

// The tray's commands and Quit: the frame handles them itself (it owns the window and the tray icon).
void handled_by_frame(const AppStateCell&, UiPort&, ScreenPort&, const SettingsStorage&) {}

// Each row names its kind instead of relying on its position in the list.
struct KindFlow {
  MenuCommandKind kind;
  CommandFlow flow;
};

// Rows may stand in any order, because kFlowsByKind places each one by its kind. std::to_array
// takes the size from the list itself, which lets the size check below notice a row too few or too
// many.
constexpr auto kFlows = std::to_array<KindFlow>({
    {K::OpenDeck, open_deck_command},
    {K::OpenRecentDeck, open_recent_deck},
    {K::Options, options_command},
    {K::DeckProperties, deck_properties_command},
    {K::EditDeckProperties, edit_deck_properties_command},
    {K::SyncStatus, sync_status_command},
    {K::SyncRemoteDecks, sync_remote_decks_command},
    {K::SyncLogIn, sync_log_in_command},
    {K::SyncLogOut, sync_log_out_command},
    {K::SyncInvalidateToken, sync_invalidate_token_command},
    {K::SyncInvalidateAllTokens, sync_invalidate_all_tokens_command},
    {K::SyncUpload, sync_upload_command},
    {K::SyncDownload, sync_download_command},
    {K::LearningDashboard, learning_dashboard_command},
    {K::StartScheduled, flow<start_scheduled_command>},
    {K::ForceStart, flow<force_start_command>},
    {K::StartExam, start_exam},
    {K::StartQuiz, flow<start_quiz_command>},
    {K::GenerateAudio, generate_audio_command},
    {K::RemoveInoperativeAudio, flow<remove_inoperative_audio_command>},
    {K::ExportDeckBundle, export_deck_bundle_command},
    {K::ExportDeckBundleWithStudyHistory, export_deck_bundle_with_study_history_command},
    {K::WriteDeckBundleBackup, write_deck_bundle_backup_command},
    {K::RestoreDeckBundle, restore_deck_bundle_command},
    {K::ScrubReviewDatabase, flow<scrub_review_database_command>},
    {K::ReclaimDatabaseSpace, flow<reclaim_database_space_command>},
    {K::WipeBackupDirectory, flow<wipe_backup_directory_command>},
    {K::Quit, handled_by_frame},
    {K::AddCard, flow<add_card_command>},
    {K::AddCardBatch, flow<add_card_batch_command>},
    {K::EditCard, flow<edit_card_command>},
    {K::RemoveCard, flow<remove_selected_card_command>},
    {K::CardDetails, flow<card_details_command>},
    {K::ResolveDuplicatePrompts, flow<resolve_duplicate_prompts_command>},
    {K::ToggleCardFlag, toggle_card_flag},
    {K::ToggleCardSuspension, flow<toggle_card_suspension_command>},
    {K::ToggleCardDeferral, flow<toggle_card_deferral_command>},
    {K::FlagAllShownCards, bulk<BulkShownCardAction::Flag>},
    {K::UnflagAllShownCards, bulk<BulkShownCardAction::Unflag>},
    {K::SuspendAllShownCards, bulk<BulkShownCardAction::Suspend>},
    {K::UnsuspendAllShownCards, bulk<BulkShownCardAction::Unsuspend>},
    {K::ReviewFlaggedCards, flow<review_flagged_cards_command>},
    {K::ToggleCardReversal, flow<toggle_card_reversal_command>},
    {K::ToggleCardReversalExclusion, flow<toggle_card_reversal_exclusion_command>},
    {K::MakeEligibleCardsReversible, flow<make_eligible_cards_reversible_command>},
    {K::UndoLastBulkReversal, flow<undo_last_bulk_reversal_command>},
    {K::SortDeckOrder, sort_by<ReadyCardSort::DeckOrder, SortDirection::Ascending>},
    {K::SortNextScheduled, sort_by<ReadyCardSort::NextScheduledReview, SortDirection::Ascending>},
    {K::SortLastReviewed, sort_by<ReadyCardSort::LastReviewed, SortDirection::Descending>},
    {K::SortPromptText, sort_by<ReadyCardSort::PromptText, SortDirection::Ascending>},
    {K::SortResponseText, sort_by<ReadyCardSort::ResponseText, SortDirection::Ascending>},
    {K::SortEstimatedRecall, sort_by<ReadyCardSort::EstimatedRecall, SortDirection::Ascending>},
    {K::SortAscending, sort_direction<SortDirection::Ascending>},
    {K::SortDescending, sort_direction<SortDirection::Descending>},
    {K::UserGuide, open_user_guide_command},
    {K::ReportBug, report_bug_command},
    {K::ProjectWiki, project_wiki_command},
    {K::About, about},
    {K::RestoreFromTray, handled_by_frame},
    {K::QuitFromTray, handled_by_frame},
    {K::PlaySelectedCardAudio, play_selected_card_audio},
});

// Flow i is the flow of kind i.
constexpr auto kFlowsByKind = [] {
  // The braces start every slot as null, which marks a kind without a row for the check below.
  std::array<CommandFlow, kMenuCommandKindCount> by_kind{};
  // A second row for the same kind would silently overwrite the first here; only the two checks
  // together catch that.
  for (const KindFlow& row : kFlows) by_kind[static_cast<std::size_t>(row.kind)] = row.flow;
  return by_kind;
}();
static_assert(kFlows.size() == kMenuCommandKindCount, "one flow per command kind");
// Neither check is enough alone. With kinds A, B, C and rows A, A, B the count is right, but C's
// slot stays null and this one fails. With rows A, A, B, C no slot is null, but four rows for
// three kinds fail the size check.
static_assert(std::ranges::none_of(kFlowsByKind, [](CommandFlow flow) { return flow == nullptr; }),
              "every command kind needs exactly one flow");

}  // namespace

// Plain array access without a bounds check: kind must be a real command kind, numbered below
// kMenuCommandKindCount.
CommandFlow command_flow(MenuCommandKind kind) { return kFlowsByKind[static_cast<std::size_t>(kind)]; }

void run_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                 MenuCommandKind kind) {
  // The call is unconditional; kinds handled by the frame reach an empty function rather than a
  // null pointer.
  command_flow(kind)(cell, ui, screen, settings);
}

}  // namespace brelin
