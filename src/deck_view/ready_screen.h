// The main window's one screen, drawn from a model (app/ready_screen_model.h): the ready view between passes
// (status line, status bar, deck summary, card list, filters, buttons) and the guess and response views of a
// running pass (prompt, response, rating panels). Drawing reads the model alone, never the state.
//
// Threads: GUI thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "app/ready_screen_model.h"
#include "ui/main_frame.h"
#include "ui/ready_focus.h"

namespace brelin {

// Draws the whole screen; the card list keeps a share of the model for its rows. The guess view gives the
// focus to the prompt, the response view to the response; the ready view leaves it.
void draw_ready_screen(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& model);

// The status line alone, fitted to its text.
void draw_status_line(const MainFrame& frame, const std::string& text);

// After a filter changed between passes: the rows, the text filter, with `text_changed` the filter choice's
// labels, then the card buttons and the card menu. During a pass the whole screen.
void draw_card_list_filter(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& model,
                           bool text_changed);

// The ready screen of one main frame: draws models and remembers the last one drawn, so that a row of the
// card list maps back to its item key, and tells whether a draw is filling the list (the list's selection
// events it causes are then to be ignored).
class ReadyScreenView {
 public:
  explicit ReadyScreenView(MainFrame frame);

  void draw(const ReadyScreenModel& model);
  // draw, then the focus to `focus` (nothing for Keep; the card list falls back to the summary for a deck
  // without study items).
  void draw_and_focus(const ReadyScreenModel& model, ReadyFocus focus);
  void draw_list_filter(const ReadyScreenModel& model, bool text_changed);
  // The Edit, Remove and audio buttons and the card menu.
  void draw_selection(const ReadyScreenModel& model);
  void draw_menus(const ReadyScreenModel& model);

  std::shared_ptr<const ReadyScreenModel> last_drawn() const { return last_; }
  bool filling_list() const { return filling_list_; }

 private:
  template <class Draw>
  void remember_and_draw(const ReadyScreenModel& model, Draw draw);

  MainFrame frame_;
  std::shared_ptr<const ReadyScreenModel> last_;
  bool filling_list_ = false;
};

}  // namespace brelin
