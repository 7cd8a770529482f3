// The notification-area icon: its drawn image, and the wrapper on a desktop without a tray host (the test's
// own X server runs none).
#include "ui/resident_tray_icon.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace brelin::test {
namespace {

using Rgb = std::tuple<int, int, int>;

// Pixels lie row by row, four bytes each, so x = 2, y = 1 starts at byte (kTrayIconSize + 2) * 4;
// the fourth byte, alpha, is left out of the result.
Rgb pixel_at(const std::array<std::uint8_t, kTrayIconSize * kTrayIconSize * 4>& rgba, int x, int y) {
  const std::size_t at = static_cast<std::size_t>((y * kTrayIconSize + x) * 4);
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

TEST(TrayIconImage, OpaqueBorderThreePixelsWideAroundTheFieldWithAWhiteMark) {
  const auto rgba = tray_icon_rgba();
  const Rgb border{24, 78, 112};
  const Rgb field{36, 118, 155};
  const Rgb white{255, 255, 255};
  std::set<Rgb> inside;
  for (int y = 0; y < kTrayIconSize; ++y) {
    for (int x = 0; x < kTrayIconSize; ++x) {
      EXPECT_EQ(rgba[static_cast<std::size_t>((y * kTrayIconSize + x) * 4 + 3)], 255) << x << "," << y;
      // The smallest distance to an edge decides: x = 2 gives at most 2 and is border, while x = 3
      // can be inside.
      const bool on_border = std::min({x, y, kTrayIconSize - 1 - x, kTrayIconSize - 1 - y}) < 3;
      if (on_border) {
        EXPECT_EQ(pixel_at(rgba, x, y), border) << x << "," << y;
      } else {
        inside.insert(pixel_at(rgba, x, y));
      }
    }
  }
  // The set drops repeats, so equality means both colours occur and no blended shade does.
  EXPECT_EQ(inside, (std::set<Rgb>{field, white}));
  EXPECT_EQ(pixel_at(rgba, 3, 3), field);
}

TEST(ResidentTrayIcon, WithoutATrayHostNoNotificationAreaIsFoundYetTheObjectCanBeMade) {
  EXPECT_FALSE(ResidentTrayIcon::notification_area_found());
  // ASSERT rather than EXPECT, because the calls below dereference the pointer.
  auto icon = ResidentTrayIcon::make({});
  ASSERT_NE(icon, nullptr);
  // Nothing is checked after these calls; they only have to return without a tray host.
  icon->set_menu("&Restore", 32001, "&Quit", 32002);
  icon->remove();
}

}  // namespace
}  // namespace brelin::test
