#include "frame/wx_screen_port.h"

#include <utility>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/window.h>

#include "deck_view/card_menu.h"
#include "frame/main_frame_labels.h"
#include "frame/sync_login_menu.h"
#include "ui/frame_focus.h"

namespace brelin {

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

bool WxScreenPort::main_frame_visible() {
  wxFrame* window = frame_.frame.get();
  return window != nullptr && window->IsShown() && !window->IsIconized();
}

ReadyFocus WxScreenPort::focused_ready_control() { return brelin::focused_ready_control(frame_); }

void WxScreenPort::focus_ready_control(ReadyFocus focus) {
  const bool has_items = !cell_->borrow()->deck.cards().empty();
  brelin::focus_ready_control(frame_, focus, has_items);
}

void WxScreenPort::set_status_bar_text(std::string_view text) {
  if (wxStatusBar* status = frame_.status_bar.get()) {
    status->SetStatusText(wxString::FromUTF8(text.data(), text.size()), 0);
  }
}

FlagRefocus WxScreenPort::focused_flag_button() {
  const wxWindow* focused = wxWindow::FindFocus();
  if (focused == nullptr) return FlagRefocus::Keep;
  if (focused == frame_.button_guess_flag_card.get()) return FlagRefocus::GuessFlagButton;
  if (focused == frame_.button_feedback_flag_card.get()) return FlagRefocus::FeedbackFlagButton;
  return FlagRefocus::Keep;
}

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

void WxScreenPort::apply_main_frame_labels(Language language) {
  std::filesystem::path open_deck;
  const ProgramLocation* program = nullptr;
  {
    auto state = cell_->borrow();
    open_deck = state->deck_path;
    program = state->services.program;
  }
  brelin::apply_main_frame_labels(frame_, language, open_deck, *program);
}

void WxScreenPort::build_recent_decks_menu(Language language, const std::filesystem::path& open_deck) {
  const ProgramLocation& program = *cell_->borrow()->services.program;
  brelin::build_recent_decks_menu(frame_, language, open_deck, program);
}

void WxScreenPort::close_main_frame() {
  if (wxFrame* frame = frame_.frame.get()) frame->Close(false);
}

void WxScreenPort::update_sync_login_menu_items(Language language, bool logged_in) {
  brelin::update_sync_login_menu_items(frame_, language, logged_in);
}

void WxScreenPort::show_main_frame() {
  if (wxFrame* window = frame_.frame.get()) {
    window->Show(true);
    window->Centre();
  }
}

void WxScreenPort::show_card_context_menu(std::optional<wxPoint> position) {
  brelin::show_card_context_menu(frame_, view_.last_drawn().get(), position);
}

}  // namespace brelin
