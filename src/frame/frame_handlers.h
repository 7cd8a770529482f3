// The handlers of the main frame, bound once by bind_main_frame_events (frame/main_frame_events.h).
// Internal to src/frame. Every handler consumes the events it acts on and skips the others; none holds a
// borrow of the state while it calls a flow. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "app/menu_commands.h"
#include "frame/frame_context.h"

namespace brelin {

// ---- Keys ----

// A key-down event as the key maps read it: the character and the key code (none when the event gives 0),
// and whether Ctrl is held.
struct FrameKey {
  std::optional<std::uint32_t> character;
  std::optional<std::uint32_t> key_code;
  bool ctrl = false;
};
FrameKey read_key_press(const wxKeyEvent& event);

// Whether the key is Ctrl held with `letter` (as the character in either case, or its control character or
// upper-case key code).
bool is_ctrl_letter(const FrameKey& key, char letter);

// The enabled menu item whose accelerator the key-down is (wxID_NONE when none is, or when the key has
// neither Ctrl nor Alt and edits the text of the editable field it was pressed in).
int menu_shortcut_item(const wxMenuBar& menu_bar, const wxKeyEvent& event);
// Runs that item as its accelerator would; false when there is none.
bool run_menu_shortcut(const MainFrame& frame, const wxKeyEvent& event);
// Alt with the mnemonic letter of a shown, enabled button of the ready screen clicks it at once (without the
// toolkit's delayed click, during which typed keys were lost); false when no such button has the letter.
bool click_ready_button_by_mnemonic(const MainFrame& frame, const wxKeyEvent& event);

// ---- Posted commands ----

// Queues a menu event with `command_id` on the frame; nothing when the frame is gone.
void post_menu_command(const WindowHandle<wxFrame>& frame, std::uint32_t command_id);
// Binds the posting items, the items that run at once (the table's rows) and the frame-wide dispatcher.
void bind_menu_dispatch(const FrameContextRef& context);
void bind_posting_items(const FrameContextRef& context);
void bind_direct_menu_items(const FrameContextRef& context);

// ---- Controls ----

// Runs `kind` as the frame does: Quit asks the window to close, the tray's commands go to the tray, every
// other command runs its row's flow.
void run_frame_command(FrameContext& context, MenuCommandKind kind);
// The buttons that run a command of the table (ui/command_buttons.h), through run_frame_command.
void bind_command_buttons(const FrameContextRef& context);
void bind_card_list_and_filters(const FrameContextRef& context);
void bind_review_buttons(const FrameContextRef& context);
void bind_review_key_handlers(const FrameContextRef& context);
void update_menus_on_menu_open(FrameContext& context, wxMenuEvent& event);
void show_card_context_menu_on_request(FrameContext& context, wxContextMenuEvent& event);

// ---- Closing and minimising ----

void bind_frame_close(const FrameContextRef& context);
void bind_minimize_to_tray(const FrameContextRef& context);

}  // namespace brelin
