// MainFrame: the handles through which every part of the program reaches the main window.
//
// build_main_frame makes the record once at start-up from the loaded resource (ui/main_window_xrc.h); from
// then on it is copied by value into every event handler and never changes. Copying creates, owns and
// destroys no window. Every handle is weak: once its window is destroyed it resolves to nullptr, so an
// operation on it first resolves it and does nothing when that fails:
//
//   if (auto* status = main_frame.label_status.get()) status->SetLabel(text);
//
// Threads: GUI thread only (wx windows and weak references are not thread-safe).
#pragma once

#include <array>
#include <span>

#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "app/menu_enable_state.h"
#include "ui/main_window_xrc.h"

namespace brelin {

// A weak handle to a window of the main frame.
template <class T>
class WindowHandle {
 public:
  WindowHandle() = default;
  explicit WindowHandle(T* window) : window_(window) {}

  // The window, or nullptr once it is destroyed.
  T* get() const { return window_.get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  wxWeakRef<T> window_;
};

// Drops a name that lives in one of MainFrame's arrays.
#define BRELIN_MAIN_FRAME_IN_ARRAY(...)

// The 36 named windows of the main frame that have a field of their own, as X(class, name); the guess and
// grade buttons 1 to 4 live in arrays instead.
#define BRELIN_MAIN_FRAME_WINDOWS(X) BRELIN_MAIN_WINDOW_WINDOWS_MARKED(X, BRELIN_MAIN_FRAME_IN_ARRAY)

#define BRELIN_MAIN_FRAME_WINDOW_FIELD(cls, name) WindowHandle<cls> name;

struct MainFrame {
  WindowHandle<wxFrame> frame;
  // One field, empty at first; the exam and quiz flows write their progress there.
  WindowHandle<wxStatusBar> status_bar;
  // Slot 0 to 7: menu_recent_deck_1 to menu_recent_deck_8.
  std::array<MenuItemHandle, 8> recent_deck_items;
  // Index 0 is guess 1 (button_guess_1) ... index 3 is guess 4.
  std::array<WindowHandle<wxButton>, 4> guess_buttons;
  // Index 0 is grade 1 (button_feedback_1) ... index 3 is grade 4.
  std::array<WindowHandle<wxButton>, 4> feedback_buttons;
  // The items the menu enable state switches, by XRC name (the command table's); static data, not owned.
  std::span<const MenuFlagItem> menu_flag_items;
  BRELIN_MAIN_FRAME_WINDOWS(BRELIN_MAIN_FRAME_WINDOW_FIELD)

  // The menu item named `xrc_name` (the command table's name), by menu_item_handle.
  MenuItemHandle menu_item(std::string_view xrc_name) const {
    return menu_item_handle(frame.get(), xrc_name);
  }
};

#undef BRELIN_MAIN_FRAME_WINDOW_FIELD

// Builds the record from the loaded main window, once, before the settings are read: installs a one-field
// status bar with an empty text on the frame, copies every handle (the menu bar, the resource and the
// ownership are not kept), raises the small fonts of the labels, text fields, card list and filter choice,
// and gives every button a minimum height of 40 pixels and every review button a minimum width of 250 pixels.
// Changes nothing else. `menu_flag_items` must outlive the record (the command table's static items). Ends
// the program with "Failed to create StatusBar on Frame" when the status bar cannot be made.
MainFrame build_main_frame(const MainWindowXrc& window, std::span<const MenuFlagItem> menu_flag_items = {});

}  // namespace brelin
