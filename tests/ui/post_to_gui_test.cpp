// Closures from worker threads reach a window only on the GUI thread, only while it exists, and only while
// posting is open.
#include "ui/post_to_gui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/thread.h>

namespace brelin::test {
namespace {

// Runs the GUI thread's queued calls until `done` holds or a second has passed.
template <class Done>
bool process_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    wxTheApp->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Posts from a worker thread that keeps, and finally drops, its own copy of the window reference.
void post_from_worker(const WeakWindow<wxFrame>& window, std::function<void(wxFrame&)> closure) {
  std::thread worker([window, closure = std::move(closure)] { post_to_gui(window, closure); });
  worker.join();
}

TEST(PostToGui, RunsTheClosureOnTheGuiThreadWithTheWindow) {
  GuiPostingScope posting;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "target");
  std::atomic<int> runs = 0;
  std::atomic<bool> on_gui_thread = false;
  post_from_worker(WeakWindow<wxFrame>(frame), [&](wxFrame& window) {
    on_gui_thread = wxIsMainThread() && &window == frame;
    ++runs;
  });
  EXPECT_EQ(runs, 0) << "ran before the GUI thread looked at its queue";
  EXPECT_TRUE(process_until([&] { return runs == 1; }));
  EXPECT_TRUE(on_gui_thread);
  frame->Destroy();
}

TEST(PostToGui, SkipsAWindowThatHasGone) {
  GuiPostingScope posting;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "gone");
  WeakWindow<wxFrame> window(frame);
  std::atomic<int> runs = 0;
  post_from_worker(window, [&](wxFrame&) { ++runs; });
  delete frame;
  post_from_worker(window, [&](wxFrame&) { ++runs; });
  process_until([] { return false; });
  EXPECT_EQ(runs, 0);
}

TEST(PostToGui, DropsClosuresWhilePostingIsClosed) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "closed");
  WeakWindow<wxFrame> window(frame);
  std::atomic<int> runs = 0;
  { GuiPostingScope posting; }
  post_from_worker(window, [&](wxFrame&) { ++runs; });
  process_until([] { return false; });
  EXPECT_EQ(runs, 0);
  frame->Destroy();
}

}  // namespace
}  // namespace brelin::test
