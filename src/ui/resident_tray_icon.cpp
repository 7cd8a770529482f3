/*
 * Paints the icon's pixels in code, turns them into a bitmap and wraps a wxTaskBarIcon that passes
 * its events to the caller's handlers. make() builds the image and the toolkit object, show()
 * docks it and set_menu() supplies what a right click opens. A menu choice comes back as
 * wxEVT_MENU and reaches the menu_item handler with the id given to set_menu(). The destructor
 * empties the handlers before it gives the object up to the toolkit.
 */
#include "ui/resident_tray_icon.h"

#include <utility>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/taskbar.h>

namespace brelin {
namespace {

constexpr int kBorderWidth = 3;
constexpr std::array<std::uint8_t, 3> kBorderColour{24, 78, 112};
constexpr std::array<std::uint8_t, 3> kFieldColour{36, 118, 155};
constexpr std::array<std::uint8_t, 3> kMarkColour{255, 255, 255};

// The mark: a white card with a field-coloured line across, the line between prompt and response.
bool in_mark(int x, int y) {
  // Both bounds are inclusive: columns 9 to 22 and rows 8 to 23 make a card of 14 x 16 pixels,
  // centred in the 32 x 32 image.
  const bool in_card = x >= 9 && x <= 22 && y >= 8 && y <= 23;
  return in_card && y != 15;
}

wxString from_utf8(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

}  // namespace

std::array<std::uint8_t, kTrayIconSize * kTrayIconSize * 4> tray_icon_rgba() {
  std::array<std::uint8_t, kTrayIconSize * kTrayIconSize * 4> pixels{};
  for (int y = 0; y < kTrayIconSize; ++y) {
    for (int x = 0; x < kTrayIconSize; ++x) {
      const bool border = x < kBorderWidth || y < kBorderWidth || x >= kTrayIconSize - kBorderWidth ||
                          y >= kTrayIconSize - kBorderWidth;
      const auto& colour = border ? kBorderColour : in_mark(x, y) ? kMarkColour : kFieldColour;
      // Four bytes a pixel, row by row: x = 1, y = 2 starts at byte (2 * 32 + 1) * 4 = 260.
      std::uint8_t* pixel = &pixels[static_cast<std::size_t>((y * kTrayIconSize + x) * 4)];
      std::copy(colour.begin(), colour.end(), pixel);
      pixel[3] = 255;
    }
  }
  return pixels;
}

class ResidentTrayIcon::TaskBarIcon final : public wxTaskBarIcon {
 public:
  TaskBarIcon(Handlers handlers, wxBitmap bitmap)
      : handlers_(std::move(handlers)), bitmap_(std::move(bitmap)) {
    Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
      if (handlers_.left_click) handlers_.left_click();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      // An empty handler or a false return skips the event, so other handlers may still see it; a
      // true return ends it here.
      event.Skip(!handlers_.menu_item || !handlers_.menu_item(event.GetId()));
    });
  }

  // The wrapper is gone: events still queued for this object reach nobody.
  void disconnect() { handlers_ = {}; }
  const wxBitmap& bitmap() const { return bitmap_; }
  // Deletes the menu kept before.
  void set_menu(std::unique_ptr<wxMenu> menu) { menu_ = std::move(menu); }

 protected:
  // The kept menu, shown by the toolkit on a right click and not deleted after.
  wxMenu* GetPopupMenu() override { return menu_.get(); }

 private:
  Handlers handlers_;
  wxBitmap bitmap_;
  std::unique_ptr<wxMenu> menu_;
};

bool ResidentTrayIcon::notification_area_found() { return wxTaskBarIcon::IsAvailable(); }

std::unique_ptr<ResidentTrayIcon> ResidentTrayIcon::make(Handlers handlers) {
  const auto rgba = tray_icon_rgba();
  wxImage image(kTrayIconSize, kTrayIconSize, false);
  if (!image.IsOk()) return nullptr;
  // SetAlpha needs an alpha channel, which a newly sized image lacks.
  image.InitAlpha();
  for (int y = 0; y < kTrayIconSize; ++y) {
    for (int x = 0; x < kTrayIconSize; ++x) {
      const std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * kTrayIconSize + x) * 4)];
      image.SetRGB(x, y, pixel[0], pixel[1], pixel[2]);
      image.SetAlpha(x, y, pixel[3]);
    }
  }
  wxBitmap bitmap(image);
  if (!bitmap.IsOk()) return nullptr;
  // The constructor is private, so std::make_unique cannot call it.
  return std::unique_ptr<ResidentTrayIcon>(
      new ResidentTrayIcon(new TaskBarIcon(std::move(handlers), bitmap)));
}

ResidentTrayIcon::~ResidentTrayIcon() {
  icon_->disconnect();
  // Destroy() may delete the object later, so the icon is taken out of the notification area
  // first.
  icon_->RemoveIcon();
  icon_->Destroy();
}

bool ResidentTrayIcon::show(std::string_view tooltip) {
  return icon_->SetIcon(icon_->bitmap(), from_utf8(tooltip));
}

void ResidentTrayIcon::remove() { icon_->RemoveIcon(); }

void ResidentTrayIcon::set_menu(std::string_view restore_label, int restore_id, std::string_view quit_label,
                                int quit_id) {
  auto menu = std::make_unique<wxMenu>();
  menu->Append(restore_id, from_utf8(restore_label));
  menu->Append(quit_id, from_utf8(quit_label));
  icon_->set_menu(std::move(menu));
}

}  // namespace brelin
