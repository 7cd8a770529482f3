// The 60-second recount with its due-review tone, and F5.
#include "deck_view/ready_refresh_timer.h"

#include <filesystem>
#include <optional>
#include <vector>

#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/session_starts.h"
#include "audio/audio_test_support.h"
#include "audio/tone_files.h"
#include "deck_view/ready_view_fixture.h"
#include "engine/review_store.h"
#include "engine/review_store_card_states.h"
#include "test_support/expect_ok.h"
#include "ui/tray_cell.h"

namespace brelin::test {
namespace {

struct ToneCase {
  const char* name;
  std::optional<std::uint64_t> baseline;
  std::uint64_t count;
  bool allowed;
  std::optional<bool> tone;  // none: silent; true: two notes
};

TEST(DueTone, RecordsTheCountAndSoundsOnlyARise) {
  const std::vector<ToneCase> cases = {
      {"empty baseline only records", std::nullopt, 4, true, std::nullopt},
      {"rise from 3 to 5 plays two notes", 3, 5, true, true},
      {"rise from 0 plays one note", 0, 2, true, false},
      {"same count is silent", 5, 5, true, std::nullopt},
      {"fall is silent", 5, 2, true, std::nullopt},
      {"rise not allowed is silent", 2, 3, false, std::nullopt},
  };
  for (const ToneCase& c : cases) {
    std::optional<std::uint64_t> baseline = c.baseline;
    EXPECT_EQ(record_due_count(baseline, c.count, c.allowed), c.tone) << c.name;
    EXPECT_EQ(baseline, c.count) << c.name;
  }
}

TEST(DueTone, PolicyDecidesWhenARiseMaySound) {
  using P = SoundNotificationPolicy;
  EXPECT_TRUE(due_tone_allowed(P::Always, false, false));
  EXPECT_TRUE(due_tone_allowed(P::WhenVisible, true, false));
  EXPECT_FALSE(due_tone_allowed(P::WhenVisible, false, true));
  EXPECT_TRUE(due_tone_allowed(P::WhenInTray, false, true));
  EXPECT_FALSE(due_tone_allowed(P::WhenInTray, true, false));
  EXPECT_FALSE(due_tone_allowed(P::Never, true, true));
}

class ReadyTimerTest : public ReadyViewTest {
 protected:
  ReadyRefreshHooks recording_hooks() {
    return {[this](bool more) { tones_.push_back(more); }, [] { return false; }};
  }
  static SettingsSection always_options() {
    SettingsSection options = quiet_options();
    options.sound_notification_policy = SoundNotificationPolicy::Always;
    return options;
  }
  std::vector<bool> tones_;
};

TEST_F(ReadyTimerTest, TickSoundsARiseOnceAndRefreshesTheScreen) {
  open_numbered_in_cell(3, always_options());
  ASSERT_OK(set_card_suspended(cell_->borrow()->review_store, "card:3", true, clock_));
  cell_->borrow_mut()->due_count_baseline.reset();
  const ReadyRefreshHooks hooks = recording_hooks();

  ready_refresh_tick(frame_, cell_, hooks);
  EXPECT_TRUE(tones_.empty());
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 2u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2", "Q3 (suspended)"}));

  ASSERT_OK(set_card_suspended(cell_->borrow()->review_store, "card:3", false, clock_));
  ready_refresh_tick(frame_, cell_, hooks);
  EXPECT_EQ(tones_, (std::vector<bool>{true}));
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 3u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));

  ready_refresh_tick(frame_, cell_, hooks);
  EXPECT_EQ(tones_.size(), 1u) << "a rise is announced once";
}

TEST_F(ReadyTimerTest, TickDuringAPassOrWithABrokenQueueKeepsTheBaseline) {
  open_numbered_in_cell(2, always_options());
  cell_->borrow_mut()->due_count_baseline = 0;
  start_scheduled_review(*cell_->borrow_mut());
  ASSERT_TRUE(cell_->borrow()->session);
  cell_->borrow_mut()->due_count_baseline = 0;
  ready_refresh_tick(frame_, cell_, recording_hooks());
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 0u);
  EXPECT_TRUE(tones_.empty());

  cell_->borrow_mut()->session.reset();
  clock_.set(-1);
  cell_->borrow_mut()->status_text.clear();
  ready_refresh_tick(frame_, cell_, recording_hooks());
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 0u);
  EXPECT_TRUE(tones_.empty());
  EXPECT_NE(label(frame_.label_status.get()).find("Warning: could not preview scheduled cards"),
            std::string::npos);
}

