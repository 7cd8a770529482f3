// The tray mode wired into a real main frame on a desktop without a tray host (the test's own X server runs
// none): minimising keeps the window and says why on the status line, the posted Restore reaches the tray
// road, and a close writes its trace lines.
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "commands/resident_tray.h"
#include "frame/frame_fixture.h"

namespace brelin::test {
namespace {

class TrayFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("BRELIN_TRAY_TRACE", (folder_ / "trace.log").c_str(), 1), 0);
    auto started = folder_.start_with_deck("Alpha\n---\nA\n");
    ASSERT_TRUE(started);
    context_ = *started;
  }
  void TearDown() override {
    unsetenv("BRELIN_TRAY_TRACE");
    if (context_) destroy_frame(context_);
  }

  // The trace's messages without their time stamps.
  std::vector<std::string> traced() const {
    std::vector<std::string> messages;
    std::istringstream lines(folder_.read("trace.log"));
    for (std::string line; std::getline(lines, line);) messages.push_back(line.substr(line.find('\t') + 1));
    return messages;
  }
  wxFrame* window() const { return context_->frame.frame.get(); }

  ProgramFolder folder_;
  FrameContextRef context_;
};

TEST_F(TrayFrameTest, WithoutATrayHostTheWindowStaysAndTheStatusLineSaysWhy) {
  context_->cell->borrow_mut()->options.minimize_to_tray = true;
  EXPECT_FALSE(
      minimize_to_resident_tray(context_->cell, context_->tray, context_->tray_port, context_->screen));
  EXPECT_TRUE(window()->IsShown());
  const std::string status = context_->frame.label_status.get()->GetLabel().utf8_string();
  EXPECT_TRUE(
      status.starts_with("No notification area was found, so Brelin stays minimised in the task bar."))
      << status;
  EXPECT_EQ(context_->tray->borrow()->icon_state, TrayIconState::NoTrayObject);
  EXPECT_EQ(traced(), (std::vector<std::string>{"minimize_to_resident_tray: requested",
                                                "minimize_to_resident_tray: no notification area"}));
}

TEST_F(TrayFrameTest, PostedRestoreShowsTheWindowAndACloseTracesItsSteps) {
  window()->Show(false);
  wxCommandEvent restore(wxEVT_MENU, static_cast<int>(kTrayRestoreCommandId));
  restore.SetEventObject(window());
  window()->GetEventHandler()->AddPendingEvent(restore);
  wxTheApp->ProcessPendingEvents();
  EXPECT_TRUE(window()->IsShown());

  EXPECT_TRUE(window()->Close(false));
  wxTheApp->ProcessIdle();
  EXPECT_EQ(traced(), (std::vector<std::string>{
                          "frame_menu: processing posted restore command",
                          "restore_from_resident_tray: requested",
                          "hide_resident_tray_icon: no resident tray",
                          "restore_from_resident_tray: frame shown",
                          "frame_close: requested",
                          "release_resident_tray_icon_for_shutdown: no resident tray",
                          "frame_close: accepted",
                      }));
}

}  // namespace
}  // namespace brelin::test
