// The wait's title-bar close box as a window manager delivers it: the test asks openbox to close the framed
// wait (_NET_CLOSE_WINDOW, what a click on the close box does), and also sends the close request straight to
// the window, as a manager that ignores the wait's hints would; or the toolkit closes it without the right to
// refuse. A wait with Cancel ends as Cancel does; one without stays until its job has returned.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include "dialogs/work_dialog.h"
#include "test_support/modal_dialogs.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Window x_window_of(wxDialog& dialog) { return GDK_WINDOW_XID(gtk_widget_get_window(dialog.GetHandle())); }

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Atom atom(const char* name) { return XInternAtom(x_display(), name, False); }

// True once the window manager has framed the window (it then sets the frame's extents).
bool framed(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x_display(), window, atom("_NET_FRAME_EXTENTS"), 0, 4, False,
                                        XA_CARDINAL, &type, &format, &items, &after, &data);
  if (data != nullptr) XFree(data);
  return status == Success && items == 4;
}

// A client message about `window` carrying `first` and `second`, sent to `destination` with `mask`.
void send_client_message(Window destination, long mask, Window window, const char* type, long first,
                         long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  XSendEvent(x_display(), destination, False, mask, &event);
  XFlush(x_display());
}

// What a click on the close box sends: a request to the window manager on the root window, from the user.
void ask_window_manager_to_close(Window window) {
  send_client_message(DefaultRootWindow(x_display()), SubstructureRedirectMask | SubstructureNotifyMask,
                      window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

// The close request itself, as a window manager passes it on.
void send_delete_window(Window window) {
  send_client_message(window, NoEventMask, window, "WM_PROTOCOLS",
                      static_cast<long>(atom("WM_DELETE_WINDOW")), CurrentTime);
}

enum class CloseWay { CloseBox, Forced };

// Once the wait is framed, closes it (through the close box both ways, or by a close it cannot refuse) and
// notes the time; then watches whether it is still open a while later, and releases the job.
class CloseBoxProbe : public wxTimer {
 public:
  CloseBoxProbe(std::promise<void>& release, CloseWay way) : release_(release), way_(way) { Start(5); }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    if (!closed_at) {
      if (dialog == nullptr || !dialog->IsShownOnScreen() || !framed(x_window_of(*dialog))) return;
      closed_at = Clock::now();
      if (way_ == CloseWay::Forced) {
        dialog->Close(true);
        return;
      }
      ask_window_manager_to_close(x_window_of(*dialog));
      send_delete_window(x_window_of(*dialog));
      return;
    }
    if (Clock::now() - *closed_at < 500ms) return;
    open_after_close = dialog != nullptr;
    Stop();
    release();
  }

  void release() {
    if (!released_) release_.set_value();
    released_ = true;
  }

  std::optional<Clock::time_point> closed_at;
  bool open_after_close = false;

 private:
  std::promise<void>& release_;
  CloseWay way_;
  bool released_ = false;
};

class WorkDialogCloseBoxTest : public testing::Test {
 protected:
  GuiPostingScope posting_;
};

TEST_F(WorkDialogCloseBoxTest, TheCloseBoxCancelsOnlyAWaitThatOffersCancel) {
  struct Case {
    const char* name;
    bool cancellable;
    CloseWay way;
    WorkEnd end;
  };
  for (const Case& c :
       std::vector<Case>{{"with Cancel", true, CloseWay::CloseBox, WorkEnd::Cancelled},
                         {"without Cancel", false, CloseWay::CloseBox, WorkEnd::Finished},
                         {"without Cancel, forced", false, CloseWay::Forced, WorkEnd::Finished}}) {
    SCOPED_TRACE(c.name);
    std::promise<void> release;
    auto released = std::make_shared<std::shared_future<void>>(release.get_future().share());
    CloseBoxProbe probe(release, c.way);
    const WorkEnd end =
        run_work_dialog(nullptr, sync_request_wait(Language::English, "https://sync.example/", c.cancellable),
                        [released](const WorkDisplay&) { released->wait_for(20s); });
    const auto ended_at = Clock::now();

    ASSERT_TRUE(probe.closed_at) << "the wait was never framed";
    EXPECT_EQ(end, c.end);
    if (c.cancellable) {
      EXPECT_LT(ended_at - *probe.closed_at, 400ms);
    } else {
      EXPECT_TRUE(probe.open_after_close);
    }
    probe.Stop();
    probe.release();
  }
}

}  // namespace
}  // namespace brelin::test
