// Menu items that post a command id, the items that act at once, and the frame-wide dispatcher.
#include <array>
#include <utility>

#include <wx/frame.h>

#include "commands/card_commands.h"
#include "commands/menu_dispatch.h"
#include "commands/study_pass.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

struct PostedItem {
  MenuItemHandle MainFrame::*item;
  MenuCommandKind command;
};

// The items that post, in the order of the binding table.
constexpr std::array<PostedItem, 36> kPostedItems = {{
    {&MainFrame::menu_open_deck, MenuCommandKind::OpenDeck},
    {&MainFrame::menu_options, MenuCommandKind::Options},
    {&MainFrame::menu_deck_properties, MenuCommandKind::DeckProperties},
    {&MainFrame::menu_edit_deck_properties, MenuCommandKind::EditDeckProperties},
    {&MainFrame::menu_sync_status, MenuCommandKind::SyncStatus},
    {&MainFrame::menu_sync_remote_decks, MenuCommandKind::SyncRemoteDecks},
    {&MainFrame::menu_sync_invalidate_token, MenuCommandKind::SyncInvalidateToken},
    {&MainFrame::menu_sync_invalidate_all_tokens, MenuCommandKind::SyncInvalidateAllTokens},
    {&MainFrame::menu_sync_upload, MenuCommandKind::SyncUpload},
    {&MainFrame::menu_sync_download, MenuCommandKind::SyncDownload},
    {&MainFrame::menu_learning_dashboard, MenuCommandKind::LearningDashboard},
    {&MainFrame::menu_generate_audio, MenuCommandKind::GenerateAudio},
    {&MainFrame::menu_remove_inoperative_audio, MenuCommandKind::RemoveInoperativeAudio},
    {&MainFrame::menu_export_deck_bundle, MenuCommandKind::ExportDeckBundle},
    {&MainFrame::menu_export_deck_bundle_with_study_history,
     MenuCommandKind::ExportDeckBundleWithStudyHistory},
    {&MainFrame::menu_write_deck_bundle_backup, MenuCommandKind::WriteDeckBundleBackup},
    {&MainFrame::menu_restore_deck_bundle, MenuCommandKind::RestoreDeckBundle},
    {&MainFrame::menu_scrub_review_database, MenuCommandKind::ScrubReviewDatabase},
    {&MainFrame::menu_reclaim_database_space, MenuCommandKind::ReclaimDatabaseSpace},
    {&MainFrame::menu_wipe_backup_directory, MenuCommandKind::WipeBackupDirectory},
    {&MainFrame::menu_add_card, MenuCommandKind::AddCard},
    {&MainFrame::menu_add_card_batch, MenuCommandKind::AddCardBatch},
    {&MainFrame::menu_edit_card, MenuCommandKind::EditCard},
    {&MainFrame::menu_remove_card, MenuCommandKind::RemoveCard},
    {&MainFrame::menu_card_details, MenuCommandKind::CardDetails},
    {&MainFrame::menu_resolve_duplicate_prompts, MenuCommandKind::ResolveDuplicatePrompts},
    {&MainFrame::menu_flag_all_shown_cards, MenuCommandKind::FlagAllShownCards},
    {&MainFrame::menu_unflag_all_shown_cards, MenuCommandKind::UnflagAllShownCards},
    {&MainFrame::menu_suspend_all_shown_cards, MenuCommandKind::SuspendAllShownCards},
    {&MainFrame::menu_unsuspend_all_shown_cards, MenuCommandKind::UnsuspendAllShownCards},
    {&MainFrame::menu_make_eligible_cards_reversible, MenuCommandKind::MakeEligibleCardsReversible},
    {&MainFrame::menu_undo_last_bulk_reversal, MenuCommandKind::UndoLastBulkReversal},
    {&MainFrame::menu_user_guide, MenuCommandKind::UserGuide},
    {&MainFrame::menu_report_bug, MenuCommandKind::ReportBug},
    {&MainFrame::menu_project_wiki, MenuCommandKind::ProjectWiki},
    {&MainFrame::menu_about, MenuCommandKind::About},
}};

template <class Handler>
void bind_item(const MenuItemHandle& item, Handler handler) {
  if (wxFrame* frame = item.frame()) frame->Bind(wxEVT_MENU, std::move(handler), item.id());
}

