#include "ui/main_frame.h"

#include <initializer_list>

#include <wx/font.h>

#include "ui/wrapping_label.h"
#include "ui/xrc_resource.h"

namespace brelin {

namespace {

struct PointSizeRaise {
  int lowest;
  int highest;
  int target;
};

constexpr PointSizeRaise kLabelSize{1, 10, 11};
constexpr PointSizeRaise kTextSize{1, 11, 12};
constexpr int kButtonHeight = 40;
constexpr int kReviewButtonWidth = 250;
// The least window in which the review screen's every button stays above the status bar (the list and the
// two review texts give up their height first).
constexpr int kLeastWindowWidth = 780;
constexpr int kLeastWindowHeight = 600;

// Raises the window's font to the target when its point size lies in the range. A font already large enough,
// or one that reports no positive point size, is left alone.
void raise_point_size(wxWindow& window, const PointSizeRaise& raise) {
  wxFont font = window.GetFont();
  const int size = font.GetPointSize();
  if (size >= raise.lowest && size <= raise.highest) {
    font.SetPointSize(raise.target);
    window.SetFont(font);
  }
}

void raise_point_sizes(std::initializer_list<wxWindow*> windows, const PointSizeRaise& raise) {
  for (wxWindow* window : windows) {
    raise_point_size(*window, raise);
  }
}

void install_status_bar(wxFrame& frame) {
  wxStatusBar* status_bar = frame.CreateStatusBar(1);
  if (status_bar == nullptr) {
    end_program_on_xrc_fault("Failed to create StatusBar on Frame");
  }
  status_bar->SetStatusText(wxString());
}

MainFrame copy_handles(const MainWindowXrc& window) {
  MainFrame main_frame;
  main_frame.frame = WindowHandle<wxFrame>(window.frame);
  main_frame.status_bar = WindowHandle<wxStatusBar>(window.frame->GetStatusBar());
  for (std::size_t slot = 0; slot < kRecentDeckItemNames.size(); ++slot) {
    main_frame.recent_deck_items[slot] = window.menu_item(kRecentDeckItemNames[slot]);
  }
  main_frame.guess_buttons = {
      WindowHandle<wxButton>(window.button_guess_1), WindowHandle<wxButton>(window.button_guess_2),
      WindowHandle<wxButton>(window.button_guess_3), WindowHandle<wxButton>(window.button_guess_4)};
  main_frame.feedback_buttons = {
      WindowHandle<wxButton>(window.button_feedback_1), WindowHandle<wxButton>(window.button_feedback_2),
      WindowHandle<wxButton>(window.button_feedback_3), WindowHandle<wxButton>(window.button_feedback_4)};
#define BRELIN_COPY_WINDOW(cls, name) main_frame.name = WindowHandle<cls>(window.name);
  BRELIN_MAIN_FRAME_WINDOWS(BRELIN_COPY_WINDOW)
#undef BRELIN_COPY_WINDOW
  return main_frame;
}

void raise_text_sizes(const MainWindowXrc& w) {
  raise_point_sizes({w.label_status, w.label_ready_cards_heading, w.label_ready_card_text_filter,
                     w.label_ready_card_filter, w.label_prompt_heading, w.label_response_heading,
                     w.label_guess_instruction, w.label_feedback_instruction, w.choice_ready_card_filter},
                    kLabelSize);
  raise_point_sizes(
      {w.text_cycle_summary, w.text_ready_card_filter, w.text_prompt, w.text_response, w.list_ready_cards},
      kTextSize);
}

void size_buttons(std::initializer_list<wxButton*> buttons, const wxSize& min_size) {
  for (wxButton* button : buttons) {
    raise_point_size(*button, kLabelSize);
    button->SetMinSize(min_size);
  }
}

void size_all_buttons(const MainWindowXrc& w) {
  size_buttons({w.button_ready_add_card, w.button_ready_edit_card, w.button_ready_remove_card,
                w.button_ready_audio, w.button_start_cycle, w.button_force_start_cycle,
                w.button_review_flagged_cards, w.button_start_exam, w.button_start_quiz, w.button_start_quit},
               wxSize(-1, kButtonHeight));
  // The review grids keep even columns whatever the length of the translated labels.
  size_buttons(
      {w.button_reveal_response, w.button_review_audio, w.button_guess_0, w.button_guess_flag_card,
       w.button_guess_defer_card, w.button_feedback_0, w.button_feedback_flag_card,
       w.button_feedback_edit_card, w.button_guess_1, w.button_guess_2, w.button_guess_3, w.button_guess_4,
       w.button_feedback_1, w.button_feedback_2, w.button_feedback_3, w.button_feedback_4},
      wxSize(kReviewButtonWidth, kButtonHeight));
}

}  // namespace

MainFrame build_main_frame(const MainWindowXrc& window, std::span<const MenuFlagItem> menu_flag_items) {
  install_status_bar(*window.frame);
  MainFrame main_frame = copy_handles(window);
  main_frame.menu_flag_items = menu_flag_items;
  raise_text_sizes(window);
  size_all_buttons(window);
  // Status lines can run to several paragraphs (a failed write names the database and the error).
  wrap_label_to_width(*window.label_status);
  window.frame->SetMinSize(wxSize(kLeastWindowWidth, kLeastWindowHeight));
  return main_frame;
}

}  // namespace brelin
