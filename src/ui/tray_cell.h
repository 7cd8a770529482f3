// TrayCell: the record of the notification-area icon that every handler of the main frame shares. The icon
// itself is not built yet: the record stays at NoTrayObject, and closing takes the road without one.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "common/shared_cell.h"

namespace brelin {

enum class TrayIconState : std::uint8_t { NoTrayObject = 0, IconHidden = 1, IconShown = 2 };

struct TrayRecord {
  TrayIconState icon_state = TrayIconState::NoTrayObject;
};

using TrayCell = std::shared_ptr<SharedCell<TrayRecord>>;

inline TrayCell make_tray_cell() {
  return std::make_shared<SharedCell<TrayRecord>>("the tray record", std::in_place);
}

}  // namespace brelin
