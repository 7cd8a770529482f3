// The "Contacting Sync Server" wait under a real X server, over requests that block until the test lets
// them go: it names the server, resists Escape and closing unless it has Cancel, and Cancel ends it while
// the request still runs.
#include "dialogs/sync_request_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "test_support/modal_dialogs.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

using namespace std::chrono_literals;

// A request that blocks until released; shared with the worker, which may outlive the wait.
struct BlockedRequest {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> ended = false;
};

std::function<void()> blocked(const std::shared_ptr<BlockedRequest>& request) {
  return [request] {
    request->released.wait_for(20s);
    request->ended = true;
  };
}

// Looks at the wait once it is up, then does `act` with it.
class WaitWatcher : public wxTimer {
 public:
  explicit WaitWatcher(std::function<void(wxDialog&)> act) : act_(std::move(act)) { Start(5); }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    if (dialog == nullptr || seen) return;
    seen = true;
    title = dialog->GetTitle().utf8_string();
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* label = wxDynamicCast(child, wxStaticText)) text = label->GetLabel().utf8_string();
    }
    if (auto* cancel = wxDynamicCast(dialog->FindWindow(wxID_CANCEL), wxButton))
      cancel_label = cancel->GetLabel().utf8_string();
    act_(*dialog);
  }

  bool seen = false;
  std::string title;
  std::string text;
  std::string cancel_label;

 private:
  std::function<void(wxDialog&)> act_;
};

class SyncRequestDialogTest : public testing::Test {
 protected:
  GuiPostingScope posting_;
};

TEST_F(SyncRequestDialogTest, WithoutCancelItEndsOnlyWhenTheRequestHas) {
  auto request = std::make_shared<BlockedRequest>();
  bool resisted = false;
  WaitWatcher watcher([&](wxDialog& dialog) {
    resisted = still_modal_after_escape_and_close(dialog);
    request->release.set_value();
  });
  const SyncRequestEnd end =
      run_sync_request_dialog(nullptr, {Language::English, "https://sync.example/", false}, blocked(request));

  EXPECT_EQ(end, SyncRequestEnd::Finished);
  EXPECT_TRUE(request->ended);  // the worker was joined
  EXPECT_TRUE(watcher.seen);
  EXPECT_EQ(watcher.title, "Contacting Sync Server");
  EXPECT_EQ(watcher.text, "Contacting https://sync.example/...");
  EXPECT_EQ(watcher.cancel_label, "");
  EXPECT_TRUE(resisted);
}

TEST_F(SyncRequestDialogTest, EscapePressesCancelWhichEndsTheWaitWhileTheRequestRuns) {
  auto request = std::make_shared<BlockedRequest>();
  WaitWatcher watcher([](wxDialog& dialog) { (void)still_modal_after_escape_and_close(dialog); });
  const auto started = std::chrono::steady_clock::now();
  const SyncRequestEnd end =
      run_sync_request_dialog(nullptr, {Language::Spanish, "https://sync.example/", true}, blocked(request));
  const auto waited = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(end, SyncRequestEnd::Cancelled);
  EXPECT_LT(waited, 5s);
  EXPECT_FALSE(request->ended);
  EXPECT_EQ(watcher.title, "Contactando con el servidor de sincronización");
  EXPECT_EQ(watcher.text, "Contactando con https://sync.example/...");
  EXPECT_EQ(watcher.cancel_label, "Cancelar");

  // The worker finishes on its own later; nothing waits for it.
  request->release.set_value();
  for (int round = 0; round < 200 && !request->ended; ++round) wxMilliSleep(10);
  EXPECT_TRUE(request->ended);
}

}  // namespace
}  // namespace brelin::test
