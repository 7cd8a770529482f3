// The dialog of work beside the window under a real X server, over jobs that follow a script: it shows what
// the job shows, resists Escape and closing unless it has Cancel, ends when the job has returned, and
// Cancel ends it at once while the job runs on.
#include "dialogs/work_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "test_support/modal_dialogs.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

using namespace std::chrono_literals;

struct Shown {
  std::string label;
  int gauge = 0;

  friend bool operator==(const Shown&, const Shown&) = default;
};

// Looks at the open dialog every few milliseconds on the GUI thread and publishes what it shows; once, notes
// its look, whether Escape and a close request leave it open (or does `act` with it instead), and keeps a
// weak handle of the gauge and its last value.
class DialogWatcher : public wxTimer {
 public:
  explicit DialogWatcher(std::function<void(wxDialog&)> act = {}) : act_(std::move(act)) { Start(2); }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    if (dialog == nullptr) return;
    wxStaticText* label = nullptr;
    wxGauge* gauge = nullptr;
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* text = wxDynamicCast(child, wxStaticText)) label = text;
      if (auto* bar = wxDynamicCast(child, wxGauge)) gauge = bar;
    }
    if (label == nullptr || gauge == nullptr) return;
    if (!seen) first_look(*dialog, *label, *gauge);
    publish(Shown{label->GetLabel().utf8_string(), gauge->GetValue()});
  }

  // Waits (on the job's thread) until the dialog shows `expected`; false after ten seconds.
  bool wait_for(const Shown& expected) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return shown_ == expected; });
  }

  bool seen = false;
  std::string title;
  std::string text;
  std::string cancel_label;
  long style = 0;
  int escape_id = 0;
  bool resisted = false;
  int gauge_range = 0;
  std::string gauge_name;
  int last_gauge_value = -1;
  std::optional<WeakWindow<wxGauge>> gauge_;

 private:
  void first_look(wxDialog& dialog, wxStaticText& label, wxGauge& gauge) {
    seen = true;
    title = dialog.GetTitle().utf8_string();
    text = label.GetLabel().utf8_string();
    style = dialog.GetWindowStyleFlag();
    escape_id = dialog.GetEscapeId();
    gauge_range = gauge.GetRange();
    gauge_name = gauge.GetName().utf8_string();
    gauge_.emplace(&gauge);
    if (auto* cancel = wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton))
      cancel_label = cancel->GetLabel().utf8_string();
    gauge.Bind(wxEVT_DESTROY, [this, &gauge](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == &gauge) last_gauge_value = gauge.GetValue();
      event.Skip();
    });
    if (act_) return act_(dialog);
    resisted = still_modal_after_escape_and_close(dialog);
  }

  void publish(Shown shown) {
    std::lock_guard lock(mutex_);
    if (shown_ == shown) return;
    shown_ = std::move(shown);
    changed_.notify_all();
  }

  std::function<void(wxDialog&)> act_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Shown> shown_;
};

// A job that blocks until released; shared with its thread, which may outlive the wait.
struct BlockedJob {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> ended = false;
};

WorkJob blocked(const std::shared_ptr<BlockedJob>& job) {
  return [job](const WorkDisplay&) {
    job->released.wait_for(20s);
    job->ended = true;
  };
}

class WorkDialogTest : public testing::Test {
 protected:
  GuiPostingScope posting_;
};

TEST_F(WorkDialogTest, ShowsWhatTheJobShowsAndEndsOnlyWhenItHasReturned) {
  DialogWatcher watcher;
  std::vector<std::string> missed;
  const WorkJob job = [&](const WorkDisplay& display) {
    const auto step = [&](std::optional<std::string> text, std::uint32_t per_mille) {
      if (text) display.show_text(*text);
      display.show_gauge(per_mille);
      const Shown expected{text.value_or("Uploading deck."), static_cast<int>(per_mille)};
      if (!watcher.wait_for(expected)) missed.push_back(expected.label + " " + std::to_string(per_mille));
    };
    step("Preparing deck bundle.", 250);
    step("Uploading deck.", 300);
    step(std::nullopt, 525);
    display.show_gauge(1000);
  };
  const WorkEnd end = run_work_dialog(nullptr, deck_sync_wait(Language::English), job);

  EXPECT_EQ(end, WorkEnd::Finished);
  EXPECT_TRUE(missed.empty()) << missed.front();
  EXPECT_EQ(watcher.title, "Deck Sync in Progress");
  EXPECT_EQ(watcher.text, "Preparing sync operation.");
  EXPECT_EQ(watcher.gauge_name, "Deck Sync in Progress");
  EXPECT_EQ(watcher.gauge_range, 1000);
  EXPECT_EQ(watcher.last_gauge_value, 1000);
  EXPECT_EQ(watcher.style & (wxCLOSE_BOX | wxSYSTEM_MENU), 0);
  EXPECT_EQ(watcher.escape_id, wxID_NONE);
  EXPECT_EQ(watcher.cancel_label, "");
  EXPECT_TRUE(watcher.resisted);

  // What the job queued for the gauge after the dialog went does nothing.
  ASSERT_TRUE(watcher.gauge_);
  bool ran = false;
  post_to_gui<wxGauge>(*watcher.gauge_, [&ran](wxGauge&) { ran = true; });
  wxTheApp->ProcessPendingEvents();
  EXPECT_FALSE(ran);
}

TEST_F(WorkDialogTest, WithoutCancelTheWaitEndsOnlyWhenTheJobHas) {
  auto job = std::make_shared<BlockedJob>();
  bool resisted = false;
  DialogWatcher watcher([&](wxDialog& dialog) {
    resisted = still_modal_after_escape_and_close(dialog);
    job->release.set_value();
  });
  const WorkEnd end = run_work_dialog(
      nullptr, sync_request_wait(Language::English, "https://sync.example/", false), blocked(job));

  EXPECT_EQ(end, WorkEnd::Finished);
  EXPECT_TRUE(job->ended);
  EXPECT_EQ(watcher.title, "Contacting Sync Server");
  EXPECT_EQ(watcher.text, "Contacting https://sync.example/...");
  EXPECT_EQ(watcher.cancel_label, "");
  EXPECT_TRUE(resisted);
}

TEST_F(WorkDialogTest, EscapePressesCancelWhichEndsTheWaitWhileTheJobRunsOn) {
  auto job = std::make_shared<BlockedJob>();
  DialogWatcher watcher([](wxDialog& dialog) { (void)still_modal_after_escape_and_close(dialog); });
  const auto started = std::chrono::steady_clock::now();
  const WorkEnd end = run_work_dialog(
      nullptr, sync_request_wait(Language::Spanish, "https://sync.example/", true), blocked(job));
  const auto waited = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(end, WorkEnd::Cancelled);
  EXPECT_LT(waited, 5s);
  EXPECT_FALSE(job->ended);
  EXPECT_EQ(watcher.title, "Contactando con el servidor de sincronización");
  EXPECT_EQ(watcher.text, "Contactando con https://sync.example/...");
  EXPECT_EQ(watcher.cancel_label, "Cancelar");

  // The job finishes on its own later; nothing waits for it.
  job->release.set_value();
  for (int round = 0; round < 200 && !job->ended; ++round) wxMilliSleep(10);
  EXPECT_TRUE(job->ended);
}

}  // namespace
}  // namespace brelin::test
