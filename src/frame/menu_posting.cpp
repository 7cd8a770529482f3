// The command table bound to the menu: items that post their id, items that run at once, and the frame-wide
// dispatcher.
#include <utility>

#include <wx/frame.h>

#include "commands/command_table.h"
#include "commands/menu_dispatch.h"
#include "commands/resident_tray.h"
#include "commands/sync_command_support.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

// Binds on the frame, filtered by the item's id, not on the item itself. A handle without a frame
// binds nothing.
template <class Handler>
void bind_item(const MenuItemHandle& item, Handler handler) {
  if (wxFrame* frame = item.frame()) frame->Bind(wxEVT_MENU, std::move(handler), item.id());
}

MenuItemHandle item_of(const MainFrame& frame, MenuCommandKind kind) {
  return frame.menu_item(command_row(kind).xrc_name);
}

// Receives menu events of the frame whatever their id. An id that names no command is skipped so
// that other handlers can have it. The tray gets the first chance at a command; frame_menu runs it
// when the tray did not.
void dispatch_posted_menu_command(FrameContext& context, wxCommandEvent& event) {
  const auto command =
      event.GetId() >= 0 ? menu_command_from_id(static_cast<std::uint32_t>(event.GetId())) : std::nullopt;
  if (!command) {
    event.Skip();
    return;
  }
  event.Skip(false);
  if (run_tray_command(command->kind, context.tray, context.tray_port)) return;
  frame_menu(context.cell, context.ui, context.screen, context.settings, *command);
}

}  // namespace

// Queues a copy of the event and returns, so the command runs from the event loop after the menu
// click has been handled. The id comes back to dispatch_posted_menu_command as a command id.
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
  // The handle is copied into the handlers and resolved at each click, so a window that is gone by
  // then means no post.
  const WindowHandle<wxFrame> window = frame.frame;
  for (const CommandRow& row : command_table()) {
    if (row.delivery != CommandDelivery::Posted) continue;
    bind_item(frame.menu_item(row.xrc_name), [window, id = row.id](wxCommandEvent& event) {
      event.Skip(false);
      post_menu_command(window, id);
    });
  }
  // The slots share one command kind, and the slot number travels inside the posted id.
  for (std::uint32_t slot = 0; slot < frame.recent_deck_items.size(); ++slot) {
    bind_item(frame.recent_deck_items[slot], [window, slot](wxCommandEvent& event) {
      event.Skip(false);
      post_menu_command(window,
                        menu_command_id({MenuCommandKind::OpenRecentDeck, static_cast<std::uint8_t>(slot)}));
    });
  }
  // One menu item stands for two commands: a stored login makes the click a log-out, otherwise it
  // is a log-in.
  bind_item(item_of(frame, MenuCommandKind::SyncLogIn), [window, context](wxCommandEvent& event) {
    event.Skip(false);
    // Read at each click, since the label may be out of date.
    const MenuCommandKind command =
        has_stored_sync_login(context->settings) ? MenuCommandKind::SyncLogOut : MenuCommandKind::SyncLogIn;
    post_menu_command(window, menu_command_id({command}));
  });
  // Quit runs inside the click and does not pass through the queue or the tray check.
  bind_item(item_of(frame, MenuCommandKind::Quit), [context](wxCommandEvent& event) {
    event.Skip(false);
    run_frame_command(*context, MenuCommandKind::Quit);
  });
}

// Counterpart of bind_posting_items for rows marked AtOnce: the command has run by the time the
// menu event returns, without the dispatcher.
void bind_direct_menu_items(const FrameContextRef& context) {
  for (const CommandRow& row : command_table()) {
    if (row.delivery != CommandDelivery::AtOnce) continue;
    bind_item(context->frame.menu_item(row.xrc_name), [context, kind = row.kind](wxCommandEvent& event) {
      event.Skip(false);
      run_command(context->cell, context->ui, context->screen, context->settings, kind);
    });
  }
}

}  // namespace brelin
