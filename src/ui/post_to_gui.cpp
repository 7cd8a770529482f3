#include "ui/post_to_gui.h"

#include <mutex>
#include <utility>

#include <wx/app.h>
#include <wx/thread.h>

namespace brelin {

namespace {

// Whether posting is open. Shared by every thread of the process, like the wx application object it
// guards: the lock is held while a closure is handed to wxTheApp, so the application cannot go away
// meanwhile.
struct PostingGate {
  std::mutex mutex;
  bool open = false;
};

PostingGate& posting_gate() {
  static PostingGate gate;
  return gate;
}

void delete_tracker(gui_post_detail::WindowTracker* tracker) {
  if (wxIsMainThread()) {
    delete tracker;
    return;
  }
  PostingGate& gate = posting_gate();
  std::unique_lock lock(gate.mutex);
  if (gate.open && wxTheApp != nullptr) {
    wxTheApp->CallAfter([tracker] { delete tracker; });
    return;
  }
  lock.unlock();
  // The application is gone or going: its windows are destroyed, so the weak reference is already empty
  // and touches no window when it goes.
  delete tracker;
}

}  // namespace

namespace gui_post_detail {

std::shared_ptr<WindowTracker> track_window(wxWindow* window) {
  return std::shared_ptr<WindowTracker>(new WindowTracker{window}, delete_tracker);
}

void post(std::shared_ptr<WindowTracker> tracker, std::function<void(wxWindow&)> closure) {
  PostingGate& gate = posting_gate();
  std::lock_guard lock(gate.mutex);
  if (!gate.open || wxTheApp == nullptr) return;
  wxTheApp->CallAfter([tracker = std::move(tracker), closure = std::move(closure)] {
    if (wxWindow* window = tracker->window.get()) closure(*window);
  });
}

}  // namespace gui_post_detail

GuiPostingScope::GuiPostingScope() {
  std::lock_guard lock(posting_gate().mutex);
  posting_gate().open = true;
}

GuiPostingScope::~GuiPostingScope() {
  std::lock_guard lock(posting_gate().mutex);
  posting_gate().open = false;
}

}  // namespace brelin
