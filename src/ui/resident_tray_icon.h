// The notification-area icon: a wxTaskBarIcon with the program's 32 x 32 image, a tooltip and a two-item
// popup menu. What a click or a menu choice does is decided elsewhere (commands/resident_tray.h); this
// wrapper only hands the events on.
//
// On GTK an icon needs a running notification-area host (an XEmbed system tray); ask
// notification_area_found() first. Threads: GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class wxMenu;

namespace brelin {

inline constexpr int kTrayIconSize = 32;

// The icon image, RGBA row by row, every pixel opaque: a border three pixels wide in #184E70, the field in
// #24769B and a white card in it. Pure.
std::array<std::uint8_t, kTrayIconSize * kTrayIconSize * 4> tray_icon_rgba();

class ResidentTrayIcon {
 public:
  struct Handlers {
    std::function<void()> left_click;
    // Given the chosen item's id; false passes the event on.
    std::function<bool(int menu_id)> menu_item;
  };

  // Whether the desktop has a notification area now.
  static bool notification_area_found();

  // The taskbar object with its image, not shown yet; none when the image cannot be made.
  static std::unique_ptr<ResidentTrayIcon> make(Handlers handlers);

  ~ResidentTrayIcon();
  ResidentTrayIcon(const ResidentTrayIcon&) = delete;
  ResidentTrayIcon& operator=(const ResidentTrayIcon&) = delete;

  // Docks the icon (again) with `tooltip`; false when the toolkit refused.
  bool show(std::string_view tooltip);
  // Takes the icon out of the notification area; the object stays.
  void remove();
  // Replaces the popup menu with `restore_label` (id `restore_id`) and `quit_label` (id `quit_id`).
  void set_menu(std::string_view restore_label, int restore_id, std::string_view quit_label, int quit_id);

 private:
  class TaskBarIcon;
  explicit ResidentTrayIcon(TaskBarIcon* icon) : icon_(icon) {}
  // Owned; deleted by the toolkit after the current event (Destroy), so an event of its own may end it.
  TaskBarIcon* icon_;
};

}  // namespace brelin
