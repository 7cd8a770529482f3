/*
 * Builds small learning dashboard inputs and checks the figures the model draws from them: time
 * windows, due counts, recall estimates, groups, calibration and deck totals. The model tests
 * start from standard items and attach schedules, answers and first-seen times under the same
 * keys; answers and first-seen times under a key that is no item are left out. The usual route is
 * dashboard_of with kTestNow, and tests that need another now call build_learning_dashboard_model
 * directly. Answers can also be folded first and the fold reused at a later time.
 */
#include "exams/learning_dashboard_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exams/learning_dashboard_answers.h"
#include "exams/learning_dashboard_fixtures.h"
#include "exams/learning_dashboard_model_steps.h"

namespace brelin::test {
namespace {

using F = RecallFeedback;
using G = PromptGuess;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

TEST(LearningDashboardWindows, EveryWindowCountsByAgeAtItsBoundaries) {
  struct Case {
    std::int64_t age;
    bool last_7_days;
    bool previous_7_days;
    bool last_30_days;
  };
  // An age on a boundary belongs to the nearer window: 604800 s is still the last 7 days and
  // 604801 s the 7 before. The 30-day window overlaps both, and negative ages, which lie in the
  // future, count as recent.
  const Case cases[] = {
      {-kDay, true, false, true},      // in the future
      {0, true, false, true},          //
      {604800, true, false, true},     // exactly 7 days
      {604801, false, true, true},     // one second more
      {1209600, false, true, true},    // exactly 14 days
      {1209601, false, false, true},   //
      {2592000, false, false, true},   // exactly 30 days
      {2592001, false, false, false},  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    // One card answered once at that age (so learned then), one pass started then, first seen then.
    LearningDashboardInput input = standard_items(1);
    input.schedules["card:1"] = review_schedule("card:1", 10, c.age);
    input.histories["card:1"] = {answer_aged(c.age, F::Good)};
    // A pass is placed by its start. At age 604801 it ends 60 s later, 604741 s ago and inside the
    // last 7 days, yet it must count in the previous 7.
    input.review_passes = {pass_aged(c.age, 60, 1, 1)};
    input.first_seen_times["card:1"] = kTestNow - c.age;
    const LearningDashboardModel model = dashboard_of(input);
    const DashboardAnswerCounts& counts = model.overall.answer_counts;
    EXPECT_EQ(counts.answers_last_7_days, c.last_7_days ? 1U : 0U);
    EXPECT_EQ(counts.recalled_last_7_days, c.last_7_days ? 1U : 0U);
    EXPECT_EQ(counts.answers_previous_7_days, c.previous_7_days ? 1U : 0U);
    EXPECT_EQ(counts.answers_last_30_days, c.last_30_days ? 1U : 0U);
    EXPECT_EQ(model.overall.learned_last_7_days, c.last_7_days ? 1U : 0U);
    EXPECT_EQ(model.overall.learned_previous_7_days, c.previous_7_days ? 1U : 0U);
    EXPECT_EQ(model.overall.learned_last_30_days, c.last_30_days ? 1U : 0U);
    EXPECT_EQ(model.sessions_last_7_days, c.last_7_days ? 1U : 0U);
    EXPECT_EQ(model.study_seconds_last_7_days, c.last_7_days ? 60U : 0U);
    EXPECT_EQ(model.sessions_previous_7_days, c.previous_7_days ? 1U : 0U);
    EXPECT_EQ(model.session_answers_previous_7_days, c.previous_7_days ? 1U : 0U);
    EXPECT_EQ(model.first_seen_last_7_days, c.last_7_days ? 1U : 0U);
    EXPECT_EQ(model.first_seen_previous_7_days, c.previous_7_days ? 1U : 0U);
    // Earlier takes whatever neither 7-day window holds, so the three first-seen counts add up to
    // the one card at each age.
    EXPECT_EQ(model.first_seen_earlier, c.last_7_days || c.previous_7_days ? 0U : 1U);
  }
}

// A fold kept from an earlier time serves a later one exactly as a fold made then: answers move from window
// to window as they age, and the 7-day confidence marks lapse. It cannot serve an earlier time.
TEST(LearningDashboardWindows, AFoldMovedToALaterTimeEqualsOneMadeThen) {
  LearningDashboardInput input = standard_items(3);
  const std::int64_t ages[] = {-kDay,     0,         3 * kDay,  6 * kDay, 8 * kDay,
                               13 * kDay, 20 * kDay, 29 * kDay, 40 * kDay};
  // The ages are read from the back, so each card gets its answers oldest first. With nine ages
  // and three cards, card:1 receives those of 40, 13 and 3 days, all with CertainlyKnow, and the
  // other two cards have DontKnow.
  for (std::size_t i = 0; i < std::size(ages); ++i) {
    const std::string key = "card:" + std::to_string(i % 3 + 1);
    input.histories[key].push_back(answer_aged(ages[std::size(ages) - 1 - i], i % 2 == 0 ? F::Again : F::Good,
                                               i % 3 == 0 ? G::CertainlyKnow : G::DontKnow));
  }
  DashboardAnswerFold kept =
      fold_answer_histories(input.items, input.histories, CalibrationRecallRule::Strict, kTestNow);
  // Going back by one second is refused, and the refusal must leave the fold usable for the moves
  // below.
  EXPECT_FALSE(kept.move_to(kTestNow - 1));
  for (const std::int64_t later : {std::int64_t{0}, kDay / 2, 2 * kDay, 9 * kDay, 35 * kDay}) {
    SCOPED_TRACE(later);
    // The same fold is moved step by step, so each round starts from the result of the last. At
    // two days later, the answer that was 6 days old is 8 days old and has changed windows. Moving
    // by zero must succeed too.
    ASSERT_TRUE(kept.move_to(kTestNow + later));
    const DashboardAnswerFold made =
        fold_answer_histories(input.items, input.histories, CalibrationRecallRule::Strict, kTestNow + later);
    EXPECT_EQ(build_learning_dashboard_model(input, kept), build_learning_dashboard_model(input, made));
  }
}

TEST(LearningDashboardWindows, DueCountsAreCumulativeAndNewCardsAreDueNow) {
  // Due in 0 s, 1 day, 1 day + 1 s, 3 days, 7 days, 30 days, 30 days + 1 s; card:8 has no schedule.
  const std::int64_t due_in[] = {0, kDay, kDay + 1, 3 * kDay, 7 * kDay, 30 * kDay, 30 * kDay + 1};
  LearningDashboardInput input = standard_items(8);
  for (std::size_t i = 0; i < std::size(due_in); ++i) {
    const std::string key = "card:" + std::to_string(i + 1);
    input.schedules[key] = review_schedule(key, 10, kDay);
    input.schedules[key].due_at_unix_seconds = kTestNow + due_in[i];
  }
  const DashboardGroupStats all = dashboard_of(input).overall;
  EXPECT_EQ(all.due_now, 2U);
  EXPECT_EQ(all.due_now_scheduled, 1U);
  // Each figure includes the ones before it. The first holds card:1 and card:8, one day adds
  // card:2, the third bound adds the cards due in 1 day + 1 s and in 3 days, then 7 and 30 days
  // add one each. card:7, one second past the last bound, is in none.
  EXPECT_EQ(all.due_by, (std::array<std::uint64_t, 5>{2, 3, 5, 6, 7}));
}

TEST(LearningDashboardSaturation, AgesDueBoundsAndSumsHoldAtTheLimits) {
  LearningDashboardInput input = standard_items(3);  // card:3 has no schedule: due at time 0
  input.schedules["card:1"] = review_schedule("card:1", 10, 0);
  input.schedules["card:1"].due_at_unix_seconds = kMax;
  // The learning answer lies the whole range after the first: the seconds to learn saturate.
  input.histories["card:2"] = {{kMin, G::NotAnswered, F::Again}, {kMax, G::NotAnswered, F::Good}};
  input.schedules["card:2"] = review_schedule("card:2", 10, 0);
  // Two passes of kMax answers add up to 2^64 - 2, which still fits; the third takes the sum past
  // 64 bits, so the totals have to stop at kMaxCount.
  input.review_passes = {{kMin, kMax, false, false, 1, kMax, kMax},
                         {kMin, kMax, false, false, 1, kMax, kMax},
                         {kMin, kMax, false, false, 1, kMax, kMax},
                         {100, 40, false, false, 1, 1, 1}};  // finished before it started: 0 s

  const LearningDashboardModel late =
      build_learning_dashboard_model(input, CalibrationRecallRule::Lenient, kMax - 10);
  // card:2 and card:3 are already due at kMax - 10, and card:1 is due ten seconds later. Adding a
  // day to that now would overflow; the bound has to stop at kMax, which takes card:1 in.
  EXPECT_EQ(late.overall.due_by, (std::array<std::uint64_t, 5>{2, 3, 3, 3, 3}));
  EXPECT_EQ(late.overall.average_seconds_to_learn, kMax);
  EXPECT_EQ(late.answer_days, 2U);  // the first and the last day of the 64-bit range
  EXPECT_EQ(late.session_days, 2U);
  EXPECT_EQ(late.study_seconds, kMaxCount);
  EXPECT_EQ(late.session_answers, kMaxCount);
  EXPECT_EQ(late.session_unique_cards, kMaxCount);
  // The saturated total is shared by four passes: (2^64 - 1) / 4 leaves a remainder of 3 and is
  // rounded up to 2^62. Adding 3 before dividing would overflow.
  EXPECT_EQ(late.average_seconds_per_session, kMaxCount / 4 + 1);
  // Seen from the smallest "now", both answers are at most 0 s old; a card without a schedule is still due
  // now although its due time 0 lies after "now".
  const LearningDashboardModel early =
      build_learning_dashboard_model(input, CalibrationRecallRule::Lenient, kMin);
  EXPECT_EQ(early.overall.answer_counts.answers_last_7_days, 2U);
  EXPECT_EQ(early.overall.due_now, 1U);
  // Even now plus 30 days is far below time 0 here, so due_by stays at zero throughout while
  // due_now is 1.
  EXPECT_EQ(early.overall.due_by, (std::array<std::uint64_t, 5>{0, 0, 0, 0, 0}));
}

// R = (1 + 0.9803464944134797 t / S)^-0.1542 for t days after the last review of stability S days.
double forgetting_curve(double days, double stability) {
  // At zero days the result is 1, and when the days equal the stability it is about 0.9, whatever
  // the stability.
  return std::pow(1 + 0.9803464944134797 * days / stability, -0.1542);
}

TEST(LearningDashboardRecall, EstimatesFollowTheForgettingCurve) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    MemoryState state;
    double stability;
    std::int64_t interval_seconds;
    std::optional<std::int64_t> last_review_age;
    std::optional<double> expected;
  };
  // A stability of zero or less, or no last review, gives no estimate at all. A last review in the
  // future counts as zero days, giving 1.0. For learning and relearning cards the interval limits
  // the stability: 10 days against 600 s becomes 600 / 86400 of a day, and NaN is replaced the
  // same way. An interval of 0 sets no limit, as it would otherwise leave a stability of zero.
  const Case cases[] = {
      {"no last review", MemoryState::Review, 10, 10 * kDay, std::nullopt, std::nullopt},
      {"stability 0", MemoryState::Review, 0, 10 * kDay, kDay, std::nullopt},
      {"negative stability", MemoryState::Review, -1, 10 * kDay, kDay, std::nullopt},
      {"reviewed this second", MemoryState::Review, 10, 10 * kDay, 0, 1.0},
      {"reviewed in the future", MemoryState::Review, 10, 10 * kDay, -kDay, 1.0},
      {"review card", MemoryState::Review, 3, 10 * kDay, 7 * kDay + kDay / 2, forgetting_curve(7.5, 3)},
      {"learning card capped at its interval", MemoryState::Learning, 10, 600, 600,
       forgetting_curve(600.0 / kDay, 600.0 / kDay)},
      {"relearning card, NaN stability takes the interval", MemoryState::Relearning, nan, 600, 1200,
       forgetting_curve(1200.0 / kDay, 600.0 / kDay)},
      {"learning card without an interval keeps its stability", MemoryState::Learning, 10, 0, 5 * kDay,
       forgetting_curve(5, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LearningDashboardInput input = standard_items(1);
    CardSchedule schedule = review_schedule("card:1", c.stability, c.last_review_age.value_or(0));
    schedule.memory_state = c.state;
    schedule.interval_seconds = c.interval_seconds;
    // The builder needs an age, so a missing one passes as 0 above and is cleared here.
    if (!c.last_review_age) schedule.last_reviewed_at_unix_seconds.reset();
    input.schedules["card:1"] = schedule;
    const DashboardGroupStats all = dashboard_of(input).overall;
    EXPECT_EQ(all.estimated_cards, c.expected ? 1U : 0U);
    ASSERT_EQ(all.average_recall.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_NEAR(*all.average_recall, *c.expected, 1e-12);
    }
  }
}

// Items card:1 .. card:n reviewed 0, 1, 2 ... days ago with a stability of 1 day, so each estimate is lower
// than the one before.
LearningDashboardInput falling_estimates(std::size_t count) {
  LearningDashboardInput input = standard_items(count);
  // The first card is reviewed at kTestNow and has an estimate of 1.0; keys rise as estimates
  // fall, so the input order is the reverse of the sorted one.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string key = "card:" + std::to_string(i + 1);
    input.schedules[key] = review_schedule(key, 1, static_cast<std::int64_t>(i) * kDay);
  }
  return input;
}

TEST(LearningDashboardRecall, MedianAndWeakestTenthOverSortedEstimates) {
  struct Case {
    std::size_t count;
    std::size_t weakest;  // how many of the lowest estimates the weakest tenth takes
  };
  // The weakest tenth is a tenth of the cards rounded up, so there is at least one: 10 cards give
  // 1, 11 give 2 and 21 give 3.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{10, 1}, Case{11, 2}, Case{20, 2}, Case{21, 3}}) {
    SCOPED_TRACE(c.count);
    const DashboardGroupStats all = dashboard_of(falling_estimates(c.count)).overall;
    std::vector<double> ascending;
    // The largest number of days comes first, which lists the estimates from low to high. The test
    // and decrement are one step because an unsigned index cannot go below zero.
    for (std::size_t i = c.count; i-- > 0;) ascending.push_back(forgetting_curve(static_cast<double>(i), 1));
    double weakest_sum = 0;
    for (std::size_t i = 0; i < c.weakest; ++i) weakest_sum += ascending[i];
    const double median =
        c.count % 2 == 1 ? ascending[c.count / 2] : (ascending[c.count / 2 - 1] + ascending[c.count / 2]) / 2;
    EXPECT_NEAR(*all.weakest_tenth_recall, weakest_sum / static_cast<double>(c.weakest), 1e-12);
    EXPECT_NEAR(*all.median_recall, median, 1e-12);
  }
}

