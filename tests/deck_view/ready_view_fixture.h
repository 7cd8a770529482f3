// A real main window loaded from its resource, with an opened deck in a temporary folder in a state cell and
// the program's screen port drawing into the window.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listbox.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_fixtures.h"
#include "app/ready_screen_updates.h"
#include "app/session_fixtures.h"
#include "deck_view/ready_screen.h"
#include "test_support/program_main_frame.h"
#include "ui/main_frame.h"
#include "ui/main_window_xrc.h"

namespace brelin::test {

class ReadyViewTest : public SessionTest {
 protected:
  void TearDown() override {
    cell_.reset();
    window_ = MainWindowXrc();
    wxTheApp->ProcessIdle();
  }

  // Opens `deck` and moves the state into the cell.
  void open_in_cell(std::string_view deck, SettingsSection options = quiet_options()) {
    write_deck(deck);
    cell_ = make_app_state_cell(opened(options));
  }
  void open_numbered_in_cell(int count, SettingsSection options = quiet_options()) {
    open_in_cell(numbered_deck(count), options);
  }

  // The screen drawn as the command flows draw it (the state updated first), without the audio.
  void draw() { view_.draw(update_ready_screen(*cell_->borrow_mut()).model); }
  void draw_after_change(ReadyFocus focus = ReadyFocus::CardList) {
    view_.draw_and_focus(update_ready_screen_after_change(*cell_->borrow_mut()).model, focus);
  }
  void draw_list_filter(bool text_changed) {
    view_.draw_list_filter(update_ready_screen_selection(*cell_->borrow_mut()).model, text_changed);
  }
  void draw_menus() { view_.draw_menus(read_and_build_ready_screen_model(*cell_->borrow_mut())); }

  std::vector<std::string> rows() const {
    std::vector<std::string> texts;
    wxListBox* list = frame_.list_ready_cards.get();
    for (unsigned int row = 0; row < list->GetCount(); ++row)
      texts.push_back(list->GetString(row).utf8_string());
    return texts;
  }
  int selected_row() const { return frame_.list_ready_cards.get()->GetSelection(); }
  std::string label(wxWindow* window) const { return window->GetLabel().utf8_string(); }
  std::string menu_label(const MenuItemHandle& item) const {
    return item.item()->GetItemLabel().utf8_string();
  }
  bool menu_enabled(const MenuItemHandle& item) const { return item.item()->IsEnabled(); }

  MainWindowXrc window_ = load_xrc_main_window(nullptr, true);
  MainFrame frame_ = build_program_main_frame(window_);
  AppStateCell cell_;
  ReadyScreenView view_{frame_};
};

}  // namespace brelin::test
