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
  std::uint32_t command_id;
};

// The items that post, in the order of the binding table.
constexpr std::array<PostedItem, 36> kPostedItems = {{
    {&MainFrame::menu_open_deck, 32020},
    {&MainFrame::menu_options, 32021},
    {&MainFrame::menu_deck_properties, 32016},
    {&MainFrame::menu_edit_deck_properties, 32017},
    {&MainFrame::menu_sync_status, 32058},
    {&MainFrame::menu_sync_remote_decks, 32059},
    {&MainFrame::menu_sync_invalidate_token, 32063},
    {&MainFrame::menu_sync_invalidate_all_tokens, 32064},
    {&MainFrame::menu_sync_upload, 32056},
    {&MainFrame::menu_sync_download, 32057},
    {&MainFrame::menu_learning_dashboard, 32022},
    {&MainFrame::menu_generate_audio, 32031},
    {&MainFrame::menu_remove_inoperative_audio, 32062},
    {&MainFrame::menu_export_deck_bundle, 32032},
    {&MainFrame::menu_export_deck_bundle_with_study_history, 32034},
    {&MainFrame::menu_write_deck_bundle_backup, 32033},
    {&MainFrame::menu_restore_deck_bundle, 32035},
    {&MainFrame::menu_scrub_review_database, 32014},
    {&MainFrame::menu_reclaim_database_space, 32015},
    {&MainFrame::menu_wipe_backup_directory, 32055},
    {&MainFrame::menu_add_card, 32023},
    {&MainFrame::menu_add_card_batch, 32024},
    {&MainFrame::menu_edit_card, 32025},
    {&MainFrame::menu_remove_card, 32011},
    {&MainFrame::menu_card_details, 32054},
    {&MainFrame::menu_resolve_duplicate_prompts, 32030},
    {&MainFrame::menu_flag_all_shown_cards, 32050},
    {&MainFrame::menu_unflag_all_shown_cards, 32051},
    {&MainFrame::menu_suspend_all_shown_cards, 32052},
    {&MainFrame::menu_unsuspend_all_shown_cards, 32053},
    {&MainFrame::menu_make_eligible_cards_reversible, 32012},
    {&MainFrame::menu_undo_last_bulk_reversal, 32013},
    {&MainFrame::menu_user_guide, 32026},
    {&MainFrame::menu_report_bug, 32028},
    {&MainFrame::menu_project_wiki, 32029},
    {&MainFrame::menu_about, 32027},
}};

constexpr std::uint32_t kFirstRecentDeckCommandId = 32040;
constexpr std::uint32_t kSyncLogInCommandId = 32060;
constexpr std::uint32_t kSyncLogOutCommandId = 32061;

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
    bind_item(frame.*posted.item, [window, id = posted.command_id](wxCommandEvent& event) {
      event.Skip(false);
      post_menu_command(window, id);
    });
  }
  for (std::uint32_t slot = 0; slot < frame.recent_deck_items.size(); ++slot) {
    bind_item(frame.recent_deck_items[slot], [window, slot](wxCommandEvent& event) {
      event.Skip(false);
      post_menu_command(window, kFirstRecentDeckCommandId + slot);
    });
  }
  bind_item(frame.menu_sync_auth, [window, context](wxCommandEvent& event) {
    event.Skip(false);
    post_menu_command(window,
                      has_stored_sync_login(context->settings) ? kSyncLogOutCommandId : kSyncLogInCommandId);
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