TEST(LearningDashboardRecall, ANotANumberEstimateSortsLastInTotalOrder) {
  // card:3's stability is NaN: its estimate is NaN, which IEEE total order puts after every number.
  LearningDashboardInput input = falling_estimates(3);
  // A NaN stability on a review card is not dropped as zero or negative ones are, so it stays
  // among the estimates. Plain less-than gives no consistent order with NaN, and sorting by it
  // would leave the median undefined.
  input.schedules["card:3"].stability_days = std::numeric_limits<double>::quiet_NaN();
  const DashboardGroupStats all = dashboard_of(input).overall;
  EXPECT_EQ(all.estimated_cards, 3U);
  EXPECT_EQ(all.median_recall, 1.0);  // sorted: R(1 day), 1.0, NaN
  EXPECT_NEAR(*all.weakest_tenth_recall, forgetting_curve(1, 1), 1e-12);
}

TEST(LearningDashboardRecall, BucketsOnlyActiveCards) {
  // Estimates 1.0, about 0.81, 0.59 and 0.44; card:5 is suspended, card:6 deferred.
  LearningDashboardInput input = standard_items(6);
  const std::int64_t ages[] = {0, 3 * kDay, 30 * kDay, 200 * kDay, 0, 0};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string key = "card:" + std::to_string(i + 1);
    // The index doubles as the lapse count: the active cards add up to 0 + 1 + 2 + 3 = 6, and the
    // other two would bring it to 15.
    input.schedules[key] = review_schedule(key, 1, ages[i], static_cast<std::uint32_t>(i));
  }
  input.suspended_keys = {"card:5"};
  input.deferred_keys = {"card:6"};
  const DashboardGroupStats all = dashboard_of(input).overall;
  EXPECT_EQ(all.estimated_cards, 4U);
  EXPECT_EQ(all.likely_known_cards, 1U);
  EXPECT_EQ(all.mostly_stable_cards, 1U);
  EXPECT_EQ(all.fragile_cards, 1U);
  EXPECT_EQ(all.very_low_cards, 1U);
  EXPECT_EQ(all.at_risk_cards, 2U);
  // Lapses 0 to 3 on the active cards; the suspended and deferred cards' lapses do not count.
  EXPECT_EQ(all.scheduled_lapses, 6U);
  EXPECT_EQ(all.cards_with_lapses, 3U);
  EXPECT_EQ(all.cards_with_multiple_lapses, 2U);
  // States are counted for all items, so the suspended and deferred cards are included here and
  // missing from the active count.
  EXPECT_EQ(all.review_count, 6U);
  EXPECT_EQ(all.active_count, 4U);
}

