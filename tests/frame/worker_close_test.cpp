// The wired main frame under a real X server while a worker's progress dialog runs (sync upload, sync
// download, audio generation, the bundle commands' work): Quit and the close box are refused with the status
// line saying why, and the frame closes normally once the worker has ended.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "audio/audio_test_support.h"
#include "commands/work_beside_window.h"
#include "frame/frame_fixture.h"
#include "sync/fake_sync_server.h"
#include "test_support/modal_dialogs.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

constexpr std::string_view kDeck = "Alpha\n---\nA\n===\nBravo\n---\nB\n";
constexpr char kUuid[] = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";
// Compared word for word with the status text after both attempts, so it has to match the
// program's English message exactly.
constexpr char kRefusal[] =
    "Brelin cannot quit while a background task is running. Wait until it has finished.";

// Once a modal dialog is up: Quit from the menu, then the close box, each noted; then `after` runs (which
// lets the worker go on).
class QuitAttempts : public wxTimer {
 public:
  // The timer starts here and ticks every 5 ms, but a tick is delivered only while an event loop
  // runs. The object must therefore exist before the call that opens the progress dialog, because
  // that call blocks the test body until the worker has ended.
  QuitAttempts(const FrameContextRef& context, std::function<void()> after)
      : context_(context), after_(std::move(after)) {
    Start(5);
  }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    // Ticks before the dialog shows, and those after the first attempt, do nothing. The flag is
    // set before the events go out, so a tick arriving while they are handled cannot start a
    // second round.
    if (dialog == nullptr || tried) return;
    tried = true;
    dialog_title = dialog->GetTitle().utf8_string();
    wxFrame* frame = context_->frame.frame.get();
    wxCommandEvent quit(wxEVT_MENU, context_->frame.menu_item("menu_quit").id());
    quit.SetEventObject(frame);
    // ProcessEvent handles the command at once instead of queueing it, so the outcome can be read
    // on the next lines.
    frame->GetEventHandler()->ProcessEvent(quit);
    frame_after_quit = context_->frame.frame.get() != nullptr;
    status_after_quit = context_->cell->borrow()->status_text;
    // Cleared between the attempts: otherwise the text left by Quit would pass for the close box's
    // own refusal.
    context_->cell->borrow_mut()->status_text.clear();
    // Without force the close handler may veto, and Close then returns false.
    close_box_closed = frame->Close(false);
    status_after_close_box = context_->cell->borrow()->status_text;
    // Comes last, since it lets the worker finish. Run any earlier, the worker could be gone
    // before the close box is tried, and the close would rightly be accepted.
    after_();
  }

  bool tried = false;
  std::string dialog_title;
  bool frame_after_quit = false;
  std::string status_after_quit;
  // Starts at true, and frame_after_quit at false, so the expectations fail if no attempt was
  // made.
  bool close_box_closed = true;
  std::string status_after_close_box;

 private:
  FrameContextRef context_;
  std::function<void()> after_;
};

class WorkerCloseTest : public testing::Test {
 protected:
  void SetUp() override {
    auto started = folder_.start_with_deck(kDeck);
    ASSERT_TRUE(started);
    context_ = *started;
  }

  void TearDown() override {
    // Opened here as well, for a test that ended before its attempts ran: nothing should still be
    // waiting at the gate when the frame is destroyed.
    gate_.open();
    if (context_) destroy_frame(context_);
  }

  // Every request waits at the gate, then gets a 500.
  FakeSyncServer gated_server() {
    // The handler uses the fixture's gate through `this`. The server is a local of the test body
    // and so goes before the fixture's members do.
    return FakeSyncServer([this](const ReceivedRequest&) {
      gate_.wait();
      return http_answer(500, "closed for the test");
    });
  }

  SettingsStorage settings() { return SettingsStorage(folder_ / "brelin.ini", folder_.credentials()); }

  // Call this only after the waiting call has returned. The first half checks what the attempts
  // noted during the work; the second needs the worker to have ended, and closes the frame for
  // real.
  void expect_refused_then_closable(const QuitAttempts& attempts, const std::string& title) {
    EXPECT_TRUE(attempts.tried) << "no progress dialog showed";
    EXPECT_EQ(attempts.dialog_title, title);
    EXPECT_TRUE(attempts.frame_after_quit);
    EXPECT_EQ(attempts.status_after_quit, kRefusal);
    EXPECT_FALSE(attempts.close_box_closed);
    EXPECT_EQ(attempts.status_after_close_box, kRefusal);
    EXPECT_FALSE(context_->ui.workers().running());
    wxFrame* frame = context_->frame.frame.get();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->Close(false));
    // wx puts off deleting a closed frame until idle time, so the frame reference turns null only
    // after this call.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(context_->frame.frame.get(), nullptr);
  }

  // Declared first, so it is set up before the other members and outlives them.
  GuiPostingScope posting_;  // the program opens it at start
  ProgramFolder folder_;
  FrameContextRef context_;
  Gate gate_;
};

