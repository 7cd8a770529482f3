// The 60-second timer and the default due-review tone.
#include "deck_view/ready_refresh_timer.h"

#include <filesystem>
#include <optional>
#include <vector>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include "deck_view/ready_view_fixture.h"

namespace brelin::test {
namespace {

using ReadyTimerTest = ReadyViewTest;

TEST_F(ReadyTimerTest, TheTimerRunsEverySixtySecondsAndItsEventRunsTheTick) {
  int ticks = 0;
  ReadyRefreshTimer timer(frame_, [&ticks] { ++ticks; });
  EXPECT_TRUE(timer.is_running());
  timer.stop();
  EXPECT_FALSE(timer.is_running());
  timer.start();
  EXPECT_TRUE(timer.is_running());

  // An event as the panel's timer sends it: same owner, same id.
  wxTimer same_id(frame_.panel_root.get(), timer.timer_id());
  wxTimerEvent event(same_id);
  frame_.panel_root.get()->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(ticks, 1);
}

// The default tone writes its file into the private folder and plays it on the dummy audio driver.
TEST_F(ReadyTimerTest, TheDefaultToneWritesItsFile) {
  const std::filesystem::path runtime = dir_ / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1), 0);
  default_due_tone()(true);
  EXPECT_TRUE(std::filesystem::exists(runtime / "brelin" / "brelin-more-reviews-due-v1.wav"));
}

}  // namespace
}  // namespace brelin::test