// Whether brelin.ini holds a sync login; read at each click, since the label may be out of date.
bool has_stored_sync_login(const SettingsStorage& settings) {
  auto config = load_settings(settings);
  return config && config->sync_owner_identity.has_value() && config->sync_bearer_token.has_value();
}

void dispatch_posted_menu_command(FrameContext& context, wxCommandEvent& event) {
  const auto command =
      event.GetId() >= 0 ? menu_command_from_id(static_cast<std::uint32_t>(event.GetId())) : std::nullopt;
  if (!command) {
    event.Skip();
    return;
  }
  event.Skip(false);
  frame_menu(context.cell, context.ui, context.screen, context.settings, *command);
}

// A direct item: consumes its event, then runs the flow.
template <class Flow>
void bind_direct(const FrameContextRef& context, const MenuItemHandle& item, Flow flow) {
  bind_item(item, [context, flow](wxCommandEvent& event) {
    event.Skip(false);
    flow(*context);
  });
}

}  // namespace

void post_menu_command(const WindowHandle<wxFrame>& frame, std::uint32_t command_id) {
  wxFrame* window = frame.get();
  if (window == nullptr) return;
  wxCommandEvent posted(wxEVT_MENU, static_cast<int>(command_id));
  posted.SetEventObject(window);
  window->GetEventHandler()->AddPendingEvent(posted);
}

void bind_menu_dispatch(const FrameContextRef& context) {
  if (wxFrame* frame = context->frame.frame.get()) {
    frame->Bind(wxEVT_MENU,
                [context](wxCommandEvent& event) { dispatch_posted_menu_command(*context, event); });
  }
}

void bind_posting_items(const FrameContextRef& context) {
  const MainFrame& frame = context->frame;
  const WindowHandle<wxFrame> window = frame.frame;
  for (const PostedItem& posted : kPostedItems) {
    bind_item(frame.*posted.item, [window, id = menu_command_id({posted.command})](wxCommandEvent& event) {
      event.Skip(false);
      post_menu_command(window, id);
    });
  }
  for (std::uint32_t slot = 0; slot < frame.recent_deck_items.size(); ++slot) {
    bind_item(frame.recent_deck_items[slot], [window, slot](wxCommandEvent& event) {
      event.Skip(false);
      post_menu_command(window,
                        menu_command_id({MenuCommandKind::OpenRecentDeck, static_cast<std::uint8_t>(slot)}));
    });
  }
  bind_item(frame.menu_sync_auth, [window, context](wxCommandEvent& event) {
    event.Skip(false);
    const MenuCommandKind command =
        has_stored_sync_login(context->settings) ? MenuCommandKind::SyncLogOut : MenuCommandKind::SyncLogIn;
    post_menu_command(window, menu_command_id({command}));
  });
  bind_item(frame.menu_quit, [window](wxCommandEvent& event) {
    event.Skip(false);
    if (wxFrame* target = window.get()) target->Close(false);
  });
}

void bind_direct_menu_items(const FrameContextRef& context) {
  const MainFrame& frame = context->frame;
  bind_direct(context, frame.menu_start_scheduled,
              [](FrameContext& c) { handle_start_scheduled(c.cell, c.ui, c.screen); });
  bind_direct(context, frame.menu_force_start,
              [](FrameContext& c) { handle_force_start(c.cell, c.ui, c.screen); });
  bind_direct(context, frame.menu_toggle_card_suspension,
              [](FrameContext& c) { handle_toggle_card_suspension(c.cell, c.ui, c.screen); });
  bind_direct(context, frame.menu_toggle_card_flag, [](FrameContext& c) {
    handle_toggle_card_flag(c.cell, c.ui, c.screen, flag_refocus_for_key(c.cell, c.screen));
  });
  bind_direct(context, frame.menu_review_flagged_cards,
              [](FrameContext& c) { handle_review_flagged_cards(c.cell, c.ui, c.screen); });
  bind_direct(context, frame.menu_toggle_card_deferral,
              [](FrameContext& c) { handle_toggle_card_deferral(c.cell, c.ui, c.screen); });
  bind_direct(context, frame.menu_toggle_card_reversal,
              [](FrameContext& c) { handle_toggle_card_reversal(c.cell, c.ui, c.screen); });
  bind_direct(context, frame.menu_toggle_card_reversal_exclusion,
              [](FrameContext& c) { handle_toggle_card_reversal_exclusion(c.cell, c.ui, c.screen); });
}

}  // namespace brelin
