// The card list, the card filters, the F5 refresh and the frame's menu-open and context-menu events.
#include <utility>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "commands/card_commands.h"
#include "commands/sync_login_commands.h"
#include "frame/frame_handlers.h"

namespace brelin {
namespace {

constexpr std::uint32_t kDeleteKey = 127;

void ready_list_selection_changed(FrameContext& context, wxCommandEvent& event) {
  const int row = event.GetSelection();
  if (row < 0) return;
  if (!handle_ready_list_selection(context.cell, static_cast<std::size_t>(row))) return;
  context.screen.update_ready_card_buttons();
}

void ready_list_double_clicked(FrameContext& context, wxCommandEvent& event) {
  if (const int row = event.GetSelection(); row >= 0) {
    handle_ready_list_selection(context.cell, static_cast<std::size_t>(row));
  }
  handle_card_details(context.cell, context.ui, context.screen);
}

void ready_list_key_down(FrameContext& context, wxKeyEvent& event) {
  const FrameKey key = read_key_press(event);
  FrameContext& c = context;
  if (key.key_code == kDeleteKey) {
    handle_remove_selected_card(c.cell, c.ui, c.screen);
  } else if (is_ctrl_letter(key, 's')) {
    handle_toggle_card_suspension(c.cell, c.ui, c.screen);
  } else if (is_ctrl_letter(key, 'f')) {
    handle_toggle_card_flag(c.cell, c.ui, c.screen, flag_refocus_for_key(c.cell, c.screen));
  } else if (is_ctrl_letter(key, 'd')) {
    handle_toggle_card_deferral(c.cell, c.ui, c.screen);
  } else if (is_ctrl_letter(key, 'p')) {
    toggle_card_audio(c, AudioTarget::SelectedCard);
  } else if (is_ctrl_letter(key, 'r')) {
    handle_toggle_card_reversal(c.cell, c.ui, c.screen);
  } else {
    event.Skip();
    return;
  }
  event.Skip(false);
}

void ready_filter_choice_changed(FrameContext& context, wxCommandEvent& event) {
  const int index = event.GetSelection();
  const auto filter = index >= 0 && static_cast<std::size_t>(index) < kReadyCardFilterCount
                          ? static_cast<ReadyCardFilter>(index)
                          : ReadyCardFilter::All;
  {
    auto state = context.cell->borrow_mut();
    if (state->ready_card_filter == filter) return;
    state->ready_card_filter = filter;
  }
  context.screen.apply_ready_list_filter(false);
}

void ready_filter_text_changed(FrameContext& context, wxCommandEvent& event) {
  event.Skip();
  std::string text = event.GetString().utf8_string();
  if (event.GetString().empty()) {
    if (wxTextCtrl* field = context.frame.text_ready_card_filter.get())
      text = field->GetValue().utf8_string();
  }
  {
    auto state = context.cell->borrow_mut();
    if (state->filter_text == text) return;
    state->filter_text = std::move(text);
  }
  context.screen.apply_ready_list_filter(true);
}

}  // namespace

void bind_card_list_and_filters(const FrameContextRef& context) {
  const MainFrame& f = context->frame;
  if (wxListBox* list = f.list_ready_cards.get()) {
    list->Bind(wxEVT_LISTBOX,
               [context](wxCommandEvent& event) { ready_list_selection_changed(*context, event); });
    list->Bind(wxEVT_LISTBOX_DCLICK,
               [context](wxCommandEvent& event) { ready_list_double_clicked(*context, event); });
    list->Bind(wxEVT_RIGHT_UP, [context](wxMouseEvent& event) {
      event.Skip(false);
      context->screen.show_card_context_menu(event.GetPosition());
    });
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
  if (wxListBox* list = f.list_ready_cards.get()) {
    list->Bind(wxEVT_KEY_DOWN, [context](wxKeyEvent& event) { ready_list_key_down(*context, event); });
  }
}

void update_menus_on_menu_open(FrameContext& context, wxMenuEvent& event) {
  context.screen.update_card_menu_state_now();
  const Language language = context.cell->borrow()->language;
  context.screen.update_sync_login_menu_items(language, has_stored_sync_login(context.settings));
  event.Skip();
}

void show_card_context_menu_on_request(FrameContext& context, wxContextMenuEvent& event) {
  wxListBox* list = context.frame.list_ready_cards.get();
  if (list != nullptr && wxWindow::FindFocus() == list) {
    context.screen.show_card_context_menu(std::nullopt);
    event.Skip(false);
    return;
  }
  event.Skip();
}

}  // namespace brelin
