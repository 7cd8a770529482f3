// TrayCell: the record of the notification-area icon that every handler of the main frame shares: whether
// the icon object exists and whether its icon shows now. The object itself (the wx taskbar icon, its image
// and menu) belongs to the frame's tray port; this record is what the decisions, the poll and the ready
// screen's due-review tick read (commands/resident_tray.h). Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "common/shared_cell.h"

namespace brelin {

enum class TrayIconState : std::uint8_t { NoTrayObject = 0, IconHidden = 1, IconShown = 2 };

struct TrayRecord {
  TrayIconState icon_state = TrayIconState::NoTrayObject;
  // Set once the status line has said that the desktop has no notification area, so it says so once.
  bool missing_area_reported = false;
};

using TrayCell = std::shared_ptr<SharedCell<TrayRecord>>;

inline TrayCell make_tray_cell() {
  return std::make_shared<SharedCell<TrayRecord>>("the tray record", std::in_place);
}

// Whether the icon shows in the notification area now, that is whether the window is in the tray.
inline bool tray_icon_shown(const TrayCell& tray) {
  return tray->borrow()->icon_state == TrayIconState::IconShown;
}

}  // namespace brelin
