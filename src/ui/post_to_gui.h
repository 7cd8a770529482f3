// The one way from a worker thread to a window: post_to_gui queues a closure onto the GUI thread, where it
// runs with the window only if the window still exists then.
//
// A worker holds a window as a WeakWindow, made on the GUI thread. Its wxWeakRef is created, read and
// destroyed only on the GUI thread, so copies of the WeakWindow may travel to and die on any thread.
// Posting is open only while a GuiPostingScope lives: the application opens it at start and closes it as
// it shuts down, so a worker still running then (workers are not waited for at exit) posts into nothing.
#pragma once

#include <functional>
#include <memory>

#include <wx/weakref.h>
#include <wx/window.h>

namespace brelin {

namespace gui_post_detail {

struct WindowTracker {
  wxWeakRef<wxWindow> window;
};

// A tracker of the window whose last owner, on whatever thread, has it deleted on the GUI thread. GUI thread.
std::shared_ptr<WindowTracker> track_window(wxWindow* window);

void post(std::shared_ptr<WindowTracker> tracker, std::function<void(wxWindow&)> closure);

}  // namespace gui_post_detail

// Opens posting for its lifetime. One at a time; created and destroyed on the GUI thread.
class GuiPostingScope {
 public:
  GuiPostingScope();
  ~GuiPostingScope();
  GuiPostingScope(const GuiPostingScope&) = delete;
  GuiPostingScope& operator=(const GuiPostingScope&) = delete;
};

// A window as a worker may hold it. Made on the GUI thread; copied, moved and destroyed on any thread.
template <class Window>
class WeakWindow {
 public:
  explicit WeakWindow(Window* window) : tracker_(gui_post_detail::track_window(window)) {}

 private:
  template <class W>
  friend void post_to_gui(const WeakWindow<W>& window, std::function<void(W&)> closure);

  std::shared_ptr<gui_post_detail::WindowTracker> tracker_;
};

// Queues `closure` onto the GUI thread (wxTheApp->CallAfter), where it runs with the window when the window
// still exists; otherwise, and whenever posting is closed, the closure is dropped unrun. Any thread.
template <class Window>
void post_to_gui(const WeakWindow<Window>& window, std::function<void(Window&)> closure) {
  gui_post_detail::post(window.tracker_, [closure = std::move(closure)](wxWindow& target) {
    closure(static_cast<Window&>(target));
  });
}

}  // namespace brelin
