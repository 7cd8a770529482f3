// The main window's look while no deck is open.
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "frame/wx_screen_port.h"
#include "ui/menu_enable_state.h"

namespace brelin {
namespace {

template <class Window>
void hide(const WindowHandle<Window>& handle) {
  if (Window* window = handle.get()) window->Hide();
}

// ChangeValue sends no wxEVT_TEXT, unlike SetValue. Emptying the filter field therefore doesn't
// start the filter flow bound to that event.
void empty_text(const WindowHandle<wxTextCtrl>& handle) {
  if (wxTextCtrl* text = handle.get()) text->ChangeValue(wxString());
}

void disable(const WindowHandle<wxButton>& handle) {
  if (wxButton* button = handle.get()) button->Disable();
}

}  // namespace

// Takes the window from any deck state to the empty one: status text first, then menus,
// visibility, contents and buttons. Handles whose window is gone are passed over.
void WxScreenPort::show_no_deck_screen(std::string_view text) {
  const MainFrame& frame = frame_;
  if (wxStaticText* status = frame.label_status.get()) {
    status->SetLabel(wxString::FromUTF8(text.data(), text.size()));
  }
  // A default-constructed state, so nothing of the previous deck decides which menu items are
  // enabled.
  update_menu_enable_state(frame, MenuEnableState{});
  hide(frame.panel_start_cycle);
  hide(frame.label_ready_cards_heading);
  hide(frame.label_ready_card_text_filter);
  hide(frame.text_ready_card_filter);
  hide(frame.label_ready_card_filter);
  hide(frame.choice_ready_card_filter);
  hide(frame.label_prompt_heading);
  hide(frame.text_prompt);
  hide(frame.label_response_heading);
  hide(frame.text_response);
  hide(frame.panel_guess_ratings);
  hide(frame.panel_feedback_ratings);
  empty_text(frame.text_cycle_summary);
  empty_text(frame.text_ready_card_filter);
  empty_text(frame.text_prompt);
  empty_text(frame.text_response);
  if (VirtualCardList* list = frame.list_ready_cards.get()) list->Clear();
  // Disabled as well as hidden, because showing a button again does not enable it.
  for (const auto* audio : {&frame.button_review_audio, &frame.button_ready_audio}) {
    hide(*audio);
    disable(*audio);
  }
  // These are disabled without being hidden one by one; a disabled button is also passed over by
  // click_ready_button_by_mnemonic.
  for (const auto* button :
       {&frame.button_reveal_response, &frame.button_guess_flag_card, &frame.button_guess_defer_card,
        &frame.button_review_flagged_cards, &frame.button_start_exam, &frame.button_start_quiz,
        &frame.button_feedback_edit_card, &frame.button_feedback_flag_card}) {
    disable(*button);
  }
  // Hiding a window does not move its neighbours, so the sizers have to run again once everything
  // is hidden.
  if (wxPanel* root = frame.panel_root.get()) root->Layout();
}

}  // namespace brelin
