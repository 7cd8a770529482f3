// WxScreenPort: the ScreenPort of the running program, which draws the flows' models through the ready
// screen's view (deck_view/) and reaches the frame's services (ui/).
//
// Every method takes the borrows it needs itself and releases them before it returns; callers hold none.
// Besides the port's methods it offers the few window effects that only the frame's own handlers use.
// Ownership: keeps a copy of the frame's handles and a counted reference to the state cell, which is empty
// while start-up has no deck open (then only show_no_deck_screen and show_main_frame may be called).
// Threads: GUI thread only.
#pragma once

#include <optional>
#include <utility>

#include <wx/gdicmn.h>

#include "app/app_state.h"
#include "commands/screen_port.h"
#include "deck_view/ready_screen.h"
#include "ui/main_frame.h"

namespace brelin {

class WxScreenPort final : public ScreenPort {
 public:
  WxScreenPort(MainFrame frame, AppStateCell cell);

  void draw_ready_screen(const ReadyScreenModel& model) override;
  void draw_ready_screen_after_change(const ReadyScreenModel& model) override;
  void draw_ready_screen_and_focus(const ReadyScreenModel& model, ReadyFocus focus) override;
  void draw_card_list_filter(const ReadyScreenModel& model, bool text_changed) override;
  void draw_card_selection(const ReadyScreenModel& model) override;
  void draw_card_menus(const ReadyScreenModel& model) override;
  std::shared_ptr<const ReadyScreenModel> last_drawn_model() override;
  bool main_frame_visible() override;
  ReadyFocus focused_ready_control() override;
  void focus_ready_control(ReadyFocus focus) override;
  void set_status_bar_text(std::string_view text) override;
  void set_status_line(std::string_view text) override;
  FlagRefocus focused_flag_button() override;
  void focus_flag_button(FlagRefocus button) override;
  FeedbackFocus focused_feedback_control() override;
  void focus_feedback_control(FeedbackFocus focus) override;
  void draw_window_texts(const MainWindowTexts& texts) override;
  MainWindowPost main_window_poster() override;
  void close_main_frame() override;
  void show_no_deck_screen(std::string_view text) override;
  void show_main_frame() override;

  // ---- For the frame's handlers ----

  // Whether a draw is filling the card list now (its selection events are the program's own).
  bool filling_card_list() const { return view_.filling_list(); }
  // The card context menu at `position` in the card list, or at its default place.
  void show_card_context_menu(std::optional<wxPoint> position);
  // Takes `drawn` as the texts drawn last, as another port (the start's) drew them on this frame.
  void remember_window_texts(MainWindowTexts drawn) { drawn_texts_ = std::move(drawn); }

 private:
  MainFrame frame_;
  AppStateCell cell_;
  ReadyScreenView view_;
  std::optional<MainWindowTexts> drawn_texts_;
};

}  // namespace brelin
