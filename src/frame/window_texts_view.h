// Draws the main window's own texts (app/main_window_texts.h) on the frame: title, menu titles and item
// labels, the File menu's recent-deck entry, the Sync menu's login item and the control labels.
//
// Threads: GUI thread only. Nothing here fails: items and windows that are gone are skipped.
#pragma once

#include "app/main_window_texts.h"
#include "ui/main_frame.h"

namespace brelin {

// Draws `texts`; with `drawn` (the texts drawn last on this frame) only the parts that differ from it.
// The labels (changed only with the language) go first, the recent-deck entry and the login item after.
void draw_main_window_texts(const MainFrame& frame, const MainWindowTexts& texts,
                            const MainWindowTexts* drawn);

}  // namespace brelin
