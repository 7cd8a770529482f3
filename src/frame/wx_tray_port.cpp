#include "frame/wx_tray_port.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "frame/frame_handlers.h"

namespace brelin {
namespace {

// Ends the process where it stands: the frame is not destroyed and nothing further runs. Committed data is
// on disk already; only the C streams are flushed.
void end_process_now() {
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

WxTrayPort::WxTrayPort(WindowHandle<wxFrame> frame, TrayCell tray, std::function<void()> end_program)
    : frame_(std::move(frame)),
      tray_(std::move(tray)),
      end_program_(end_program ? std::move(end_program) : end_process_now) {}

void WxTrayPort::trace(TrayTraceMessage message) { tray_trace(message); }

bool WxTrayPort::window_minimised() {
  wxFrame* frame = frame_.get();
  return frame != nullptr && frame->IsIconized();
}

bool WxTrayPort::notification_area_found() { return ResidentTrayIcon::notification_area_found(); }

bool WxTrayPort::make_icon_object() {
  ResidentTrayIcon::Handlers handlers;
  handlers.left_click = [this] { restore_from_resident_tray(tray_, *this); };
  handlers.menu_item = [this](int id) {
    return id >= 0 && on_tray_menu_item(static_cast<std::uint32_t>(id), *this);
  };
  icon_ = ResidentTrayIcon::make(std::move(handlers));
  return icon_ != nullptr;
}

bool WxTrayPort::show_icon(std::string_view tooltip) { return icon_ && icon_->show(tooltip); }

void WxTrayPort::drop_icon_object() { icon_.reset(); }

void WxTrayPort::give_popup_menu(std::string_view restore_label, std::string_view quit_label) {
  if (icon_) {
    icon_->set_menu(restore_label, static_cast<int>(kTrayRestoreCommandId), quit_label,
                    static_cast<int>(kTrayQuitCommandId));
  }
}

void WxTrayPort::remove_icon() {
  if (icon_) icon_->remove();
}

void WxTrayPort::post_command(std::uint32_t command_id) { post_menu_command(frame_, command_id); }

void WxTrayPort::hide_window() {
  if (wxFrame* frame = frame_.get()) frame->Show(false);
}

void WxTrayPort::bring_window_back() {
  wxFrame* frame = frame_.get();
  if (frame == nullptr) return;
  // Un-minimised first: GTK maps a window that is still marked minimised straight back into the minimised
  // state, and the poll would then send it to the tray again.
  frame->Iconize(false);
  frame->Show(true);
  frame->Raise();
}

bool WxTrayPort::ask_window_to_close() {
  wxFrame* frame = frame_.get();
  return frame != nullptr && frame->Close(false);
}

void WxTrayPort::end_program() { end_program_(); }

}  // namespace brelin
