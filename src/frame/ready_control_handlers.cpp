// The card list, the card filters and the frame's menu-open and context-menu events, wired to their flows.
#include <utility>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "commands/ready_list_commands.h"
#include "commands/ready_screen_flows.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

void ready_list_selection_changed(FrameContext& context, wxCommandEvent& event) {
  if (context.screen.filling_card_list()) return;
  if (const int row = event.GetSelection(); row >= 0) {
    on_card_list_selection(context.cell, context.screen, static_cast<std::size_t>(row));
  }
}

void ready_list_double_clicked(FrameContext& context, wxCommandEvent& event) {
  const int row = event.GetSelection();
  on_card_list_activated(context.cell, context.ui, context.screen,
                         row >= 0 ? std::optional<std::size_t>(row) : std::nullopt);
}

// A right press on a row that is not selected selects it first, so its context menu is the row's.
void select_row_under_pointer(FrameContext& context, wxMouseEvent& event) {
  event.Skip();
  VirtualCardList* list = context.frame.list_ready_cards.get();
  if (list == nullptr) return;
  list->SetFocus();
  const int row = list->HitTest(event.GetPosition());
  if (row == wxNOT_FOUND || list->IsSelected(row)) return;
  list->SetSelection(row);
  on_card_list_selection(context.cell, context.screen, static_cast<std::size_t>(row));
}

void ready_filter_choice_changed(FrameContext& context, wxCommandEvent& event) {
  on_filter_choice(context.cell, context.screen, event.GetSelection());
}

// The event's text; an empty one is read again from the field.
void ready_filter_text_changed(FrameContext& context, wxCommandEvent& event) {
  event.Skip();
  std::string text = event.GetString().utf8_string();
  if (event.GetString().empty()) {
    if (wxTextCtrl* field = context.frame.text_ready_card_filter.get())
      text = field->GetValue().utf8_string();
  }
  on_filter_text(context.cell, context.screen, std::move(text));
}

}  // namespace

void bind_card_list_and_filters(const FrameContextRef& context) {
  const MainFrame& f = context->frame;
  if (VirtualCardList* list = f.list_ready_cards.get()) {
    list->Bind(wxEVT_LISTBOX,
               [context](wxCommandEvent& event) { ready_list_selection_changed(*context, event); });
    list->Bind(wxEVT_LISTBOX_DCLICK,
               [context](wxCommandEvent& event) { ready_list_double_clicked(*context, event); });
    // The press selects; the toolkit then sends the one context-menu event
    // (show_card_context_menu_on_request).
    list->Bind(wxEVT_RIGHT_DOWN,
               [context](wxMouseEvent& event) { select_row_under_pointer(*context, event); });
  }
  if (wxFrame* frame = f.frame.get()) {
    frame->Bind(wxEVT_CONTEXT_MENU,
                [context](wxContextMenuEvent& event) { show_card_context_menu_on_request(*context, event); });
  }
  if (wxChoice* choice = f.choice_ready_card_filter.get()) {
    choice->Bind(wxEVT_CHOICE,
                 [context](wxCommandEvent& event) { ready_filter_choice_changed(*context, event); });
  }
  if (wxTextCtrl* text = f.text_ready_card_filter.get()) {
    text->Bind(wxEVT_TEXT, [context](wxCommandEvent& event) { ready_filter_text_changed(*context, event); });
  }
}

void update_menus_on_menu_open(FrameContext& context, wxMenuEvent& event) {
  // The window's own texts (the login and recent decks among them) stay as the flow that changed them last
  // drew them: an opening reads neither brelin.ini nor the credential store.
  refresh_card_menus(context.cell, context.screen);
  event.Skip();
}

void show_card_context_menu_on_request(FrameContext& context, wxContextMenuEvent& event) {
  VirtualCardList* list = context.frame.list_ready_cards.get();
  if (list != nullptr && (list->shows(event.GetEventObject()) || list->HasFocus())) {
    // A mouse request opens the menu at the pointer, a key (Menu, Shift+F10) at the list's default place.
    const wxPoint at = event.GetPosition();
    context.screen.show_card_context_menu(at == wxDefaultPosition ? std::nullopt
                                                                  : std::optional(list->ScreenToClient(at)));
    event.Skip(false);
    return;
  }
  event.Skip();
}

}  // namespace brelin
