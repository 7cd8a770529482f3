// The sync progress dialog under a real X server, driven by a worker that follows a script: after each
// message it waits until the dialog shows what the message should show.
#include "dialogs/sync_progress_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "settings/translations.h"
#include "test_support/modal_dialogs.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

// Drives the sync progress dialog on the GUI thread while a second thread plays the sync worker
// and sends scripted messages over a channel. A timer polls the open dialog and publishes its
// label and gauge value under a mutex. After sending a message, the worker blocks until the
// published pair equals the one its step expects, so the next message leaves only once the last
// was seen or the wait timed out. Timed-out steps are collected by name, and the tests look at
// them after the run, together with the details the timer noted once.
struct Shown {
  std::string label;
  int gauge = 0;

  friend bool operator==(const Shown&, const Shown&) = default;
};

// Looks at the open progress dialog every few milliseconds on the GUI thread and publishes what it shows;
// also checks, once, that the dialog resists Escape and closing, and notes the gauge's last value.
class DialogWatcher : public wxTimer {
 public:
  // The timer starts before a dialog exists; ticks that find none, or find one without both
  // controls, return early and leave the work to a later tick.
  DialogWatcher() { Start(2); }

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
    // The one-time check precedes the first publish of this tick, so the worker's first awaited
    // step normally cannot finish, and the script cannot move on to closing the dialog, until the
    // check is done.
    if (!dialog_checked_) check_dialog(*dialog, *gauge);
    publish(Shown{label->GetLabel().utf8_string(), gauge->GetValue()});
  }

  // Waits (worker thread) until the dialog shows `expected`; false after ten seconds.
  bool wait_for(const Shown& expected) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so a state published before this call still counts.
    // Only the latest state is kept: one that was already replaced would be missed, which the
    // script avoids by sending nothing during the wait.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return shown_ == expected; });
  }

  // Guards shown_ alone, the one field both threads use. The fields below it are written in GUI
  // callbacks and read by the test once the dialog has returned.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Shown> shown_;
  int last_gauge_value_ = -1;
  bool dialog_checked_ = false;
  long style_ = 0;
  int escape_id_ = 0;
  bool modal_after_escape_and_close_ = false;
  int gauge_range_ = 0;
  std::string title_;
  std::string gauge_name_;

 private:
  void check_dialog(wxDialog& dialog, wxGauge& gauge) {
    // Set before the checks, so a timer tick arriving while Escape and close are being tried does
    // not start a second check or bind the handler twice.
    dialog_checked_ = true;
    style_ = dialog.GetWindowStyleFlag();
    escape_id_ = dialog.GetEscapeId();
    title_ = dialog.GetTitle().utf8_string();
    gauge_range_ = gauge.GetRange();
    gauge_name_ = gauge.GetName().utf8_string();
    modal_after_escape_and_close_ = still_modal_after_escape_and_close(dialog);
    // The value is read at destruction because the dialog may close between two ticks, before a
    // poll sees the final gauge. Destroy events also travel up from child windows, hence the
    // comparison with the gauge itself. The handler keeps this, so the watcher must outlive the
    // dialog.
    gauge.Bind(wxEVT_DESTROY, [this, &gauge](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == &gauge) last_gauge_value_ = gauge.GetValue();
      event.Skip();
    });
  }

  void publish(Shown shown) {
    std::lock_guard lock(mutex_);
    // Polls that find nothing new leave the worker asleep.
    if (shown_ == shown) return;
    shown_ = std::move(shown);
    changed_.notify_all();
  }
};

using Message = SyncWorkerMessage<SyncUploadOutcome>;

struct Step {
  Message message;
  std::optional<Shown> expected;  // what the dialog shows afterwards; none: do not wait
};

// A worker that sends each step's message and waits for the dialog to show it; records steps not seen.
std::thread scripted_worker(std::vector<Step> steps, SyncWorkerSender<SyncUploadOutcome> sender,
                            DialogWatcher& watcher, std::vector<std::string>& missed) {
  // The thread owns the steps and the sender, so the sender is destroyed when the script ends,
  // with or without a result sent. The watcher and the missed list are only referenced and must
  // outlive the thread; here they belong to the fixture.
  return std::thread([steps = std::move(steps), sender = std::move(sender), &watcher, &missed]() mutable {
    for (auto& step : steps) {
      (void)sender.send(std::move(step.message));
      if (step.expected && !watcher.wait_for(*step.expected)) {
        missed.push_back(step.expected->label + " " + std::to_string(step.expected->gauge));
      }
    }
  });
}

