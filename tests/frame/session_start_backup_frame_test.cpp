// The session start's review-database backup in the wired main frame under a real X server: its copy runs
// on a thread of its own, a failure comes back through the window's event queue as the warning box, shown
// once after the pass has started, and closing the window during the copy waits for it, leaves only the
// copy and its index behind and shows no warning after the window has gone.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "backups/review_db_backups.h"
#include "commands/study_pass.h"
#include "dialogs/modal_driver.h"
#include "frame/frame_fixture.h"
#include "sync/fake_sync_server.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

constexpr std::string_view kTwoCards = "Alpha\n---\nA\n===\nBravo\n---\nB\n";
constexpr char kStarted[] = "Started a study session through 2 cards.";

class SessionStartBackupFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    auto started = folder_.start_with_deck(kTwoCards);
    ASSERT_TRUE(started);
    context_ = *started;
  }
  void TearDown() override {
    gate_.open();
    if (context_) destroy_frame(context_);
  }

  void start_pass() {
    start_scheduled_command(context_->cell, context_->ui, context_->screen);
    ASSERT_TRUE(context_->cell->borrow()->session);
  }
  std::string status() { return context_->cell->borrow()->status_text; }
  // Starts a pass whose copy waits at its first file call until the close of the window has begun, and
  // closes the window.
  void close_while_the_copy_waits() {
    const auto gui_thread = std::this_thread::get_id();
    folder_.failing_fs().before_every_call([this, gui_thread] {
      if (std::this_thread::get_id() != gui_thread) gate_.wait();
    });
    start_pass();
    ASSERT_NE(context_->cell->borrow()->session_start_backup, nullptr);
    std::thread opener([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      gate_.open();
    });
    EXPECT_TRUE(context_->frame.frame.get()->Close(false));
    opener.join();
  }

  // Lets the window's events run until `done` holds, for at most 10 s.
  template <class Done>
  bool pump_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      wxTheApp->Yield(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  ModalDriver user_;         // before the frame's port, so the port's borrow check sees every dialog
  GuiPostingScope posting_;  // the program opens it at start
  ProgramFolder folder_;
  FrameContextRef context_;
  Gate gate_;
};

TEST_F(SessionStartBackupFrameTest, AFailedCopyShowsItsWarningOnceAfterThePassHasStarted) {
  std::filesystem::remove_all(folder_ / "backups");  // the opening's daily bundle went there
  folder_.write("backups", "not a folder");
  std::vector<std::string> titles;
  std::string message;
  user_.answer([&](wxDialog& dialog) {
    titles.push_back(dialog.GetTitle().utf8_string());
    if (auto* box = wxDynamicCast(&dialog, wxMessageDialog)) message = box->GetMessage().utf8_string();
    return wxID_OK;
  });
  start_pass();
  EXPECT_EQ(status(), kStarted);
  ASSERT_TRUE(pump_until([&] { return !titles.empty(); }));
  EXPECT_EQ(titles, std::vector<std::string>{"Warning"});
  EXPECT_TRUE(message.starts_with("Warning: could not back up review database ")) << message;
  EXPECT_EQ(status(), std::string(kStarted) + " " + message);
  EXPECT_EQ(context_->cell->borrow()->pending_warning, std::nullopt);
  EXPECT_TRUE(context_->cell->borrow()->session);
}

TEST_F(SessionStartBackupFrameTest, ClosingWhileTheCopyRunsWaitsForItAndLeavesNoTemporaryFile) {
  close_while_the_copy_waits();
  wxTheApp->ProcessIdle();
  EXPECT_EQ(context_->frame.frame.get(), nullptr);
  const std::filesystem::path review_db = folder_ / "decks" / "deck.reviews.sqlite3";
  const std::vector<std::string> names = folder_listing(folder_ / "backups");
  for (const std::string& name : {review_db_backup_path(review_db, folder_ / "backups").filename().string(),
                                  std::string("review-db-index.txt")}) {
    EXPECT_NE(std::ranges::find(names, name), names.end()) << name;
  }
  // Beside them only the opening's daily bundle: no temporary copy, no journal of one.
  for (const std::string& name : names) EXPECT_FALSE(name.starts_with(".")) << name;
}

// A copy that fails while the window closes is over with the program: no warning box comes after the close.
TEST_F(SessionStartBackupFrameTest, ACopyThatFailsDuringTheCloseShowsNoBoxAfterIt) {
  std::filesystem::remove_all(folder_ / "backups");
  folder_.write("backups", "not a folder");
  close_while_the_copy_waits();
  ASSERT_TRUE(pump_until([&] { return context_->frame.frame.get() == nullptr; }));
  for (int round = 0; round < 20; ++round) wxTheApp->Yield(true);
  EXPECT_EQ(user_.dialogs_seen(), 0);
}

}  // namespace
}  // namespace brelin::test