TEST(LearningDashboardGroups, ASuspendedCardCountsInStatesAnswersAndCalibrationOnly) {
  LearningDashboardInput input = standard_items(1);
  input.schedules["card:1"] = review_schedule("card:1", 10, kDay);
  // One second overdue, so the card would be due now if it were active.
  input.schedules["card:1"].due_at_unix_seconds = kTestNow - 1;
  input.histories["card:1"] = {answer_aged(kDay, F::Good, G::ProbablyKnow)};
  input.suspended_keys = {"card:1"};
  input.deferred_keys = {"card:1"};
  const LearningDashboardModel model = dashboard_of(input);
  const DashboardGroupStats& all = model.overall;
  EXPECT_EQ(all.suspended_count, 1U);
  EXPECT_EQ(all.deferred_count, 1U);
  // The card is both suspended and deferred, and must leave the active count once, not twice.
  EXPECT_EQ(all.active_count, 0U);
  EXPECT_EQ(all.review_count, 1U);
  EXPECT_EQ(all.answer_counts.answers, 1U);
  EXPECT_EQ(all.confidence_rated_answers, 1U);
  EXPECT_EQ(all.due_now, 0U);
  // The last entry has the widest bound and includes the others, so zero here means zero in all
  // five.
  EXPECT_EQ(all.due_by[4], 0U);
  EXPECT_EQ(all.estimated_cards, 0U);
  EXPECT_EQ(model.unstudied_active_cards, 0U);
}

