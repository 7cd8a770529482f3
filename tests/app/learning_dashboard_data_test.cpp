// Gathering the learning dashboard: what the input holds, and first-seen rows written only with a clock that
// can be read.
#include "app/learning_dashboard_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/card_edits.h"
#include "app/card_operation_fixtures.h"
#include "app/learning_dashboard_expected_text.h"
#include "engine/review_store_reversals.h"
#include "exams/learning_dashboard_texts.h"

namespace brelin::test {
namespace {

class LearningDashboardDataTest : public AppStateTest {
 protected:
  FirstSeenTimes first_seen(AppState& state) {
    return *load_first_seen_times(state.review_store, DatumKeySet{"card:1", "card:2", "card:3"});
  }
  // The varied deck of `cards` cards opened with its answers, an hour after the opening.
  AppState opened_varied_deck(int cards);
};

TEST_F(LearningDashboardDataTest, TheInputHoldsEveryItemAndANewCardIsFirstSeenAtTheDashboard) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n");
  AppState state = opened();
  set_reversal(state, "card:1", true);
  ASSERT_OK(record_review(state.review_store, "card:1:reverse", PromptGuess::ProbablyKnow,
                          RecallFeedback::Good, kTestNow - 10));
  ASSERT_OK(add_card_to_deck(state, Datum{{}, "Q3", "A3", false}));
  clock_.set(kTestNow + 100);

  const auto gathered = gather_learning_dashboard_input(state);
  ASSERT_OK(gathered);
  EXPECT_EQ(gathered->now, kTestNow + 100);
  EXPECT_EQ(gathered->input.items,
            (std::vector<DashboardItem>{
                {"card:1", false}, {"card:1:reverse", true}, {"card:2", false}, {"card:3", false}}));
  EXPECT_EQ(gathered->answers->stored_answers(), 1u);
  ASSERT_NE(gathered->answers->facts_of("card:1:reverse"), nullptr);
  EXPECT_EQ(gathered->answers->facts_of("card:1:reverse")->answers, 1u);
  EXPECT_EQ(gathered->input.schedules.count("card:1:reverse"), 1u);
  EXPECT_EQ(gathered->input.first_seen_times.at("card:1"), kTestNow);
  EXPECT_EQ(gathered->input.first_seen_times.at("card:3"), kTestNow + 100);

  const auto sections = gather_learning_dashboard(state);
  ASSERT_OK(sections);
  EXPECT_EQ(sections->size(), 8u);
}

TEST_F(LearningDashboardDataTest, AClockBefore1970WritesNoFirstSeenRow) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n");
  AppState state = opened();
  ASSERT_OK(add_card_to_deck(state, Datum{{}, "Q2", "A2", false}));
  clock_.set(-5);
  const auto gathered = gather_learning_dashboard_input(state);
  ASSERT_OK(gathered);
  EXPECT_EQ(gathered->now, 0);
  EXPECT_EQ(first_seen(state), (FirstSeenTimes{{"card:1", kTestNow}}));

  clock_.set(kTestNow + 5);  // the next dashboard with a good clock records the card
  const std::uint64_t reads = state.review_read_cache.reads_run();
  const auto later = gather_learning_dashboard_input(state);
  ASSERT_OK(later);
  EXPECT_EQ(first_seen(state).at("card:2"), kTestNow + 5);
  // The record is taken into the kept times without a read, and what the first dashboard holds stays.
  EXPECT_EQ(state.review_read_cache.reads_run(), reads);
  using Times = std::vector<std::optional<std::int64_t>>;
  const auto times = [](const GatheredLearningDashboard& dashboard) {
    const auto held = dashboard.input.item_first_seen_times;
    return Times(held.begin(), held.end());
  };
  EXPECT_EQ(times(*later), (Times{kTestNow, kTestNow + 5}));
  EXPECT_EQ(times(*gathered), (Times{kTestNow, std::nullopt}));
}

TEST_F(LearningDashboardDataTest, AnEmptyDeckGivesEmptyInputs) {
  write_deck("");
  AppState state = opened();
  const auto gathered = gather_learning_dashboard_input(state);
  ASSERT_OK(gathered);
  EXPECT_TRUE(gathered->input.items.empty());
  EXPECT_EQ(gathered->answers->stored_answers(), 0u);
  EXPECT_TRUE(gathered->input.review_passes.empty());
  EXPECT_TRUE(gathered->input.first_seen_times.empty());
  EXPECT_OK(gather_learning_dashboard(state));
}

