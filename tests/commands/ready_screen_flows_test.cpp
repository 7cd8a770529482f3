// The flows that draw the screen again, on the models they hand to the port: the 60-second recount with its
// due-review tone, F5 and the selection that reuses the last drawn model.
#include "commands/ready_screen_flows.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ready_screen_updates.h"
#include "app/session_starts.h"
#include "commands/flow_fixtures.h"
#include "commands/ready_list_commands.h"
#include "engine/review_store_card_states.h"
#include "test_support/expect_ok.h"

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

class ReadyTickTest : public FlowTest {
 protected:
  ReadyRefreshHooks recording_hooks() {
    return {[this](bool more) { tones_.push_back(more); }, [] { return false; }};
  }
  static SettingsSection always_options() {
    SettingsSection options = quiet_options();
    options.sound_notification_policy = SoundNotificationPolicy::Always;
    return options;
  }
  std::vector<std::string> drawn_rows() const {
    const ReadyScreenModel* model = screen_.drawn();
    return model && model->ready ? model->ready->row_texts : std::vector<std::string>{};
  }
  std::optional<std::uint64_t> baseline() const { return cell_->borrow()->due_count_baseline; }

  std::vector<bool> tones_;
};

TEST_F(ReadyTickTest, TickSoundsARiseOnceAndDrawsTheScreen) {
  open_cell(3, always_options());
  ASSERT_OK(set_card_suspended(cell_->borrow()->review_store, "card:3", true, clock_));
  cell_->borrow_mut()->due_count_baseline.reset();
  const ReadyRefreshHooks hooks = recording_hooks();

  ready_refresh_tick(cell_, screen_, hooks);
  EXPECT_TRUE(tones_.empty());
  EXPECT_EQ(baseline(), 2u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1", "Q2", "Q3 (suspended)"}));

  ASSERT_OK(set_card_suspended(cell_->borrow()->review_store, "card:3", false, clock_));
  ready_refresh_tick(cell_, screen_, hooks);
  EXPECT_EQ(tones_, (std::vector<bool>{true}));
  EXPECT_EQ(baseline(), 3u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));

  ready_refresh_tick(cell_, screen_, hooks);
  EXPECT_EQ(tones_.size(), 1u) << "a rise is announced once";
}

TEST_F(ReadyTickTest, TickDuringAPassOrWithABrokenQueueKeepsTheBaseline) {
  open_cell(2, always_options());
  start_scheduled_review(*cell_->borrow_mut());
  ASSERT_TRUE(cell_->borrow()->session);
  cell_->borrow_mut()->due_count_baseline = 0;
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_EQ(baseline(), 0u);
  EXPECT_TRUE(tones_.empty());
  EXPECT_TRUE(screen_.calls().empty()) << "nothing is drawn during a pass";

  cell_->borrow_mut()->session.reset();
  clock_.set(-1);
  cell_->borrow_mut()->status_text.clear();
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_EQ(baseline(), 0u);
  EXPECT_TRUE(tones_.empty());
  ASSERT_NE(screen_.drawn(), nullptr);
  EXPECT_NE(screen_.drawn()->status_line.find("Warning: could not preview scheduled cards"),
            std::string::npos);
}

TEST_F(ReadyTickTest, TheToneFollowsTheFramesVisibilityUnderWhenVisible) {
  SettingsSection options = quiet_options();
  options.sound_notification_policy = SoundNotificationPolicy::WhenVisible;
  open_cell(2, options);
  cell_->borrow_mut()->due_count_baseline = 0;
  screen_.frame_visible = false;
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_TRUE(tones_.empty());
  cell_->borrow_mut()->due_count_baseline = 0;
  screen_.frame_visible = true;
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_EQ(tones_, (std::vector<bool>{false}));
}

TEST_F(ReadyTickTest, TheManualRecountWorksBetweenPassesOnly) {
  open_cell(2);
  cell_->borrow_mut()->due_count_baseline.reset();
  recount_due_cards(cell_, screen_);
  EXPECT_EQ(baseline(), 2u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1", "Q2"}));

  start_scheduled_review(*cell_->borrow_mut());
  cell_->borrow_mut()->due_count_baseline.reset();
  const std::size_t calls = screen_.calls().size();
  recount_due_cards(cell_, screen_);
  EXPECT_FALSE(baseline());
  EXPECT_EQ(screen_.calls().size(), calls);
}

// A selection that moved within the drawn list gives the last model with its selection parts built again,
// which is what a whole new model would show.
TEST_F(ReadyTickTest, ASelectionReusesTheLastDrawnListAndMatchesAFullBuild) {
  open_cell(3);
  refresh_ready_screen(cell_, screen_);
  ASSERT_EQ(screen_.drawn()->ready->selected_row, 0u);
  on_card_list_selection(cell_, screen_, 2);
  ASSERT_NE(screen_.drawn(), nullptr);
  EXPECT_EQ(screen_.drawn()->ready->selected_row, 2u);
  EXPECT_EQ(*screen_.drawn(), build_ready_screen_model(*cell_->borrow()));
}

}  // namespace
}  // namespace brelin::test