TEST(LearningDashboardGroups, ReverseItemsGetTheirOwnGroupOnlyWhenPresent) {
  LearningDashboardInput input = standard_items(2);
  EXPECT_FALSE(dashboard_of(input).reversed.has_value());

  input.items.push_back({"card:1:reverse", true});
  input.histories["card:1:reverse"] = {answer_aged(kDay, F::Again)};
  // card:2 gets an answer but no schedule and is still counted as unstudied below, so it is the
  // schedule that decides. The reverse item has no schedule either and would make that figure
  // three.
  input.histories["card:2"] = {answer_aged(kDay, F::Good)};
  const LearningDashboardModel model = dashboard_of(input);
  ASSERT_TRUE(model.reversed.has_value());
  EXPECT_EQ(model.overall.item_count, 3U);
  EXPECT_EQ(model.standard.item_count, 2U);
  EXPECT_EQ(model.reversed->item_count, 1U);
  EXPECT_EQ(model.standard.answer_counts.again_answers, 0U);
  EXPECT_EQ(model.reversed->answer_counts.again_answers, 1U);
  // The unstudied and first-seen figures look at standard items only.
  EXPECT_EQ(model.unstudied_active_cards, 2U);
}

TEST(LearningDashboardGroups, ADeckWithoutAnswersHasNoAverages) {
  LearningDashboardInput input = standard_items(3);
  const LearningDashboardModel model = dashboard_of(input);
  EXPECT_EQ(model.overall.cards_with_answers, 0U);
  // An average over nothing is an empty optional, not zero; a stored value of 0 would convert to
  // true here and fail the check.
  EXPECT_FALSE(model.overall.average_recall || model.overall.median_recall ||
               model.overall.weakest_tenth_recall);
  EXPECT_FALSE(model.overall.average_answers_per_card || model.overall.average_answers_to_learn ||
               model.overall.average_seconds_to_learn);
  EXPECT_FALSE(model.average_answers_per_answer_day || model.average_answers_per_session ||
               model.average_seconds_per_session || model.average_seconds_per_answer ||
               model.average_seconds_per_unique_card || model.average_seconds_per_session_day);
  EXPECT_EQ(model.overall.new_count, 3U);
  EXPECT_EQ(model.overall.due_now, 3U);
  EXPECT_EQ(model.unstudied_active_cards, 3U);
}

