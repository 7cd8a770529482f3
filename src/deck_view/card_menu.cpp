/*
 * Carries labels and enable flags from a ready screen model to the menu bar, the command buttons
 * and the card list's context menu. A MenuCommandKind ties them together: its command row names
 * the main menu item, and command_enabled looks up its flag in the model. Labels come ready-made
 * from the model, so nothing here works out their wording.
 */
#include "deck_view/card_menu.h"

#include <wx/button.h>

#include "app/menu_commands.h"
#include "ui/command_buttons.h"
#include "ui/menu_enable_state.h"

namespace brelin {
namespace {

void set_label(wxMenuBar& menu_bar, const MenuItemHandle& item, const std::string& label) {
  // FindItem gives null for an id the bar does not hold, and that label is then skipped.
  if (wxMenuItem* found = menu_bar.FindItem(item.id())) found->SetItemLabel(wxString::FromUTF8(label));
}

MenuItemHandle command_menu_item(const MainFrame& frame, MenuCommandKind kind) {
  return frame.menu_item(command_row(kind).xrc_name);
}

void apply_card_menu_labels(const MainFrame& frame, const CardMenuLabels& labels) {
  wxFrame* window = frame.frame.get();
  // The window is tested before it is asked for its menu bar, and without either one no label is
  // set.
  wxMenuBar* menu_bar = window != nullptr ? window->GetMenuBar() : nullptr;
  if (menu_bar == nullptr) return;
  using K = MenuCommandKind;
  set_label(*menu_bar, command_menu_item(frame, K::EditCard), labels.edit);
  set_label(*menu_bar, command_menu_item(frame, K::ToggleCardSuspension), labels.suspension);
  set_label(*menu_bar, command_menu_item(frame, K::ToggleCardFlag), labels.flag);
  set_label(*menu_bar, command_menu_item(frame, K::ToggleCardDeferral), labels.deferral);
  set_label(*menu_bar, command_menu_item(frame, K::ToggleCardReversal), labels.reversal);
  set_label(*menu_bar, command_menu_item(frame, K::ToggleCardReversalExclusion), labels.non_reversible);
}

}  // namespace

void draw_card_menu_state(const MainFrame& frame, const ReadyScreenModel& model) {
  apply_card_menu_labels(frame, model.card_labels);
  update_menu_enable_state(frame, model.menu);
}

void draw_ready_card_buttons(const MainFrame& frame, const ReadyScreenModel& model) {
  // Without a ready view the buttons keep their last state.
  if (!model.ready) return;
  for (const CommandButton& entry : ready_screen_command_buttons()) {
    wxButton* button = (frame.*entry.button).get();
    if (button == nullptr) continue;
    // Every button but the audio one follows its command's flag in the model. The audio button
    // does not consult the flags and follows the selected card alone.
    if (entry.kind != MenuCommandKind::PlaySelectedCardAudio) {
      button->Enable(command_enabled(model.menu, entry.kind));
      continue;
    }
    // The audio button is shown only for a card that has audio.
    button->SetLabel(wxString::FromUTF8(model.audio_button_label));
    button->Show(model.ready->selected_card_has_audio);
    button->Enable(model.ready->selected_card_has_audio);
  }
}

std::unique_ptr<wxMenu> build_card_context_menu(const MainFrame& frame, const ReadyScreenModel& drawn) {
  // Null instead of an empty menu lets show_card_context_menu skip the popup altogether.
  if (drawn.context_menu.empty()) return nullptr;
  auto menu = std::make_unique<wxMenu>();
  for (const CardMenuEntry& entry : drawn.context_menu) {
    wxMenuItem* item =
        menu->Append(command_menu_item(frame, entry.command).id(), wxString::FromUTF8(entry.label));
    // The flag is read from `drawn`, not from the menu bar's item, so the two agree when the bar
    // was last drawn with the same flags.
    item->Enable(command_enabled(drawn.menu, entry.command));
  }
  return menu;
}

void show_card_context_menu(const MainFrame& frame, const ReadyScreenModel* drawn,
                            std::optional<wxPoint> position) {
  VirtualCardList* list = frame.list_ready_cards.get();
  if (drawn == nullptr || list == nullptr) return;
  if (std::unique_ptr<wxMenu> menu = build_card_context_menu(frame, *drawn)) {
    // PopupMenu returns once the menu is closed and does not take ownership, so the menu can be
    // freed at the end of this block. `drawn` is read only while the menu is built, not while it
    // is open. wxDefaultPosition stands for the mouse position.
    list->PopupMenu(menu.get(), position.value_or(wxDefaultPosition));
  }
}

}  // namespace brelin