TEST_F(WorkerCloseTest, QuitIsRefusedWhileASyncUploadRuns) {
  const FakeSyncServer server = gated_server();
  // Both paths are copied out in statements of their own, so no borrow of the shared state lasts
  // into the modal loop, where the attempts borrow it mutably.
  const std::filesystem::path deck = context_->cell->borrow()->deck_path;
  const std::filesystem::path review_db = context_->cell->borrow()->review_db_path;
  // The upload's request waits at the gate while the dialog is up. A tick then tries to quit and
  // opens the gate, the server answers 500, and the upload call returns.
  QuitAttempts attempts(context_, [this] { gate_.open(); });
  auto result =
      upload_deck_behind_wait(context_->ui, SyncUploadJob{.settings = settings(),
                                                          .sync_server_url = server.url() + "/",
                                                          .temp_folder = folder_ / "sync-temp",
                                                          .deck_path = deck,
                                                          .review_db_path = review_db,
                                                          .deck_uuid = kUuid,
                                                          .owner_identity = "@me@example.org",
                                                          .bearer_token = SecretText("token-1"),
                                                          .device_name = std::nullopt,
                                                          .expected_revision = UploadExpectedRevision::none(),
                                                          .include_study_history = true,
                                                          .visibility = DeckVisibility::Private,
                                                          .language = Language::English,
                                                          .services = {}});
  // The 500 makes the upload fail, which is expected; what matters is that the worker came to its
  // end.
  EXPECT_FALSE(result);
  expect_refused_then_closable(attempts, "Deck Sync in Progress");
}

TEST_F(WorkerCloseTest, QuitIsRefusedWhileASyncDownloadRuns) {
  const FakeSyncServer server = gated_server();
  // As with the upload, the attempts open the gate that holds the server's answer, so the download
  // cannot end before they are done.
  QuitAttempts attempts(context_, [this] { gate_.open(); });
  auto result = download_deck_behind_wait(context_->ui, SyncDownloadJob{.settings = settings(),
                                                                        .sync_server_url = server.url() + "/",
                                                                        .temp_folder = folder_ / "sync-temp",
                                                                        .deck_uuid = kUuid,
                                                                        .current_deck_path = {},
                                                                        .recent_deck_paths = {},
                                                                        .decks_folder = folder_ / "decks",
                                                                        .backups_folder = folder_ / "backups",
                                                                        .bearer_token = SecretText("token-1"),
                                                                        .owner_identity = "@me@example.org",
                                                                        .current_deck_uuid = std::nullopt,
                                                                        .now = kTestNow,
                                                                        .owner_study_history = true,
                                                                        .language = Language::English,
                                                                        .services = {}});
  EXPECT_FALSE(result);
  expect_refused_then_closable(attempts, "Deck Sync in Progress");
}

TEST_F(WorkerCloseTest, QuitIsRefusedWhileAudioGenerationRuns) {
  install_voice_program(fake_voice_program(), folder_ / "voice-program");
  const std::filesystem::path scenario = folder_ / "scenario.txt";
  const std::filesystem::path signal = folder_ / "go";
  // The stand-in voice program reports a total, then waits until the test has tried to quit.
  write_file_bytes(scenario,
                   "out brelin-progress-total\\t1\\n\nsleep 1500\n"
                   "out brelin-progress-summary\\t1\\t0\\t0\\t0\\t0\\t0\\t0\\t0\\t0\\n\n");
  // Set before the launch, because a child process receives its environment when it starts.
  ASSERT_EQ(::setenv("BRELIN_TEST_VOICE_SCENARIO", scenario.c_str(), 1), 0);
  const AudioGenerationJob job{folder_ / "voice-program" / "voice", context_->cell->borrow()->deck_path,
                               folder_ / "reports" / "report.txt", AudioGenerationFormat::Opus};
  auto launched = launch_voice_helper(job);
  ASSERT_TRUE(launched) << audio_generation_error_text(launched.error());
  // Nothing to release here: no gate holds the voice program, whose script goes on by itself after
  // its sleep.
  QuitAttempts attempts(context_, [] {});
  // Takes over the launched helper, and returns once the helper has ended.
  auto result = follow_audio_generation_behind_wait(context_->ui, Language::English, std::move(*launched));
  ::unsetenv("BRELIN_TEST_VOICE_SCENARIO");
  // Unlike the sync jobs this one succeeds, which shows that a refused quit leaves the running
  // work undisturbed.
  EXPECT_TRUE(result) << (result ? "" : result.error());
  expect_refused_then_closable(attempts, "Generate Audio");
}

// The attempts run in the dialog's modal loop, a timer among the window's events, while the worker waits.
TEST_F(WorkerCloseTest, QuitIsRefusedWhileBundleWorkRuns) {
  QuitAttempts attempts(context_, [this] { gate_.open(); });
  // Written by the worker through a reference, and read only after run_beside_window has returned.
  bool ran = false;
  (void)context_->ui.run_beside_window(
      progress_job_wait(Language::English, "Restoring Full Deck", "Restoring the deck bundle."),
      [this, &ran](const WorkDisplay& display) {
        // The gauge is set on both sides of the gate, so the worker reports progress before and
        // after the refused attempts.
        display.show_gauge(0);
        gate_.wait();
        display.show_gauge(1000);
        ran = true;
      });
  EXPECT_TRUE(ran);
  expect_refused_then_closable(attempts, "Restoring Full Deck");
}

}  // namespace
}  // namespace brelin::test