TEST(LearningDashboardLearning, TheFirstAnswerThatIsNotAgainLearnsTheCard) {
  LearningDashboardInput input = standard_items(3);
  for (const char* key : {"card:1", "card:2", "card:3"})
    input.schedules[key] = review_schedule(key, 10, kDay);
  // card:1 learned by its third answer 7 s after the first, and lapsed later; card:2 learned by its first;
  // card:3 never learned. card:4 has answers but no schedule and is not an item: both are left out.
  input.histories["card:1"] = {answer_aged(10 * kDay, F::Again), answer_aged(10 * kDay - 3, F::Again),
                               answer_aged(10 * kDay - 7, F::Hard), answer_aged(kDay, F::Again)};
  input.histories["card:2"] = {answer_aged(2 * kDay, F::Easy), answer_aged(kDay, F::Good)};
  input.histories["card:3"] = {answer_aged(kDay, F::Again)};
  input.histories["card:4"] = {answer_aged(kDay, F::Good)};
  const LearningDashboardModel model = dashboard_of(input);
  const DashboardGroupStats& all = model.overall;
  EXPECT_EQ(all.cards_with_answers, 3U);
  EXPECT_EQ(all.average_answers_per_card, 7.0 / 3.0);
  EXPECT_EQ(all.average_answers_to_learn, 2.0);  // (3 + 1) / 2
  EXPECT_EQ(all.average_seconds_to_learn, 3);    // (7 + 0) / 2, truncated
  // card:2 was learned 2 days ago and card:1 7 s less than 10 days ago, which puts one in each
  // 7-day window and both in the 30-day one.
  EXPECT_EQ(all.learned_last_7_days, 1U);
  EXPECT_EQ(all.learned_previous_7_days, 1U);
  EXPECT_EQ(all.learned_last_30_days, 2U);
  // card:2 alone has no Again after the answer that learned it; card:1 failed again a day ago.
  EXPECT_EQ(all.retained_without_lapse, 1U);
  EXPECT_EQ(model.stored_answers, 7U);
  EXPECT_EQ(model.answer_days, 3U);  // 10, 2 and 1 days ago
  EXPECT_EQ(model.average_answers_per_answer_day, 7.0 / 3.0);
}

