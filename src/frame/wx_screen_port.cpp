#include "frame/wx_screen_port.h"

#include <utility>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/window.h>

#include "deck_view/card_menu.h"
#include "deck_view/ready_refresh_timer.h"
#include "deck_view/ready_screen.h"
#include "frame/main_frame_labels.h"
#include "frame/sync_login_menu.h"
#include "ui/frame_focus.h"

namespace brelin {

WxScreenPort::WxScreenPort(MainFrame frame, AppStateCell cell)
    : frame_(std::move(frame)), cell_(std::move(cell)) {}

void WxScreenPort::refresh_ready_screen() { brelin::refresh_ready_screen(frame_, *cell_->borrow()); }

void WxScreenPort::refresh_ready_screen_after_change() {
  brelin::refresh_ready_screen_after_change(frame_, cell_);
}

void WxScreenPort::refresh_ready_screen_and_focus(ReadyFocus focus) {
  brelin::refresh_ready_screen_and_focus(frame_, cell_, focus);
}

void WxScreenPort::recount_due_cards() { refresh_ready_screen_manually(frame_, cell_); }

ReadyFocus WxScreenPort::focused_ready_control() { return brelin::focused_ready_control(frame_); }

void WxScreenPort::focus_ready_control(ReadyFocus focus) {
  const bool has_items = !cell_->borrow()->deck.cards().empty();
  brelin::focus_ready_control(frame_, focus, has_items);
}

void WxScreenPort::update_card_menu_state() { brelin::update_card_menu_state(frame_, *cell_->borrow()); }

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

void WxScreenPort::update_ready_card_buttons() {
  brelin::update_ready_card_buttons(frame_, *cell_->borrow());
}

void WxScreenPort::apply_ready_list_filter(bool text_changed) {
  brelin::apply_ready_list_filter(frame_, cell_, text_changed);
}

void WxScreenPort::show_card_context_menu(std::optional<wxPoint> position) {
  brelin::show_card_context_menu(frame_, cell_, position);
}

}  // namespace brelin
