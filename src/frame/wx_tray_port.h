// The tray port of a wired main frame: the notification-area icon (ui/resident_tray_icon.h) and the frame's
// own window calls, for the tray decisions of commands/resident_tray.h.
//
// One per frame context; the icon's click and menu run the decisions on this port and the frame's tray
// record. Threads: GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <wx/frame.h>

#include "commands/resident_tray.h"
#include "ui/main_frame.h"
#include "ui/resident_tray_icon.h"

namespace brelin {

class WxTrayPort final : public TrayPort {
 public:
  // `end_program` ends the process at once; by default with exit code 0 and no teardown, as the close
  // with an icon object asks (the view is saved and no worker runs by then).
  WxTrayPort(WindowHandle<wxFrame> frame, TrayCell tray, std::function<void()> end_program = {});

  void trace(TrayTraceMessage message) override;
  bool window_minimised() override;
  bool notification_area_found() override;
  bool make_icon_object() override;
  bool show_icon(std::string_view tooltip) override;
  void drop_icon_object() override;
  void give_popup_menu(std::string_view restore_label, std::string_view quit_label) override;
  void remove_icon() override;
  void post_command(std::uint32_t command_id) override;
  void hide_window() override;
  void bring_window_back() override;
  bool ask_window_to_close() override;
  void end_program() override;

 private:
  WindowHandle<wxFrame> frame_;
  TrayCell tray_;
  std::function<void()> end_program_;
  std::unique_ptr<ResidentTrayIcon> icon_;
};

}  // namespace brelin