TEST(LearningDashboardCalibration, TheRecallRuleDecidesWhatAHardAnswerMeans) {
  LearningDashboardInput input = standard_items(1);
  input.histories["card:1"] = {answer_aged(kDay, F::Hard, G::ProbablyKnow),
                               answer_aged(kDay, F::Good, G::DontKnow),
                               answer_aged(kDay, F::Again, G::NotAnswered)};
  // The same input under both rules differs in the Hard answer guessed ProbablyKnow: recalled when
  // lenient, a high-confidence failure when strict.
  const DashboardGroupStats lenient = dashboard_of(input, CalibrationRecallRule::Lenient).overall;
  const DashboardGroupStats strict = dashboard_of(input, CalibrationRecallRule::Strict).overall;
  EXPECT_EQ(lenient.high_confidence_failures, 0U);
  EXPECT_EQ(strict.high_confidence_failures, 1U);
  EXPECT_EQ(strict.recent_high_confidence_failures, 1U);
  EXPECT_EQ(strict.cards_with_high_confidence_failures, 1U);
  EXPECT_EQ(lenient.confidence_rated_recalled, 2U);
  EXPECT_EQ(strict.confidence_rated_recalled, 1U);
  // The arrays are indexed by guess, DontKnow at 0 and ProbablyKnow at 2; the answer without a
  // guess has no slot and is counted apart.
  EXPECT_EQ(lenient.confidence_recalled, (std::array<std::uint64_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(strict.confidence_recalled, (std::array<std::uint64_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(strict.confidence_answers, (std::array<std::uint64_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(strict.answers_without_confidence, 1U);
  // Each rated answer adds the ends of its guess's target range: 0 to 0.05 for DontKnow and 0.68
  // to 0.95 for ProbablyKnow. The answer without a guess adds nothing.
  EXPECT_EQ(strict.target_low_sum, 0.0 + 0.68);
  EXPECT_EQ(strict.target_high_sum, 0.05 + 0.95);
  // A low-confidence success whatever the rule; the answer counts keep Hard as recalled.
  EXPECT_EQ(strict.low_confidence_successes, 1U);
  EXPECT_EQ(strict.answer_counts.recalled_answers, 2U);
}

TEST(LearningDashboardCalibration, RecentMismatchesFlagOverAndUnderconfidentCards) {
  LearningDashboardInput input = standard_items(3);
  // card:1: only the latest guessed answer failed with high confidence; card:2: two low-confidence successes,
  // the older one 8 days ago; card:3: one of each.
  input.histories["card:1"] = {answer_aged(3 * kDay, F::Good, G::CertainlyKnow),
                               answer_aged(2 * kDay, F::Again, G::CertainlyKnow),
                               answer_aged(kDay, F::Good, G::NotAnswered)};
  input.histories["card:2"] = {answer_aged(8 * kDay, F::Good, G::DontKnow),
                               answer_aged(kDay, F::Easy, G::ProbablyDontKnow)};
  input.histories["card:3"] = {answer_aged(9 * kDay, F::Again, G::ProbablyKnow),
                               answer_aged(kDay, F::Good, G::DontKnow)};
  const DashboardGroupStats all = dashboard_of(input).overall;
  EXPECT_EQ(all.overconfident_cards, 1U);
  // Two cards have a recent low-confidence success but one is flagged, so a recent success alone
  // does not make a card under-confident.
  EXPECT_EQ(all.underconfident_cards, 1U);
  // The failures are card:1's two days ago and card:3's nine days ago, so one of them is recent.
  // The successes are card:2's two and card:3's one, and those of one day ago are recent.
  EXPECT_EQ(all.high_confidence_failures, 2U);
  EXPECT_EQ(all.recent_high_confidence_failures, 1U);
  EXPECT_EQ(all.cards_with_high_confidence_failures, 2U);
  EXPECT_EQ(all.cards_with_recent_high_confidence_failures, 1U);
  EXPECT_EQ(all.low_confidence_successes, 3U);
  EXPECT_EQ(all.recent_low_confidence_successes, 2U);
  EXPECT_EQ(all.cards_with_low_confidence_successes, 2U);
  EXPECT_EQ(all.cards_with_recent_low_confidence_successes, 2U);
}

TEST(LearningDashboardDeck, PassesAverageRoundingUpAndDaysRoundingDown) {
  LearningDashboardInput input = standard_items(1);
  // Two passes on the day before 1970 (-1 and -86400 s) and one a day later: two session days.
  input.review_passes = {{-kDay, -kDay + 100, false, false, 3, 3, 2},
                         {-1, 0, false, false, 1, 1, 1},
                         {0, 10, false, false, 4, 4, 4}};
  // Second -1 belongs to the day before 1970. Dividing by 86400 toward zero would put it in day 0
  // with the other answer and give one answer day instead of two.
  input.histories["card:1"] = {{-1, G::NotAnswered, F::Good}, {0, G::NotAnswered, F::Good}};
  const LearningDashboardModel model =
      build_learning_dashboard_model(input, CalibrationRecallRule::Lenient, 0);
  EXPECT_EQ(model.recorded_sessions, 3U);
  EXPECT_EQ(model.session_days, 2U);
  EXPECT_EQ(model.answer_days, 2U);
  // The sum is 100 + 1 + 10 seconds. The averages in seconds round up, while the answers per
  // session stay a fraction.
  EXPECT_EQ(model.study_seconds, 111U);
  EXPECT_EQ(model.session_answers, 8U);
  EXPECT_EQ(model.session_unique_cards, 7U);
  EXPECT_EQ(model.average_answers_per_session, 8.0 / 3.0);
  EXPECT_EQ(model.average_seconds_per_session, 37U);
  EXPECT_EQ(model.average_seconds_per_answer, 14U);       // 111 / 8 = 13.875
  EXPECT_EQ(model.average_seconds_per_unique_card, 16U);  // 111 / 7 = 15.86
  EXPECT_EQ(model.average_seconds_per_session_day, 56U);  // 111 / 2 = 55.5
}

TEST(LearningDashboardDeck, DistinctValuesCloseTogetherOrFarApart) {
  using dashboard_detail::count_distinct;
  EXPECT_EQ(count_distinct({}), 0U);
  // Duplicates count once and the values may come unsorted. In the next check the distance from
  // kMin to kMax exceeds a signed 64-bit number, so the count must not rely on such a difference.
  EXPECT_EQ(count_distinct({5, -3, 5, 0, -3}), 3U);
  EXPECT_EQ(count_distinct({kMin, kMax, kMin, 0}), 3U);
  EXPECT_EQ(count_distinct({0, std::int64_t{1} << 24, (std::int64_t{1} << 24) - 1}), 3U);
}

TEST(LearningDashboardDeck, FirstSeenTimesCountEveryStandardCardOnce) {
  LearningDashboardInput input = standard_items(4);
  input.items.push_back({"card:1:reverse", true});
  input.first_seen_times = {{"card:1", kTestNow},
                            {"card:2", kTestNow - 20 * kDay},
                            {"card:3", kTestNow - 8 * kDay},
                            {"card:1:reverse", kTestNow},
                            {"card:9", kTestNow}};
  input.schedules["card:2"] = review_schedule("card:2", 10, kDay);
  input.schedules["card:3"] = review_schedule("card:3", 10, kDay);
  input.schedules["card:3"].memory_state = MemoryState::New;
  input.suspended_keys = {"card:4"};
  const LearningDashboardModel model = dashboard_of(input);
  // Of the five times three count: the reverse item is no standard card and card:9 is no item.
  // card:4 has no time and appears in no first-seen figure.
  EXPECT_EQ(model.first_seen_cards, 3U);
  EXPECT_EQ(model.first_seen_last_7_days, 1U);
  EXPECT_EQ(model.first_seen_previous_7_days, 1U);
  EXPECT_EQ(model.first_seen_earlier, 1U);
  EXPECT_EQ(model.unstudied_active_cards, 2U);  // card:1 without a schedule, card:3 in state new
}

// The schedules and first-seen times handed over by item position give the model of the same values by key,
// also with a key listed twice (whose answers the fold numbers once).
TEST(LearningDashboardDeck, ValuesByItemPositionGiveTheModelOfTheSameValuesByKey) {
  for (const bool key_listed_twice : {false, true}) {
    SCOPED_TRACE(key_listed_twice);
    LearningDashboardInput by_key = standard_items(3);
    // The reverse item goes second, so positions in the item list differ from the numbers in the
    // keys and a mix-up of positions would show.
    by_key.items.insert(by_key.items.begin() + 1, {"card:1:reverse", true});
    if (key_listed_twice) by_key.items.push_back({"card:2", false});
    by_key.schedules["card:1:reverse"] = review_schedule("card:1:reverse", 4, kDay);
    by_key.schedules["card:3"] = review_schedule("card:3", 10, 2 * kDay);
    by_key.first_seen_times = {{"card:1", kTestNow - 9 * kDay}, {"card:3", kTestNow - kDay}};
    by_key.histories["card:1:reverse"] = {answer_aged(kDay, F::Again), answer_aged(kDay / 2, F::Good)};
    by_key.histories["card:2"] = {answer_aged(3 * kDay, F::Hard, G::ProbablyKnow)};

    LearningDashboardInput by_position = by_key;
    // Takes the maps out and leaves empty ones, so the second input has these values by position
    // alone.
    const CardSchedulesByKey schedules = std::exchange(by_position.schedules, {});
    const FirstSeenTimes first_seen = std::exchange(by_position.first_seen_times, {});
    // These point into the schedules map above, which therefore has to live until the model is
    // built. A null pointer stands for an item without a schedule.
    std::vector<const CardSchedule*> item_schedules;
    std::vector<std::optional<std::int64_t>> item_first_seen_times;
    // One entry for each item in list order, also for the repeated card:2, so that both lists
    // match the items position by position.
    for (const DashboardItem& item : by_position.items) {
      const auto schedule = schedules.find(item.key);
      item_schedules.push_back(schedule == schedules.end() ? nullptr : &schedule->second);
      const auto seen = first_seen.find(item.key);
      item_first_seen_times.push_back(
          seen == first_seen.end() || item.is_reverse ? std::nullopt : std::optional(seen->second));
    }
    by_position.item_schedules = item_schedules;
    by_position.item_first_seen_times = item_first_seen_times;
    EXPECT_EQ(dashboard_of(by_position), dashboard_of(by_key));
  }
}

}  // namespace
}  // namespace brelin::test
