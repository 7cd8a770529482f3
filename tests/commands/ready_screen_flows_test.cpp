// The flows that draw the screen again, on the models they hand to the port: the 60-second recount with its
// due-review tone, F5 and the selection that reuses the last drawn model.
#include "commands/ready_screen_flows.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ready_screen_updates.h"
#include "app/ready_view_data.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "audio/audio_test_support.h"
#include "audio/tone_files.h"
#include "commands/flow_fixtures.h"
#include "commands/ready_list_commands.h"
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
    return model && model->ready ? model->ready->rows->texts : std::vector<std::string>{};
  }
  std::optional<std::uint64_t> baseline() const { return cell_->borrow()->due_count_baseline; }
  // The ready view's kept reads, null before the first view.
  const ReadyViewMemo* view_memo() const {
    return cell_->borrow()->review_read_cache.ready_view_memo().get();
  }

  std::vector<bool> tones_;
};

TEST_F(ReadyTickTest, TickSoundsARiseOnceAndDrawsTheScreen) {
  open_cell(3, always_options());
  ASSERT_OK(set_card_suspended(cell_->borrow_mut()->review_store, "card:3", true, clock_));
  cell_->borrow_mut()->due_count_baseline.reset();
  const ReadyRefreshHooks hooks = recording_hooks();

  ready_refresh_tick(cell_, screen_, hooks);
  EXPECT_TRUE(tones_.empty());
  EXPECT_EQ(baseline(), 2u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1", "Q2", "Q3 (suspended)"}));

  ASSERT_OK(set_card_suspended(cell_->borrow_mut()->review_store, "card:3", false, clock_));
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

// Each tick copies the review database's log into its file, during a pass too, so that no answer pays for
// that copy: the file alone then holds the answers.
TEST_F(ReadyTickTest, TickCopiesTheLogIntoTheDatabaseFileAlsoDuringAPass) {
  open_cell(2);
  ASSERT_FALSE(cell_->borrow()->review_store.write_ahead_log_unavailable());
  const auto answers_in_file = [&] { return answers_in_file_alone(db_path(), dir_.path()); };
  const auto answer_one = [&] {
    auto state = cell_->borrow_mut();
    reveal_response_with_guess(*state, PromptGuess::ProbablyKnow);
    (void)record_feedback(*state, RecallFeedback::Good);
  };
  force_start_session(*cell_->borrow_mut());
  answer_one();
  ASSERT_EQ(answers_in_file(), 0) << "the answer waits in the log";
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_EQ(answers_in_file(), 1);

  answer_one();
  cell_->borrow_mut()->session.reset();
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_EQ(answers_in_file(), 2);
}

// The kept view shares the kept schedules; a pass start lets it go, so the pass's first answer changes them
// in place instead of copying them whole (a copy is a new map beside the old one).
TEST_F(ReadyTickTest, APassStartLetsGoOfTheKeptViewSoTheFirstAnswerCopiesNoKeptSchedules) {
  open_cell(3);
  ready_refresh_tick(cell_, screen_, recording_hooks());
  ASSERT_NE(view_memo(), nullptr);
  const auto kept_schedules = [this]() -> const void* {
    auto state = cell_->borrow_mut();
    auto schedules = state->review_read_cache.load_schedules(state->review_store, state->deck.items());
    return schedules ? schedules->get() : nullptr;
  };
  const void* before = kept_schedules();
  force_start_session(*cell_->borrow_mut());
  EXPECT_EQ(view_memo(), nullptr);
  {
    auto state = cell_->borrow_mut();
    reveal_response_with_guess(*state, PromptGuess::ProbablyKnow);
    EXPECT_FALSE(record_feedback(*state, RecallFeedback::Good));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_schedules"), 1);
  EXPECT_EQ(kept_schedules(), before);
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

// While a sync download has the deck's database detached, the store is an empty in-memory one: its count
// means nothing and must neither sound nor become the baseline.
TEST_F(ReadyTickTest, TickWhileAPlaceholderStoreStandsInCountsNothingAndSoundsNothing) {
  open_cell(2, always_options());
  auto placeholder = open_in_memory_review_store();
  ASSERT_OK(placeholder);
  {
    auto state = cell_->borrow_mut();
    state->review_store = std::move(*placeholder);
    state->review_store_is_placeholder = true;
    state->due_count_baseline = 0;
  }
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_TRUE(tones_.empty());
  EXPECT_EQ(baseline(), 0u);

  // The same store counted once the flag is gone: the flag alone kept the tick quiet.
  cell_->borrow_mut()->review_store_is_placeholder = false;
  ready_refresh_tick(cell_, screen_, recording_hooks());
  EXPECT_EQ(tones_, (std::vector<bool>{false}));
  EXPECT_EQ(baseline(), 2u);
}

// Hidden in the tray under "when in the tray": a card that falls due sounds one tone on the audio output;
// once the icon is gone and the window back, a further rise is silent.
TEST_F(ReadyTickTest, InTheTrayACardFallingDueSoundsOneTone) {
  SettingsSection options = quiet_options();
  options.sound_notification_policy = SoundNotificationPolicy::WhenInTray;
  open_cell(3, options);
  ASSERT_OK(defer_card_until(cell_->borrow_mut()->review_store, "card:3", kTestNow + 60));
  ASSERT_OK(defer_card_until(cell_->borrow_mut()->review_store, "card:2", kTestNow + 120));
  cell_->borrow_mut()->due_count_baseline = 1;

  const std::filesystem::path runtime = dir_ / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const FixedEnvironment environment({{"XDG_RUNTIME_DIR", runtime.string()}});
  RecordingAudioOutput output;
  int bells = 0;
  const TrayCell tray = make_tray_cell();
  ReadyRefreshHooks hooks;
  hooks.play_due_tone = [&](bool more) {
    play_review_notification(
        more, [&] { ++bells; }, AudioServices{&output, &environment});
  };
  hooks.tray_icon_visible = [tray] { return tray_icon_shown(tray); };

  tray->borrow_mut()->icon_state = TrayIconState::IconShown;
  screen_.frame_visible = false;
  clock_.set(kTestNow + 61);
  ready_refresh_tick(cell_, screen_, hooks);
  ready_refresh_tick(cell_, screen_, hooks);
  EXPECT_TRUE(wait_until([&] { return !output.streams().empty() && output.streams()[0].started; }));
  EXPECT_EQ(output.streams().size(), 1u);
  EXPECT_EQ(bells, 0);
  EXPECT_EQ(baseline(), 2u);

  tray->borrow_mut()->icon_state = TrayIconState::IconHidden;
  screen_.frame_visible = true;
  clock_.set(kTestNow + 121);
  ready_refresh_tick(cell_, screen_, hooks);
  EXPECT_EQ(baseline(), 3u);
  EXPECT_EQ(output.streams().size(), 1u);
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
  EXPECT_EQ(*screen_.drawn(), read_and_build_ready_screen_model(*cell_->borrow_mut()));
}

class TickReuseTest : public ReadyTickTest {
 protected:
  // One tick, whose drawn screen must be what a whole new build shows.
  void tick() {
    ready_refresh_tick(cell_, screen_, recording_hooks());
    ASSERT_NE(screen_.drawn(), nullptr);
    EXPECT_EQ(*screen_.drawn(), fresh_model());
  }
  // The screen built with nothing kept to take; the kept view stays as it was.
  ReadyScreenModel fresh_model() {
    auto state = cell_->borrow_mut();
    std::shared_ptr<ReadyViewMemo> kept = state->review_read_cache.ready_view_memo();
    state->review_read_cache.keep_ready_view_memo(nullptr);
    ReadyScreenModel model = read_and_build_ready_screen_model(*state);
    state->review_read_cache.keep_ready_view_memo(std::move(kept));
    return model;
  }
  std::uint64_t reused_ticks() const { return view_memo() ? view_memo()->reuses : 0; }
  void answer(const char* key) {
    ASSERT_OK(record_review(cell_->borrow_mut()->review_store, key, PromptGuess::ProbablyKnow,
                            RecallFeedback::Good, kTestNow));
  }
  std::vector<std::uint64_t> filter_counts() const {
    const ReadyScreenModel* model = screen_.drawn();
    std::vector<std::uint64_t> counts;
    for (const std::string& label : model->ready->filter_labels) {
      const std::size_t open = label.rfind('(');
      counts.push_back(std::stoull(label.substr(open + 1)));
    }
    return counts;
  }
};

TEST_F(TickReuseTest, ReusesTheListUntilTheDatabaseTheDeckOrTheViewChanges) {
  open_cell(3);
  tick();
  tick();
  tick();
  EXPECT_EQ(reused_ticks(), 2u);

  answer("card:1");  // written through a shared borrow: only the database's marker tells
  tick();
  EXPECT_EQ(reused_ticks(), 0u);
  tick();
  EXPECT_EQ(reused_ticks(), 1u);

  {
    auto app = cell_->borrow_mut();
    std::vector<Datum> cards = app->deck.cards();
    cards[1].prompt = "Q2 edited";
    app->deck = DeckItems(std::move(cards), app->deck.reversed_keys());
  }
  tick();
  EXPECT_EQ(reused_ticks(), 0u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1", "Q2 edited", "Q3"}));

  cell_->borrow_mut()->ready_card_filter = ReadyCardFilter::NotDue;
  tick();
  EXPECT_EQ(reused_ticks(), 1u) << "another filter takes the kept reads and marks";
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1"}));
}

// Opening a menu draws the card menus from the kept view, which stays current for the next tick.
TEST_F(TickReuseTest, AMenuOpeningLeavesTheKeptViewCurrent) {
  open_cell(3);
  tick();
  const ReadyViewMemo* kept = view_memo();
  refresh_card_menus(cell_, screen_);
  EXPECT_EQ(view_memo(), kept);
  EXPECT_EQ(reused_ticks(), 1u);
  tick();
  EXPECT_EQ(view_memo(), kept);
  EXPECT_EQ(reused_ticks(), 2u);
}

struct InputChange {
  const char* name;
  std::function<void(AppState&)> change;
  bool reads_again;  // the list's reads, not only the view over them
};

// Each input the view is read from makes the kept view stale: the view is then read again, or, for what
// only orders and labels the same reads, built again from the kept marks; either way it shows what a whole
// new build shows.
TEST_F(TickReuseTest, EachInputOfTheViewMakesTheKeptViewStale) {
  const std::vector<InputChange> changes = {
      {"text filter", [](AppState& s) { s.filter_text = "Q2"; }, false},
      {"card filter", [](AppState& s) { s.ready_card_filter = ReadyCardFilter::Flagged; }, false},
      {"sort", [](AppState& s) { s.ready_card_sort = ReadyCardSort::PromptText; }, false},
      {"direction", [](AppState& s) { s.ready_card_sort_direction = SortDirection::Descending; }, false},
      {"minimum cards", [](AppState& s) { s.options.minimum_cards_per_session = 1; }, false},
      {"language", [](AppState& s) { s.language = Language::Spanish; }, false},
      {"recall rule",
       [](AppState& s) {
         const bool strict = s.options.calibration_recall_rule == CalibrationRecallRule::Strict;
         s.options.calibration_recall_rule =
             strict ? CalibrationRecallRule::Lenient : CalibrationRecallRule::Strict;
       },
       true},
      {"deck snapshot", [](AppState& s) { s.deck = DeckItems(s.deck.cards(), s.deck.reversed_keys()); },
       true},
      {"database",
       [this](AppState& s) { ASSERT_OK(set_card_flagged(s.review_store, "card:2", true, clock_)); }, true},
  };
  for (const InputChange& c : changes) {
    SCOPED_TRACE(c.name);
    open_cell(3);
    tick();
    const ReadyViewMemo* before = view_memo();
    const std::uint64_t reuses = reused_ticks();
    c.change(*cell_->borrow_mut());
    tick();
    if (c.reads_again) {
      EXPECT_EQ(reused_ticks(), 0u);
    } else {
      EXPECT_EQ(view_memo(), before);
      EXPECT_EQ(reused_ticks(), reuses + 1);
    }
    ASSERT_NE(view_memo(), nullptr);
    std::optional<ReadyViewInputs> now = ready_view_inputs(*cell_->borrow_mut());
    ASSERT_TRUE(now);
    EXPECT_EQ(view_memo()->inputs, *now) << "the kept view is of the state's inputs now";
  }
}

// Under a text filter the clock's counts take only the matching cards that are neither suspended nor
// deferred.
TEST_F(TickReuseTest, UnderATextFilterTheClockCountsMatchingActiveCardsOnly) {
  open_cell(3);
  answer("card:1");
  answer("card:2");
  ASSERT_OK(set_card_suspended(cell_->borrow_mut()->review_store, "card:2", true, clock_));
  cell_->borrow_mut()->filter_text = " q ";
  const auto due = static_cast<std::size_t>(ReadyCardFilter::Due);
  const auto not_due = static_cast<std::size_t>(ReadyCardFilter::NotDue);
  tick();
  tick();
  EXPECT_EQ(reused_ticks(), 1u);
  EXPECT_EQ(filter_counts()[due], 1u);
  EXPECT_EQ(filter_counts()[not_due], 1u);

  clock_.set(kTestNow + 400LL * 86400);
  tick();
  EXPECT_EQ(reused_ticks(), 2u);
  EXPECT_EQ(filter_counts()[due], 2u);
  EXPECT_EQ(filter_counts()[not_due], 0u);
  EXPECT_EQ(screen_.drawn()->due_cards, 2u);
}

// Only the clock moves: an expired deferral and a card falling due reach the rows and the filter counts.
TEST_F(TickReuseTest, TheClockAloneMovesDeferralsAndDueCardsIntoRowsAndCounts) {
  open_cell(3);
  answer("card:1");
  ASSERT_OK(defer_card_until(cell_->borrow_mut()->review_store, "card:3", kTestNow + 60));
  cell_->borrow_mut()->ready_card_filter = ReadyCardFilter::Due;
  const auto due = static_cast<std::size_t>(ReadyCardFilter::Due);
  const auto not_due = static_cast<std::size_t>(ReadyCardFilter::NotDue);

  clock_.set(kTestNow + 1);
  tick();
  tick();
  EXPECT_EQ(reused_ticks(), 1u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q2"}));
  EXPECT_EQ(filter_counts()[due], 1u);

  clock_.set(kTestNow + 61);
  tick();
  EXPECT_EQ(reused_ticks(), 0u) << "an expired deferral builds the list again";
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q2", "Q3"}));
  EXPECT_EQ(filter_counts()[due], 2u);
  EXPECT_EQ(filter_counts()[not_due], 1u);

  clock_.set(kTestNow + 400LL * 86400);
  tick();
  EXPECT_EQ(reused_ticks(), 1u);
  EXPECT_EQ(drawn_rows(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  EXPECT_EQ(filter_counts()[due], 3u);
  EXPECT_EQ(filter_counts()[not_due], 0u);
  EXPECT_EQ(screen_.drawn()->due_cards, 3u);
}

}  // namespace
}  // namespace brelin::test
