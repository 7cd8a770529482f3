#include "deck_view/card_menu.h"

#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "app/card_menu_labels.h"
#include "ui/menu_enable_state.h"

namespace brelin {
namespace {

void set_label(wxMenuBar& menu_bar, const MenuItemHandle& item, const std::string& label) {
  if (wxMenuItem* found = menu_bar.FindItem(item.id())) found->SetItemLabel(wxString::FromUTF8(label));
}

MenuItemHandle card_menu_item(const MainFrame& frame, CardMenuCommand command) {
  return frame.menu_item(card_menu_item_name(command));
}

void apply_card_menu_labels(const MainFrame& frame, const CardMenuLabels& labels) {
  wxFrame* window = frame.frame.get();
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  using C = CardMenuCommand;
  set_label(*menu_bar, card_menu_item(frame, C::Edit), labels.edit);
  set_label(*menu_bar, card_menu_item(frame, C::ToggleSuspension), labels.suspension);
  set_label(*menu_bar, card_menu_item(frame, C::ToggleFlag), labels.flag);
  set_label(*menu_bar, card_menu_item(frame, C::ToggleDeferral), labels.deferral);
  set_label(*menu_bar, card_menu_item(frame, C::ToggleReversal), labels.reversal);
  set_label(*menu_bar, card_menu_item(frame, C::ToggleReversalExclusion), labels.non_reversible);
}

}  // namespace

std::string_view card_menu_item_name(CardMenuCommand command) {
  switch (command) {
    case CardMenuCommand::Edit:
      return "menu_edit_card";
    case CardMenuCommand::Remove:
      return "menu_remove_card";
    case CardMenuCommand::Details:
      return "menu_card_details";
    case CardMenuCommand::ToggleFlag:
      return "menu_toggle_card_flag";
    case CardMenuCommand::ToggleSuspension:
      return "menu_toggle_card_suspension";
    case CardMenuCommand::ToggleDeferral:
      return "menu_toggle_card_deferral";
    case CardMenuCommand::ToggleReversal:
      return "menu_toggle_card_reversal";
    case CardMenuCommand::ToggleReversalExclusion:
      return "menu_toggle_card_reversal_exclusion";
  }
  return {};
}

void draw_card_menu_state(const MainFrame& frame, const ReadyScreenModel& model) {
  apply_card_menu_labels(frame, model.card_labels);
  update_menu_enable_state(frame, model.menu);
}

void draw_ready_card_buttons(const MainFrame& frame, const ReadyScreenModel& model) {
  if (!model.ready) return;
  const ReadyViewModel& view = *model.ready;
  if (wxButton* edit = frame.button_ready_edit_card.get()) edit->Enable(view.selection_shown);
  if (wxButton* remove = frame.button_ready_remove_card.get()) remove->Enable(view.selection_shown);
  if (wxButton* audio = frame.button_ready_audio.get()) {
    audio->SetLabel(wxString::FromUTF8(model.audio_button_label));
    audio->Show(view.selected_card_has_audio);
    audio->Enable(view.selected_card_has_audio);
  }
}

void show_card_context_menu(const MainFrame& frame, const ReadyScreenModel* drawn,
                            std::optional<wxPoint> position) {
  wxListBox* list = frame.list_ready_cards.get();
  if (drawn == nullptr || drawn->context_menu.empty() || list == nullptr) return;
  wxMenu menu;
  for (const CardMenuEntry& entry : drawn->context_menu) {
    menu.Append(card_menu_item(frame, entry.command).id(), wxString::FromUTF8(entry.label));
  }
  list->PopupMenu(&menu, position.value_or(wxDefaultPosition));
}

}  // namespace brelin
