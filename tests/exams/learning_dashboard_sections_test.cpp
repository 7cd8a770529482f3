// The sections of the learning dashboard, each at the edges of its conditional lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "exams/learning_dashboard_fixtures.h"
#include "exams/learning_dashboard_lines.h"
#include "exams/learning_dashboard_texts.h"

namespace brelin::test {
namespace {

using namespace dashboard_detail;

constexpr Language kEn = Language::English;

// The lines are copied into strings because callers often pass the temporary result of a section
// function, which is gone by the time they look at the returned vector.
std::vector<std::string> lines_of(std::string_view body) {
  std::vector<std::string> lines;
  for (std::string_view line : split_lf_lines(body)) lines.emplace_back(line);
  return lines;
}

// Matches a whole line exactly; a text that is only part of a longer line does not count.
bool has_line(std::string_view body, std::string_view line) {
  const std::vector<std::string> lines = lines_of(body);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A model with `week` items due within 7 days, `day` of them within 24 hours and `three_days` within 3 days.
LearningDashboardModel workload(std::uint64_t day, std::uint64_t three_days, std::uint64_t week) {
  LearningDashboardModel model;
  // The slots are cumulative horizons in the order now, 24 hours, 3 days, 7 days, 30 days. The
  // arguments therefore must not decrease from day to week, and nothing falls due between day 7
  // and day 30.
  model.overall.due_by = {0, day, three_days, week, week};
  return model;
}

// An empty input has no reverse items, so the section comparing the two directions is left out.
// The bodies below show what each remaining section prints when it has nothing to count.
TEST(DashboardSummary, AnEmptyDeckHasSixSummaryLinesAndSevenSections) {
  const LearningDashboardModel model = dashboard_of(LearningDashboardInput{});
  const std::vector<DashboardSection> sections = render_learning_dashboard_text(kEn, model);
  std::vector<std::string> titles;
  for (const DashboardSection& section : sections) titles.push_back(section.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Summary", "Cards", "Distribution", "Recall and calibration",
                                              "Workload forecast", "Diagnostics", "Study activity"}));
  // These six lines are the least the summary prints. Later tests rely on the positions: the
  // nearest workload is at index 4, and the recall trend is at index 5 unless an optional line
  // comes before it.
  EXPECT_EQ(
      lines_of(sections[0].body),
      (std::vector<std::string>{
          "Cards: 0 total, all active.", "Nothing available now.", "Estimated recall is not available yet.",
          "No at-risk estimate is available yet.", "No workload is forecast in the next 7 days.",
          "Not enough recent answers to describe a recall trend."}));
  EXPECT_EQ(sections[1].body, "Cards: 0 total, all active.\nNothing available now.");
  EXPECT_EQ(sections[2].body, "No estimated recall distribution is available yet.");
  // A rate over no answers prints as 0.0% (0 of 0) instead of being dropped, while the trend and
  // the calibration each give a sentence about missing data. A blank line separates recall from
  // calibration.
  EXPECT_EQ(
      sections[3].body,
      "Overall recall (Hard, Good, and Easy): 0.0% (0 of 0).\nAgain answers: 0.0% (0 of 0).\nHard answers: "
      "0.0% (0 of 0).\nGood answers: 0.0% (0 of 0).\nEasy answers: 0.0% (0 of 0).\nLast 7 days: 0.0% (0 of "
      "0).\nPrevious 7 days: 0.0% (0 of 0).\nLast 30 days: 0.0% (0 of 0).\nNot enough recent answers to "
      "describe a recall trend.\n\nRecall rule: Lenient: Hard, Good, and Easy count as recalled\nNo "
      "confidence calibration data yet.");
  EXPECT_EQ(
      sections[4].body,
      "Available now: 0\nDue within 24 hours: 0\nDue within 3 days: 0\nDue within 7 days: 0\nDue within 30 "
      "days: 0");
  EXPECT_EQ(
      sections[5].body,
      "No at-risk cards by estimated recall.\nNo active cards have multiple scheduled lapses.\nNo "
      "high-confidence failures recorded.\nNot enough recently learned cards to describe recent retention.");
  EXPECT_EQ(sections[6].body, "No stored answers yet.");
}

// Cards without any schedule count as available now, and through the cumulative horizons as due
// within 24 hours too: 20 of 20, hence "Most". The flow line appears even though both of its
// counts are 0; the empty deck has no such line.
TEST(DashboardSummary, NeverStudiedCardsAreDueNowAndFlowIntoTheDeck) {
  const std::string body = summary_section_body(kEn, dashboard_of(standard_items(20)));
  EXPECT_TRUE(has_line(body, "Workload now: 20.")) << body;
  EXPECT_TRUE(has_line(body, "Most of the 7-day workload is due within 24 hours.")) << body;
  EXPECT_TRUE(has_line(body,
                       "Deck flow, last 7 days: 0 deck cards first seen; 0 standard cards reached review "
                       "state."))
      << body;
}

TEST(DashboardSummary, NearestWorkloadAndItsSpread) {
  struct Case {
    std::uint64_t now, day, three_days, week;
    std::string nearest;
    std::string spread;  // empty: no spread line
  };
  // A horizon is named as nearest when it is the first with a count above 0. For the spread, 3 of
  // 6 within 24 hours is already "most", while 2 of 5 is not. Within 3 days, 6 of 8 is enough and
  // 3 of 5 is not. With all 4 cards due after the third day there is no spread line at all.
  const Case cases[] = {
      {0, 0, 0, 4, "Next 7 days: 4.", ""},
      {0, 2, 3, 5, "Next 24 hours: 2.", "The 7-day workload is spread across the week."},
      {0, 3, 3, 6, "Next 24 hours: 3.", "Most of the 7-day workload is due within 24 hours."},
      {0, 1, 6, 8, "Next 24 hours: 1.", "Most of the 7-day workload is due within 3 days."},
      {1, 1, 1, 9, "Workload now: 1.", "The 7-day workload is spread across the week."},
  };
  for (const Case& c : cases) {
    LearningDashboardModel model = workload(c.day, c.three_days, c.week);
    // The workload helper sets the first slot to 0, so the count available now has to be written
    // afterwards.
    model.overall.due_by[0] = c.now;
    const std::vector<std::string> lines = lines_of(summary_section_body(kEn, model));
    EXPECT_EQ(lines[4], c.nearest);
    // The spread line goes in right after the nearest workload and pushes the trend line down.
    // Finding the trend sentence at index 5 therefore proves that no spread line was printed.
    EXPECT_EQ(lines[5],
              c.spread.empty() ? "Not enough recent answers to describe a recall trend." : c.spread);
  }
}

TEST(DashboardSummary, ForecastAgainstRecentStudyTime) {
  struct Case {
    std::uint64_t recent;
    std::uint64_t forecast;  // 7-day workload of one card at this many seconds
    std::string word;
  };
  // The gap needed for a different word grows with the recent time. Against 1000 seconds it is
  // 300: 1299 is still close, 1300 is higher, and 700 is lower while 701 is close. Against 2000
  // seconds it is 400, a fifth: 2399 is close and 2400 is higher. A fifth of 1000 would be only
  // 200, so a fixed share alone would not pass these cases.
  const Case cases[] = {{1000, 1299, "close to"}, {1000, 1300, "higher than"}, {1000, 700, "lower than"},
                        {1000, 701, "close to"},  {2000, 2399, "close to"},    {2000, 2400, "higher than"}};
  for (const Case& c : cases) {
    // With exactly one card in the 7-day horizon, the seconds per card are the whole forecast, so
    // each case can set the forecast directly.
    LearningDashboardModel model = workload(0, 0, 1);
    model.average_seconds_per_unique_card = c.forecast;
    model.study_seconds_last_7_days = c.recent;
    const std::string body = summary_section_body(kEn, model);
    // Only the start of the sentence is compared, because this test is about the chosen word and
    // not about what follows it on the line.
    EXPECT_NE(body.find("Next 7-day workload estimate is " + c.word + " recent study time"),
              std::string::npos)
        << c.recent << " against " << c.forecast << ":\n"
        << body;
  }
  // Without a known time per card, without workload or without recent study there is no such line.
  LearningDashboardModel model = workload(0, 0, 0);
  // The time per card and the recent study time are both set here, so the empty workload alone
  // keeps the line away.
  model.average_seconds_per_unique_card = 10;
  model.study_seconds_last_7_days = 1000;
  EXPECT_EQ(summary_section_body(kEn, model).find("Next 7-day workload estimate"), std::string::npos);
}

TEST(DashboardSummary, StudyTimeAgainstThePreviousWeek) {
  struct Case {
    std::uint64_t recent, previous;
    std::string expected;  // empty: no line
  };
  // The gap is measured against the previous week: from 1000 seconds a difference of 300 changes
  // the word and 299 does not, and from 3000 seconds it takes 600, a fifth, so 3599 is still
  // similar and 2400 is lower. A week with 0 seconds gets a sentence of its own instead of a
  // comparison, and two such weeks get none.
  const Case cases[] = {
      {1299, 1000, "Recorded study time is broadly similar to the previous 7 days."},
      {1300, 1000, "Recorded study time is higher than the previous 7 days."},
      {3599, 3000, "Recorded study time is broadly similar to the previous 7 days."},
      {2400, 3000, "Recorded study time is lower than the previous 7 days."},
      {5, 0, "Recorded study time appears in the last 7 days; none was recorded in the previous 7 days."},
      {0, 5, "No recorded study time in the last 7 days."},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    LearningDashboardModel model;
    model.study_seconds_last_7_days = c.recent;
    model.study_seconds_previous_7_days = c.previous;
    const std::vector<std::string> lines = lines_of(summary_section_body(kEn, model));
    // The model has no workload, so no spread or forecast line can add to the count: 6 lines
    // without the study time sentence, 7 with it. ASSERT stops the test before the indexing below
    // could run past a shorter list.
    ASSERT_EQ(lines.size(), c.expected.empty() ? 6U : 7U);
    if (!c.expected.empty()) {
      EXPECT_EQ(lines[5], c.expected);
    }
  }
}

TEST(DashboardSummary, StandardAgainstReversedRecall) {
  struct Case {
    double standard, reversed;
    std::string expected;
  };
  // The difference is given in percentage points with one decimal, and its sign picks the word:
  // 0.90 - 0.827 = 0.073 gives "weaker by 7.3". A gap of 4 points still counts as similar.
  const Case cases[] = {
      {0.80, 0.76, "Standard and reversed cards have similar estimated recall."},
      {0.90, 0.827, "Reversed cards look weaker by 7.3 percentage points."},
      {0.70, 0.80, "Reversed cards look stronger by 10.0 percentage points."},
  };
  for (const Case& c : cases) {
    LearningDashboardModel model;
    model.standard.average_recall = c.standard;
    // The reversed group is optional; emplace creates it and returns a reference, so its average
    // can be set in the same statement.
    model.reversed.emplace().average_recall = c.reversed;
    EXPECT_TRUE(has_line(summary_section_body(kEn, model), c.expected)) << c.expected;
  }
  // Here the reversed group exists but has no average recall. The comparison needs both averages,
  // so the summary stays at its six basic lines.
  LearningDashboardModel without_estimates;
  without_estimates.standard.average_recall = 0.8;
  without_estimates.reversed.emplace();
  EXPECT_EQ(lines_of(summary_section_body(kEn, without_estimates)).size(), 6U);
}

TEST(DashboardSummary, AtRiskShareAndFirstSeenTracking) {
  LearningDashboardModel model;
  // The share is taken of the cards with an estimate: 40 / 160 = 25.0%. The median is left unset
  // on purpose, which shows that average and median are printed independently of each other.
  model.overall.estimated_cards = 160;
  model.overall.at_risk_cards = 40;
  model.overall.average_recall = 0.75;
  EXPECT_TRUE(has_line(summary_section_body(kEn, model), "At-risk cards: 25.0% (40 of 160)."));
  EXPECT_TRUE(
      has_line(summary_section_body(kEn, model), "Estimated recall: average 75.0%, median Not available."));
  // No cards at risk among 160 estimates is a real result and has its own sentence, unlike the
  // empty deck, where no estimate exists at all.
  model.overall.at_risk_cards = 0;
  EXPECT_TRUE(
      has_line(summary_section_body(kEn, model), "No cards are currently at risk by estimated recall."));

  // Both counts are equal, so every tracked card was first seen within the last 7 days. That is
  // the condition for saying that tracking has just started.
  model.first_seen_cards = model.first_seen_last_7_days = 4;
  EXPECT_TRUE(has_line(summary_section_body(kEn, model),
                       "Card first-seen tracking has just started for this review database."));
}

TEST(DashboardCards, StateWordsAndTheirCounts) {
  struct Case {
    std::array<std::uint64_t, 4> states;  // new, learning, review, relearning
    std::string expected;                 // empty: no state line
  };
  // A single state with cards gets the short form "20 in review state". Two or more are listed in
  // the fixed order of the array, and states with a count of 0 are skipped. If all four are 0 the
  // line is missing.
  const Case cases[] = {
      {{0, 0, 20, 0}, "State: 20 in review state."},
      {{3, 0, 17, 0}, "State: new: 3; review: 17."},
      {{1, 2, 3, 4}, "State: new: 1; learning: 2; review: 3; relearning: 4."},
      {{0, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    DashboardGroupStats all;
    all.new_count = c.states[0];
    all.learning_count = c.states[1];
    all.review_count = c.states[2];
    all.relearning_count = c.states[3];
    all.item_count = all.active_count = c.states[0] + c.states[1] + c.states[2] + c.states[3];
    const std::vector<std::string> lines = lines_of(cards_section_body(kEn, all));
    // The section has two lines without the state line, which otherwise stands between them at
    // index 1. The size is asserted first because that index is read next.
    ASSERT_EQ(lines.size(), c.expected.empty() ? 2U : 3U);
    if (!c.expected.empty()) {
      EXPECT_EQ(lines[1], c.expected);
    }
  }
  // The state line takes its numbers from the state counts and not from item_count, so 3 and 17
  // are printed here although item_count is 3. The check shows that the state words are translated
  // along with the label.
  DashboardGroupStats all;
  all.item_count = all.active_count = all.new_count = 3;
  all.review_count = 17;
  EXPECT_EQ(lines_of(cards_section_body(Language::Spanish, all))[1], "Estado: nueva: 3; repaso: 17.");
}

TEST(DashboardDirections, ReverseAgainRateTrendAndMissingEstimates) {
  DashboardGroupStats standard;
  DashboardGroupStats reversed;
  // The rate covers the last 7 days only: 2 / 5 = 40.0%. The previous week has 4 answers, one too
  // few for a trend, although the recent week already has enough.
  reversed.answer_counts.answers_last_7_days = 5;
  reversed.answer_counts.again_last_7_days = 2;
  reversed.answer_counts.answers_previous_7_days = 4;
  reversed.answer_counts.again_previous_7_days = 1;
  std::vector<std::string> lines = lines_of(direction_section_body(kEn, standard, reversed));
  EXPECT_EQ(lines[1], "Reversed average recall: Not available (0 cards with estimates).");
  EXPECT_EQ(lines[5], "Reversed recent Again rate: 40.0% (2 of 5)");
  EXPECT_EQ(lines[6], "Not enough reverse-card answers to describe an Again-rate trend.");

  // With 5 answers in both weeks the trend appears. The recent rate stays at 40% while the
  // previous one moves from 1 / 5 = 20% (rising) to 2 / 5 = 40% (stable) and 3 / 5 = 60%
  // (falling).
  reversed.answer_counts.answers_previous_7_days = 5;
  lines = lines_of(direction_section_body(kEn, standard, reversed));
  EXPECT_EQ(lines[6], "Reverse-card Again rate is rising.");
  reversed.answer_counts.again_previous_7_days = 2;
  EXPECT_EQ(lines_of(direction_section_body(kEn, standard, reversed))[6],
            "Reverse-card Again rate is broadly stable.");
  reversed.answer_counts.again_previous_7_days = 3;
  EXPECT_EQ(lines_of(direction_section_body(kEn, standard, reversed))[6],
            "Reverse-card Again rate is falling.");
}

TEST(DashboardRecall, LapseLinesAndConfidenceLines) {
  DashboardGroupStats all;
  // Three lapses on two cards give two separate counts. The number of cards with multiple lapses
  // is left at its default, so the line about them must be missing, which the search for
  // "multiple" checks.
  all.scheduled_lapses = 3;
  all.cards_with_lapses = 2;
  std::string body = recall_section_body(kEn, all, CalibrationRecallRule::Strict);
  EXPECT_TRUE(has_line(body, "Scheduled lapses on active cards: 3.")) << body;
  EXPECT_TRUE(has_line(body, "Active cards with lapses: 2.")) << body;
  EXPECT_EQ(body.find("multiple"), std::string::npos) << body;
  EXPECT_TRUE(has_line(body, "Recall rule: Strict: Good and Easy count as recalled")) << body;

  // Every rated answer carries guess 4: one line by confidence, none about answers without a guess.
  all.confidence_rated_answers = all.confidence_answers[3] = 10;
  // The arrays are indexed by guess minus one, so index 3 is guess 4. The totals are assigned
  // together with that slot because they have to agree with the sum over the guesses. 9 of 10
  // recalled is the observed 90.0%.
  all.confidence_rated_recalled = all.confidence_recalled[3] = 9;
  // The sums hold one target bound per rated answer, so dividing by the 10 answers gives the
  // range: 9.5 / 10 = 95.0% and 10 / 10 = 100.0%. The observed 90.0% lies 5.0 points below the
  // lower bound, hence over-confident by 5.0.
  all.target_low_sum = 9.5;
  all.target_high_sum = 10;
  body = recall_section_body(kEn, all, CalibrationRecallRule::Lenient);
  const std::vector<std::string> lines = lines_of(body);
  // Only the last six lines are compared, since the recall and lapse lines before them are not the
  // subject here. An extra line about answers without a guess among these six would shift them and
  // fail the test.
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 6, lines.end()),
      (std::vector<std::string>{"Confidence-rated answers: 10.", "Target recall range: 95.0% to 100.0%.",
                                "Observed recall rate: 90.0%.",
                                "Calibration: over-confident by 5.0 percentage points.", "By confidence:",
                                "4. Certainly know: target 95.0% to 100.0%; observed 90.0%; answers: 10; "
                                "over-confident by 5.0 percentage points"}));
}

TEST(DashboardWorkload, CountsWithAndWithoutTimePerCard) {
  LearningDashboardModel model = workload(12, 12, 12);
  EXPECT_EQ(lines_of(workload_section_body(kEn, model))[1], "Due within 24 hours: 12");
  // Once the time per card is known, each count above 0 gets an estimate: 12 * 8 = 96 seconds, or
  // 1 minute, 36 seconds. A count of 0 stays bare, as the first line shows.
  model.average_seconds_per_unique_card = 8;
  const std::vector<std::string> lines = lines_of(workload_section_body(kEn, model));
  EXPECT_EQ(lines[0], "Available now: 0");
  EXPECT_EQ(lines[1], "Due within 24 hours: 12 (estimated time: 1 minute, 36 seconds)");
}

TEST(DashboardDiagnostics, RetentionOfRecentlyLearnedCards) {
  struct Case {
    std::uint64_t learned, retained;
    std::string expected;
  };
  // 90% retained counts as "well", 70% as "mostly", and 60% already as follow-up lapses. The last
  // case retains 4 of 4, but 4 learned cards are too few for any judgement, so the size of the
  // sample is checked before the rate.
  const Case cases[] = {
      {10, 9,
       "Most recent learning has been retained well: 90.0% (9 of 10) retained without later Again answers."},
      {10, 7,
       "Most recent learning has been mostly retained: 70.0% (7 of 10) retained without later Again answers."},
      {10, 6, "Recent learned cards are showing follow-up lapses: 60.0% (6 of 10) retained without lapse."},
      {4, 4, "Not enough recently learned cards to describe recent retention."},
  };
  for (const Case& c : cases) {
    DashboardGroupStats all;
    all.learned_last_30_days = c.learned;
    all.retained_without_lapse = c.retained;
    // The retention sentence closes the section in every case, so the last line is the one to
    // compare.
    EXPECT_EQ(lines_of(diagnostics_section_body(kEn, all)).back(), c.expected);
  }
}

TEST(DashboardDiagnostics, ConfidenceMismatchBlocks) {
  DashboardGroupStats all;
  // Recent counts are part of the full ones. 4 of 9 answers are recent, so that number is printed;
  // all 3 affected cards are recent, so the line says "all recent" instead of repeating the 3.
  all.high_confidence_failures = 9;
  all.recent_high_confidence_failures = 4;
  all.cards_with_high_confidence_failures = 3;
  all.cards_with_recent_high_confidence_failures = 3;
  all.overconfident_cards = 1;
  // The at-risk share in this section is taken of the active cards, 1 / 4 = 25.0%. The summary
  // divides by the cards with an estimate, so the two sections need different fields set.
  all.active_count = 4;
  all.at_risk_cards = 1;
  EXPECT_EQ(
      lines_of(diagnostics_section_body(kEn, all)),
      (std::vector<std::string>{"At-risk cards by estimated recall: 25.0% (1 of 4).",
                                "No active cards have multiple scheduled lapses.", "High-confidence failures",
                                "Answers: 9 (4 recent).", "Cards affected: 3 (all recent).",
                                "Cards with significant recent overconfidence: 1.",
                                "Not enough recently learned cards to describe recent retention."}));
}

TEST(DashboardActivity, StoredAnswersFirstSeenAndSessions) {
  LearningDashboardModel model;
  // All three tracked cards were first seen within the 7-day window, which brings the sentence
  // about intake trends. Without stored answers, none of the lines about answer days or sessions
  // appear.
  model.first_seen_cards = 3;
  model.first_seen_last_7_days = 3;
  model.unstudied_active_cards = 3;
  EXPECT_EQ(
      lines_of(activity_section_body(kEn, model)),
      (std::vector<std::string>{"No stored answers yet.", "Deck cards first seen by this review database: 3.",
                                "All tracked deck cards were first seen in the current 7-day window, so "
                                "intake trends will become more useful after more time passes.",
                                "Unstudied active deck cards: 3."}));

  // 120 stored answers, 100 of them in one zero-length session that started more than 14 days ago.
  LearningDashboardModel timed;
  // The averages are plain fields that the section prints as given, so they are set to agree with
  // the counts: 120 / 8 = 15.0 answers per day and 100 / 1 = 100.0 per session. The 20 older
  // answers are the 120 stored ones minus the 100 in sessions.
  timed.stored_answers = 120;
  timed.answer_days = 8;
  timed.average_answers_per_answer_day = 15.0;
  timed.recorded_sessions = 1;
  timed.session_days = 1;
  timed.session_answers = timed.session_unique_cards = 100;
  timed.average_answers_per_session = 100.0;
  // An average of zero is still a known value and is printed as "0 seconds"; the lines must not
  // vanish because the session had no length.
  timed.average_seconds_per_session = timed.average_seconds_per_answer =
      timed.average_seconds_per_session_day = 0;
  EXPECT_EQ(
      lines_of(activity_section_body(kEn, timed)),
      (std::vector<std::string>{
          "Stored answers: 120.", "Days with answers: 8; average answers per active day: 15.0.",
          "Recorded sessions: 1.", "Timed study days: 1; average study time per active study day: 0 seconds.",
          "Answers in recorded sessions: 100.", "Average answers per recorded session: 100.0.",
          "Total study time: 0 seconds; average time per recorded session: 0 seconds.",
          "Average time per answer in recorded sessions: 0 seconds.",
          "Older answers without session timing: 20."}));

  // Without any recorded session nothing is subtracted, so all 120 stored answers count as having
  // no timing.
  LearningDashboardModel untimed;
  untimed.stored_answers = 120;
  EXPECT_EQ(lines_of(activity_section_body(kEn, untimed)).back(),
            "Older answers without session timing: 120.");
}

}  // namespace
}  // namespace brelin::test