// While a sync download has the deck's database detached, the store is an empty in-memory one: its count
// means nothing and must neither sound nor become the baseline.
TEST_F(ReadyTimerTest, TickWhileAPlaceholderStoreStandsInCountsNothingAndSoundsNothing) {
  open_numbered_in_cell(2, always_options());
  auto placeholder = open_in_memory_review_store();
  ASSERT_OK(placeholder);
  {
    auto state = cell_->borrow_mut();
    state->review_store = std::move(*placeholder);
    state->review_store_is_placeholder = true;
    state->due_count_baseline = 0;
  }
  ready_refresh_tick(frame_, cell_, recording_hooks());
  EXPECT_TRUE(tones_.empty());
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 0u);

  // The same store counted once the flag is gone: the flag alone kept the tick quiet.
  cell_->borrow_mut()->review_store_is_placeholder = false;
  ready_refresh_tick(frame_, cell_, recording_hooks());
  EXPECT_EQ(tones_, (std::vector<bool>{false}));
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 2u);
}

TEST_F(ReadyTimerTest, TheTimerRunsEverySixtySecondsAndItsEventRunsTheTick) {
  open_numbered_in_cell(2, always_options());
  cell_->borrow_mut()->due_count_baseline = 0;
  ReadyRefreshTimer timer(frame_, cell_, recording_hooks());
  EXPECT_TRUE(timer.is_running());
  timer.stop();
  EXPECT_FALSE(timer.is_running());
  timer.start();
  EXPECT_TRUE(timer.is_running());

  // An event as the panel's timer sends it: same owner, same id.
  wxTimer same_id(frame_.panel_root.get(), timer.timer_id());
  wxTimerEvent event(same_id);
  frame_.panel_root.get()->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(tones_, (std::vector<bool>{false}));
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 2u);
}

// The default tone writes its file into the private folder and plays it on the dummy audio driver.
TEST_F(ReadyTimerTest, TheDefaultToneWritesItsFile) {
  const std::filesystem::path runtime = dir_ / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1), 0);
  with_default_hooks({}).play_due_tone(true);
  EXPECT_TRUE(std::filesystem::exists(runtime / "brelin" / "brelin-more-reviews-due-v1.wav"));
}

// Hidden in the tray under "when in the tray": a card that falls due sounds one tone on the audio output
// (SDL's dummy driver); once the icon is gone and the window back, a further rise is silent.
TEST_F(ReadyTimerTest, InTheTrayACardFallingDueSoundsOneTone) {
  SettingsSection options = quiet_options();
  options.sound_notification_policy = SoundNotificationPolicy::WhenInTray;
  open_numbered_in_cell(3, options);
  ASSERT_OK(defer_card_until(cell_->borrow()->review_store, "card:3", kOpenedAt + 60));
  ASSERT_OK(defer_card_until(cell_->borrow()->review_store, "card:2", kOpenedAt + 120));
  cell_->borrow_mut()->due_count_baseline = 1;

  const std::filesystem::path runtime = dir_ / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const FixedEnvironment environment({{"XDG_RUNTIME_DIR", runtime.string()}});
  RecordingAudioOutput output;
  int bells = 0;
  ReadyRefreshHooks hooks;
  hooks.play_due_tone = [&](bool more) {
    play_review_notification(
        more, [&] { ++bells; }, AudioServices{&output, &environment});
  };
  const TrayCell tray = make_tray_cell();
  hooks.tray_icon_visible = [tray] { return tray_icon_shown(tray); };
  ReadyRefreshTimer timer(frame_, cell_, hooks);
  const auto tick = [&] {
    wxTimer same_id(frame_.panel_root.get(), timer.timer_id());
    wxTimerEvent event(same_id);
    frame_.panel_root.get()->GetEventHandler()->ProcessEvent(event);
  };

  tray->borrow_mut()->icon_state = TrayIconState::IconShown;
  frame_.frame.get()->Show(false);
  clock_.set(kOpenedAt + 61);
  tick();
  tick();
  EXPECT_TRUE(wait_until([&] { return !output.streams().empty() && output.streams()[0].started; }));
  EXPECT_EQ(output.streams().size(), 1u);
  EXPECT_EQ(bells, 0);
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 2u);

  tray->borrow_mut()->icon_state = TrayIconState::IconHidden;
  frame_.frame.get()->Show(true);
  clock_.set(kOpenedAt + 121);
  tick();
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 3u);
  EXPECT_EQ(output.streams().size(), 1u);
}

TEST_F(ReadyTimerTest, TheManualRefreshRecountsBetweenPassesOnly) {
  open_numbered_in_cell(2);
  cell_->borrow_mut()->due_count_baseline.reset();
  refresh_ready_screen_manually(frame_, cell_);
  EXPECT_EQ(cell_->borrow()->due_count_baseline, 2u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Q1", "Q2"}));

  start_scheduled_review(*cell_->borrow_mut());
  cell_->borrow_mut()->due_count_baseline.reset();
  refresh_ready_screen_manually(frame_, cell_);
  EXPECT_FALSE(cell_->borrow()->due_count_baseline);
}

}  // namespace
}  // namespace brelin::test