class SyncProgressDialogTest : public ::testing::Test {
 protected:
  // Runs the dialog over a scripted worker.
  SyncJobResult<SyncUploadOutcome> run(std::vector<Step> steps, Language language = Language::English) {
    auto [sender, receiver] = make_channel<Message>();
    std::thread worker = scripted_worker(std::move(steps), std::move(sender), watcher_, missed_);
    return run_sync_upload_progress(nullptr, language, std::move(receiver), std::move(worker));
  }

  // Declared first, so it is in place before the watcher's timer starts and goes away after the
  // watcher.
  GuiPostingScope posting_;
  DialogWatcher watcher_;
  std::vector<std::string> missed_;
};

Message progress(std::uint32_t per_mille, std::uint8_t phase) { return SyncProgress{per_mille, phase}; }

TEST_F(SyncProgressDialogTest, ShowsEachPhaseAndTheGaugeThenReturnsTheResult) {
  auto result = run({
      {progress(0, kSyncPhaseStarting), Shown{"Preparing sync operation.", 0}},
      {progress(50, kSyncPhaseStarting), Shown{"Preparing sync operation.", 50}},
      {progress(250, kSyncPhasePreparingBundle), Shown{"Preparing deck bundle.", 250}},
      {progress(300, kSyncPhaseUploading), Shown{"Uploading deck.", 300}},
      {progress(525, kSyncPhaseUploading), Shown{"Uploading deck.", 525}},
      {progress(900, kSyncPhaseSavingState), Shown{"Saving sync state.", 900}},
      {SyncFinished<SyncUploadOutcome>{SyncUploadOutcome{"42", "r1", "sha256:x", {}, std::nullopt}},
       std::nullopt},
  });
  EXPECT_TRUE(missed_.empty()) << missed_.front();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->deck_uuid, "42");
  // The last progress sent was 900, so the 1000 comes from handling the finished message.
  EXPECT_EQ(watcher_.last_gauge_value_, 1000);
  EXPECT_EQ(watcher_.title_, "Deck Sync in Progress");
  EXPECT_EQ(watcher_.gauge_name_, "Deck Sync in Progress");
  EXPECT_EQ(watcher_.gauge_range_, 1000);
  EXPECT_EQ(watcher_.style_ & (wxCLOSE_BOX | wxSYSTEM_MENU), 0);
  EXPECT_EQ(watcher_.escape_id_, wxID_NONE);
  EXPECT_TRUE(watcher_.modal_after_escape_and_close_);
}

TEST_F(SyncProgressDialogTest, AFailureAtTheFirstStepStillFillsTheGauge) {
  // The only progress sent is 0, so a final gauge of 1000 cannot be left over from an earlier
  // step.
  auto result = run({
      {progress(0, kSyncPhaseStarting), Shown{"Preparing sync operation.", 0}},
      {SyncFinished<SyncUploadOutcome>{Err{std::string("could not read settings")}}, std::nullopt},
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "could not read settings");
  EXPECT_EQ(watcher_.last_gauge_value_, 1000);
}

TEST_F(SyncProgressDialogTest, AWorkerWithoutAResultGivesTheTranslatedFallback) {
  const std::string downloading(lookup_translation("es", "Downloading deck."));
  // The script holds no finished message: the worker shows one step, returns and drops its sender.
  // The dialog must then end by itself with an error in the language it was given.
  auto result = run({{progress(0, kSyncPhaseDownloading), Shown{downloading, 0}}}, Language::Spanish);
  EXPECT_TRUE(missed_.empty());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), lookup_translation("es", "Sync ended before reporting a result."));
  EXPECT_EQ(watcher_.title_, lookup_translation("es", "Deck Sync in Progress"));
}

}  // namespace
}  // namespace brelin::test
