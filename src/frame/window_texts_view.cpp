/*
 * Brings the main window's titles, labels and names in line with a set of texts, redrawing only
 * what differs from the set drawn before. draw_main_window_texts compares the two sets and calls
 * up to three steps: labels, recent-deck entry, login item. That order matters, because the label
 * step also writes menu items that the later steps then set again. Menu items are found by their
 * resource names, while the File menu is taken by its place as the first menu.
 */
#include "frame/window_texts_view.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "commands/command_table.h"
#include "deck_view/card_list.h"

namespace brelin {
namespace {

wxString wx_text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// Null when the frame is gone and also when it has no menu bar.
wxMenuBar* menu_bar_of(const MainFrame& frame) {
  wxFrame* window = frame.frame.get();
  return window != nullptr ? window->GetMenuBar() : nullptr;
}

// Titles are matched by position and stop at the shorter of the two lists; items are matched by
// resource name, so their order does not matter.
void draw_menu_labels(wxMenuBar& menu_bar, const WindowLabels& labels) {
  for (std::size_t position = 0; position < labels.menu_titles.size() && position < menu_bar.GetMenuCount();
       ++position) {
    menu_bar.SetMenuLabel(position, wx_text(labels.menu_titles[position]));
  }
  for (const auto& [name, label] : labels.menu_items) {
    // A name that no item of the bar carries gives a null item and is passed over.
    if (wxMenuItem* item = menu_bar.FindItem(wxXmlResource::GetXRCID(wx_text(name)))) {
      item->SetItemLabel(wx_text(label));
    }
  }
}

template <class Window>
void set_label(const WindowHandle<Window>& handle, const std::string& text) {
  if (Window* window = handle.get()) window->SetLabel(wx_text(text));
}

template <class Window>
void set_name(const WindowHandle<Window>& handle, const std::string& text) {
  if (Window* window = handle.get()) window->SetName(wx_text(text));
}

void draw_control_labels(const MainFrame& frame, const ControlTexts& texts) {
  set_label(frame.label_ready_cards_heading, texts.cards_heading);
  set_name(frame.list_ready_cards, texts.card_list_name);
  set_label(frame.label_ready_card_text_filter, texts.card_text_filter);
  set_name(frame.text_ready_card_filter, texts.card_text_filter_name);
  set_label(frame.label_ready_card_filter, texts.card_filter);
  // The entries of the choice are its own texts, apart from the label beside it, and are updated
  // in the existing control.
  if (wxChoice* choice = frame.choice_ready_card_filter.get()) {
    update_card_filter_choice_labels(*choice, texts.filter_choice);
  }
  set_label(frame.button_ready_add_card, texts.add_card);
  set_label(frame.button_ready_edit_card, texts.edit_card);
  set_label(frame.button_ready_remove_card, texts.remove_card);
  set_label(frame.button_ready_audio, texts.ready_audio);
  set_label(frame.button_start_cycle, texts.start);
  set_label(frame.button_force_start_cycle, texts.force_start);
  set_label(frame.button_review_flagged_cards, texts.study_flagged);
  set_label(frame.button_start_exam, texts.start_exam);
  set_label(frame.button_start_quiz, texts.start_quiz);
  set_label(frame.button_start_quit, texts.quit);
  set_label(frame.label_prompt_heading, texts.prompt_heading);
  set_label(frame.label_response_heading, texts.response_heading);
  set_label(frame.button_review_audio, texts.review_audio);
  set_label(frame.label_guess_instruction, texts.guess_instruction);
  set_label(frame.button_reveal_response, texts.reveal_response);
  set_label(frame.button_guess_flag_card, texts.guess_flag_card);
  set_label(frame.button_guess_defer_card, texts.guess_defer_card);
  set_label(frame.label_feedback_instruction, texts.feedback_instruction);
  set_label(frame.button_feedback_edit_card, texts.feedback_edit_card);
  set_label(frame.button_feedback_flag_card, texts.feedback_flag_card);
  set_label(frame.button_guess_0, texts.guess_end_session);
  set_label(frame.button_feedback_0, texts.feedback_end_session);
  // Both button arrays and both text lists hold the ratings in the same order, so one index serves
  // all four. The 0 buttons are set above.
  for (std::size_t i = 0; i < 4; ++i) {
    set_label(frame.guess_buttons[i], texts.guesses[i]);
    set_label(frame.feedback_buttons[i], texts.grades[i]);
  }
}

// Without the frame nothing is drawn, not even the controls; without a menu bar the title and the
// controls still are.
void draw_labels(const MainFrame& frame, const WindowLabels& labels) {
  wxFrame* window = frame.frame.get();
  if (window == nullptr) return;
  window->SetTitle(wx_text(labels.title));
  if (wxMenuBar* menu_bar = window->GetMenuBar()) draw_menu_labels(*menu_bar, labels);
  draw_control_labels(frame, labels.controls);
}

// Where the recent entry goes: just after the open-deck item, else position 1 (0 in an empty menu).
std::size_t recent_entry_position(wxMenu& file_menu) {
  // With the open-deck item at position 2 the answer is 3. A menu of five items without it gives
  // 1.
  const int open_id = XRCID("menu_open_deck");
  for (std::size_t position = 0; position < file_menu.GetMenuItemCount(); ++position) {
    if (file_menu.FindItemByPosition(position)->GetId() == open_id) return position + 1;
  }
  return file_menu.GetMenuItemCount() == 0 ? 0 : 1;
}

// Deletes recent-deck items from `position` on and stops at the first other item. The position is
// not advanced, since each deletion moves the next item into it: with Open, submenu, Save and
// position 1, the submenu goes, Save moves to 1 and the loop ends.
void remove_recent_entry(wxMenu& file_menu, std::size_t position) {
  const int submenu_id = XRCID("menu_recent_decks");
  const int first_deck_id = XRCID("menu_recent_deck_1");
  while (position < file_menu.GetMenuItemCount()) {
    wxMenuItem* item = file_menu.FindItemByPosition(position);
    // The submenu inserted below gets an automatic id, so it is known only by being a submenu. Any
    // submenu standing directly at this place is taken for the recent entry, so no other one may
    // be put there.
    if (item->GetId() != submenu_id && item->GetId() != first_deck_id && !item->IsSubMenu()) break;
    // Destroy deletes the item together with its submenu; Remove would leave both to the caller.
    file_menu.Destroy(item);
  }
}

// Slots count from 0 and resource names from 1, so slot 0 becomes menu_recent_deck_1. The caller
// must add the returned item to a menu, which then owns it.
wxMenuItem* recent_deck_item(wxMenu* parent, std::size_t slot, const std::string& label,
                             const std::string& help) {
  const int id = wxXmlResource::GetXRCID(wxString::Format("menu_recent_deck_%zu", slot + 1));
  return new wxMenuItem(parent, id, wx_text(label), wx_text(help));
}

// One deck becomes a plain item and several become a submenu. With neither form in `recent_decks`
// nothing is inserted, and the File menu has no recent entry.
void insert_recent_entry(wxMenu& file_menu, std::size_t position, const MainWindowTexts& texts) {
  const std::string& help = texts.labels.recent_deck_help;
  if (const auto* single = std::get_if<SingleRecentDeck>(&texts.recent_decks)) {
    file_menu.Insert(position, recent_deck_item(&file_menu, 0, single->label, help));
  } else if (const auto* numbered = std::get_if<NumberedRecentDecks>(&texts.recent_decks)) {
    auto* submenu = new wxMenu;
    for (std::size_t slot = 0; slot < numbered->labels.size(); ++slot) {
      // An empty slot is left out without renumbering the rest: with slots 0 and 2 filled, the
      // items carry the ids of decks 1 and 3.
      if (numbered->labels[slot]) {
        submenu->Append(recent_deck_item(submenu, slot, *numbered->labels[slot], help));
      }
    }
    // The File menu takes ownership of the submenu here.
    file_menu.Insert(position, wxID_ANY, wx_text(texts.labels.recent_decks_submenu), submenu, wx_text(help));
  }
}

// Replaces the recent-decks entry of the File menu.
void draw_recent_entry(const MainFrame& frame, const MainWindowTexts& texts) {
  wxMenuBar* menu_bar = menu_bar_of(frame);
  if (menu_bar == nullptr || menu_bar->GetMenuCount() == 0) return;
  wxMenu& file_menu = *menu_bar->GetMenu(0);
  // Found once and used for both steps: the removal only touches items from this position on, so
  // the place stays right for the insertion. Without the removal each redraw would add another
  // entry.
  const std::size_t position = recent_entry_position(file_menu);
  remove_recent_entry(file_menu, position);
  insert_recent_entry(file_menu, position, texts);
}

void draw_login_item(const MainFrame& frame, const SyncLoginItem& login) {
  const auto item_of = [&frame](MenuCommandKind kind) {
    return frame.menu_item(command_row(kind).xrc_name).item();
  };
  if (wxMenuItem* auth = item_of(MenuCommandKind::SyncLogIn)) auth->SetItemLabel(wx_text(login.label));
  for (const MenuCommandKind kind :
       {MenuCommandKind::SyncInvalidateToken, MenuCommandKind::SyncInvalidateAllTokens}) {
    if (wxMenuItem* item = item_of(kind)) item->Enable(login.token_items_enabled);
  }
}

}  // namespace

// A null `drawn` means that nothing is known of the frame's texts, and everything is drawn.
void draw_main_window_texts(const MainFrame& frame, const MainWindowTexts& texts,
                            const MainWindowTexts* drawn) {
  const bool labels_changed = drawn == nullptr || drawn->labels != texts.labels;
  if (labels_changed) draw_labels(frame, texts.labels);
  // `labels_changed` is true whenever `drawn` is null, so the right side is never reached with a
  // null pointer. New labels force a new entry because its help text and submenu title are part of
  // them.
  if (labels_changed || drawn->recent_decks != texts.recent_decks) draw_recent_entry(frame, texts);
  // The labels just drawn include the login item's table label.
  if (labels_changed || drawn->login != texts.login) draw_login_item(frame, texts.login);
}

}  // namespace brelin
