/*
 * Carries out the flows' screen calls on the real window. Ready-screen models go to the view,
 * which also remembers the last one drawn, while focus, visibility and status calls work on the
 * frame's handles. Window texts are drawn as a difference from the set kept in the port, so that
 * record must match what the frame shows. Calls that reach a window through its handle here do
 * nothing, or report false or Keep, when it is gone.
 */
#include "frame/wx_screen_port.h"

#include <utility>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/window.h>

#include "deck_view/card_menu.h"
#include "frame/window_texts_view.h"
#include "ui/frame_focus.h"
#include "ui/post_to_gui.h"

namespace brelin {

// The frame's handles are copied into `frame_` before the parameter is moved into `view_`. This
// relies on the order in which the members are declared, so `view_` must stay after `frame_`.
WxScreenPort::WxScreenPort(MainFrame frame, AppStateCell cell)
    : frame_(frame), cell_(std::move(cell)), view_(std::move(frame)) {}

void WxScreenPort::draw_ready_screen(const ReadyScreenModel& model) { view_.draw(model); }

void WxScreenPort::draw_ready_screen_after_change(const ReadyScreenModel& model) {
  view_.draw_and_focus(model, ReadyFocus::CardList);
}

void WxScreenPort::draw_ready_screen_and_focus(const ReadyScreenModel& model, ReadyFocus focus) {
  view_.draw_and_focus(model, focus);
}

void WxScreenPort::draw_card_list_filter(const ReadyScreenModel& model, bool text_changed) {
  view_.draw_list_filter(model, text_changed);
}

void WxScreenPort::draw_card_selection(const ReadyScreenModel& model) { view_.draw_selection(model); }

void WxScreenPort::draw_card_menus(const ReadyScreenModel& model) { view_.draw_menus(model); }

std::shared_ptr<const ReadyScreenModel> WxScreenPort::last_drawn_model() { return view_.last_drawn(); }

// A minimised window can still count as shown, so both states are tested.
bool WxScreenPort::main_frame_visible() {
  wxFrame* window = frame_.frame.get();
  return window != nullptr && window->IsShown() && !window->IsIconized();
}

// The qualified name picks the free function; the bare name would find this method itself.
ReadyFocus WxScreenPort::focused_ready_control() { return brelin::focused_ready_control(frame_); }

void WxScreenPort::focus_ready_control(ReadyFocus focus) {
  // Reads the count in a borrow that ends with this statement, so none is held while the focus
  // moves. The cell must hold an open deck.
  const bool has_items = !cell_->borrow()->deck.cards().empty();
  brelin::focus_ready_control(frame_, focus, has_items);
}

void WxScreenPort::set_status_bar_text(std::string_view text) {
  if (wxStatusBar* status = frame_.status_bar.get()) {
    status->SetStatusText(wxString::FromUTF8(text.data(), text.size()), 0);
  }
}

void WxScreenPort::set_status_line(std::string_view text) { draw_status_line(frame_, std::string(text)); }

// Keep stands for no focus at all as well as for focus on some other control.
FlagRefocus WxScreenPort::focused_flag_button() {
  const wxWindow* focused = wxWindow::FindFocus();
  if (focused == nullptr) return FlagRefocus::Keep;
  if (focused == frame_.button_guess_flag_card.get()) return FlagRefocus::GuessFlagButton;
  if (focused == frame_.button_feedback_flag_card.get()) return FlagRefocus::FeedbackFlagButton;
  return FlagRefocus::Keep;
}

// Keep maps to no target, which leaves the focus where it is.
void WxScreenPort::focus_flag_button(FlagRefocus button) {
  wxButton* target = button == FlagRefocus::GuessFlagButton      ? frame_.button_guess_flag_card.get()
                     : button == FlagRefocus::FeedbackFlagButton ? frame_.button_feedback_flag_card.get()
                                                                 : nullptr;
  if (target != nullptr) target->SetFocus();
}

FeedbackFocus WxScreenPort::focused_feedback_control() { return brelin::focused_feedback_control(frame_); }

void WxScreenPort::focus_feedback_control(FeedbackFocus focus) {
  brelin::focus_feedback_control(frame_, focus);
}

void WxScreenPort::draw_window_texts(const MainWindowTexts& texts) {
  draw_main_window_texts(frame_, texts, drawn_texts_ ? &*drawn_texts_ : nullptr);
  // Stored only after the draw, which still compares against the old value through a pointer into
  // this member.
  drawn_texts_ = texts;
}

MainWindowPost WxScreenPort::main_window_poster() {
  // The returned function holds a weak reference to the window and nothing of the port, so it may
  // outlive the port.
  return [window = WeakWindow<wxFrame>(frame_.frame.get())](std::function<void()> closure) {
    post_to_gui<wxFrame>(window, [closure = std::move(closure)](wxFrame&) { closure(); });
  };
}

void WxScreenPort::close_main_frame() {
  // Close(false) is a request that the frame's close handler can veto.
  if (wxFrame* frame = frame_.frame.get()) frame->Close(false);
}

void WxScreenPort::show_main_frame() {
  if (wxFrame* window = frame_.frame.get()) {
    window->Show(true);
    window->Centre();
  }
}

void WxScreenPort::show_card_context_menu(std::optional<wxPoint> position) {
  // The temporary shared pointer lives until the call returns, so the model stays valid even if a
  // new one is drawn while the menu is open.
  brelin::show_card_context_menu(frame_, view_.last_drawn().get(), position);
}

}  // namespace brelin