// A deck of 240 cards whose answers vary in grade, guess and age, some stored out of time order or in the
// same second, every seventh card with a reverse item. Its whole text is frozen, so a faster gathering or
// model cannot change a figure unnoticed.
std::string varied_deck_text(int cards) {
  std::string text = "deck_version=2\n:::\n\n";
  for (int card = 1; card <= cards; ++card) {
    const std::string number = std::to_string(card);
    text += "Q" + number + "\n---\nA" + number + "\n=" + number + "=\n\n";
  }
  return text;
}

void record_varied_answers(AppState& state, int cards) {
  constexpr std::array guesses{PromptGuess::NotAnswered, PromptGuess::DontKnow, PromptGuess::ProbablyDontKnow,
                               PromptGuess::ProbablyKnow, PromptGuess::CertainlyKnow};
  constexpr std::array grades{RecallFeedback::Again, RecallFeedback::Hard, RecallFeedback::Good,
                              RecallFeedback::Easy};
  for (int card = 1; card <= cards; ++card) {
    const std::string key = "card:" + std::to_string(card);
    if (card % 7 == 0) set_reversal(state, key, true);
    for (int answer = 0; answer < card % 9; ++answer) {
      const int mix = card * 31 + answer * 17;
      // Mostly oldest first; every fifth card has one answer stored after a newer one, or in its second.
      std::int64_t age = (card % 40 + 1) * 86400 - answer * 3 * 86400 - mix % 5000;
      if (card % 5 == 0 && answer == 1) age += card % 2 == 0 ? 4 * 86400 : 0;
      if (card % 5 == 0 && answer == 2) age = (card % 40 + 1) * 86400 - 3 * 86400 - (mix - 17) % 5000;
      const std::string answered = card % 7 == 0 && answer % 2 == 1 ? key + ":reverse" : key;
      ASSERT_OK(record_review(state.review_store, answered, guesses[mix % guesses.size()],
                              grades[(mix / 3) % grades.size()], kTestNow - age));
    }
  }
}

AppState LearningDashboardDataTest::opened_varied_deck(int cards) {
  write_deck(varied_deck_text(cards));
  AppState state = opened();
  record_varied_answers(state, cards);
  clock_.set(kTestNow + 3600);
  return state;
}

TEST_F(LearningDashboardDataTest, TheTextOfAVariedDeckStaysTheSame) {
  constexpr int kCards = 240;
  AppState state = opened_varied_deck(kCards);
  const auto sections = gather_learning_dashboard(state);
  ASSERT_OK(sections);
  EXPECT_EQ(join_dashboard_sections(*sections), kVariedDeckDashboardText);
}

// The answers folded from one scan give the model that each item's history read on its own gives, under
// both recall rules; the sums of target ranges may differ in the last bit, as they are added in another
// order.
TEST_F(LearningDashboardDataTest, TheScannedAnswersGiveWhatReadingEachHistoryGives) {
  constexpr int kCards = 240;
  AppState state = opened_varied_deck(kCards);
  for (const auto rule : {CalibrationRecallRule::Lenient, CalibrationRecallRule::Strict}) {
    SCOPED_TRACE(static_cast<int>(rule));
    state.options.calibration_recall_rule = rule;
    const auto gathered = gather_learning_dashboard_input(state);
    ASSERT_OK(gathered);
    LearningDashboardInput input = gathered->input;
    for (const DashboardItem& item : input.items) {
      const auto history = load_review_history(state.review_store, item.key);
      ASSERT_OK(history);
      for (const ReviewEvent& event : *history) {
        input.histories[item.key].push_back(
            {event.reviewed_at_unix_seconds, event.prompt_guess, event.recall_feedback});
      }
    }
    LearningDashboardModel scanned = build_learning_dashboard_model(gathered->input, *gathered->answers);
    const LearningDashboardModel read = build_learning_dashboard_model(input, rule, gathered->now);
    for (auto [scanned_stats, read_stats] :
         {std::pair(&scanned.overall, &read.overall), std::pair(&scanned.standard, &read.standard),
          std::pair(&*scanned.reversed, &*read.reversed)}) {
      EXPECT_NEAR(scanned_stats->target_low_sum, read_stats->target_low_sum, 1e-9);
      EXPECT_NEAR(scanned_stats->target_high_sum, read_stats->target_high_sum, 1e-9);
      scanned_stats->target_low_sum = read_stats->target_low_sum;
      scanned_stats->target_high_sum = read_stats->target_high_sum;
    }
    EXPECT_EQ(scanned, read);
  }
}

}  // namespace
}  // namespace brelin::test
