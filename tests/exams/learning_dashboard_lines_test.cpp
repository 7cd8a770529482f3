// Value texts and recurring phrasings of the learning dashboard, at the edges of their rules.
#include "exams/learning_dashboard_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "exams/learning_dashboard_texts.h"
#include "settings/time_format.h"

namespace brelin::test {
namespace {

using namespace dashboard_detail;

constexpr Language kEn = Language::English;
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

TEST(DashboardValueTexts, NumbersPercentagesRatesAndDurations) {
  struct Case {
    const char* name;
    std::string actual;
    std::string expected;
  };
  // Shares run from 0 to 1 and are printed times one hundred with one decimal. A rate divides its
  // two counts, 1 / 3 giving 33.3%, and must yield 0.0% for 0 of 0 rather than divide by zero. A
  // point difference drops its sign, so -0.073 reads 7.3. The averages 12.25 and 4.25 are exact in
  // binary, hence true ties, and go to the even digits 12.2 and 4.2.
  const Case cases[] = {
      {"percent with one decimal", percent_text(kEn, 0.875), "87.5%"},
      {"whole share", percent_text(kEn, 1.0), "100.0%"},
      {"no share", percent_text(kEn, 0.0), "0.0%"},
      {"rate", rate_text(kEn, 40, 160), "25.0% (40 of 160)"},
      {"rate rounded", rate_text(kEn, 1, 3), "33.3% (1 of 3)"},
      {"rate of nothing", rate_text(kEn, 0, 0), "0.0% (0 of 0)"},
      {"rate in Spanish", rate_text(Language::Spanish, 2, 8), "25,0 % (2 de 8)"},
      {"percent in Galician", percent_text(Language::Galician, 0.875), "87,5 %"},
      {"zero duration", duration_text(kEn, 0), "0 seconds"},
      {"zero duration in Galician", duration_text(Language::Galician, 0), "0 segundos"},
      {"duration", duration_text(kEn, 96), "1 minute, 36 seconds"},
      {"missing duration", optional_duration_text(kEn, std::nullopt), "Not available"},
      {"missing percent in Spanish", optional_percent_text(Language::Spanish, std::nullopt), "No disponible"},
      {"percentage points", percentage_point_difference(kEn, -0.073), "7.3 percentage points"},
      {"percentage points in Spanish", percentage_point_difference(Language::Spanish, 0.073),
       "7,3 puntos porcentuales"},
      {"average tie to even", average_text(kEn, 12.25), "12.2"},
      {"whole average", average_text(kEn, 3.0), "3.0"},
      {"average in Galician", average_text(Language::Galician, 4.25), "4,2"},
      {"missing average", average_text(kEn, std::nullopt), "Not available"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(DashboardPhrasings, TotalWithRecentPart) {
  struct Case {
    std::uint64_t total;
    std::uint64_t recent;
    std::string expected;
  };
  // The none-recent wording wins over the all-recent one: with 0 of 0 both conditions hold and the
  // text says none.
  const Case cases[] = {{12, 0, "12 (none recent)"},
                        {12, 12, "12 (all recent)"},
                        {12, 3, "12 (3 recent)"},
                        {0, 0, "0 (none recent)"}};
  for (const Case& c : cases) EXPECT_EQ(dashboard_total_with_recent(kEn, c.total, c.recent), c.expected);
  EXPECT_EQ(dashboard_total_with_recent(Language::Spanish, 9, 4), "9 (4 recientes)");
  EXPECT_EQ(dashboard_total_with_recent(Language::Galician, 9, 9), "9 (todas recentes)");
  EXPECT_EQ(dashboard_total_with_recent(Language::Spanish, 9, 1), "9 (1 reciente)");
  EXPECT_EQ(dashboard_total_with_recent(Language::Galician, 1, 1), "1 (recente)");
}

TEST(DashboardPhrasings, CountWithEstimatedTime) {
  struct Case {
    std::uint64_t count;
    std::optional<std::uint64_t> seconds_per_item;
    std::string expected;
  };
  // A missing time per item leaves the estimate out, while a time of zero prints 0 seconds. A
  // count of zero leaves it out too. The product 12 x 8 = 96 seconds reads as 1 minute, 36
  // seconds. In the last row 2^63 x 4 = 2^65 does not fit in 64 bits; it must stay at the largest
  // value, as wrapping would give 0 seconds.
  const Case cases[] = {
      {12, std::nullopt, "12"},
      {12, 8, "12 (estimated time: 1 minute, 36 seconds)"},
      {3, 0, "3 (estimated time: 0 seconds)"},
      {0, 8, "0"},
      {kMaxCount / 2 + 1, 4,
       std::to_string(kMaxCount / 2 + 1) + " (estimated time: " + format_duration_exact(kEn, kMaxCount) +
           ")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dashboard_count_with_estimated_time(kEn, c.count, c.seconds_per_item), c.expected);
  }
}

TEST(DashboardPhrasings, PercentRangeRowsAndSectionJoin) {
  EXPECT_EQ(dashboard_percent_range(kEn, 0.68, 0.95), "68.0% to 95.0%");
  EXPECT_EQ(dashboard_percent_range(kEn, 0.95, 1.0), "95.0% to 100.0%");

  // A row needs both a text and a count above zero: the missing text drops its row although the
  // count is 3, and the zero drops a row that has a text. The rows left keep their order.
  EXPECT_EQ(collect_dashboard_rows({{"kept", 2}, {std::nullopt, 3}, {"dropped", 0}, {"also kept", 1}}),
            (std::vector<DashboardRow>{{"kept", 2}, {"also kept", 1}}));

  const std::vector<DashboardSection> sections{{"A", "body A"}, {"B", "line 1\nline 2"}};
  // Each section becomes a heading, a blank line and its body, with line breaks inside the body
  // untouched. Joining puts a blank line between sections only, so the end has none and an empty
  // list gives an empty string.
  EXPECT_EQ(format_dashboard_sections(sections),
            (std::vector<std::string>{"## A\n\nbody A", "## B\n\nline 1\nline 2"}));
  EXPECT_EQ(join_dashboard_sections(sections), "## A\n\nbody A\n\n## B\n\nline 1\nline 2");
  EXPECT_EQ(join_dashboard_sections({}), "");
}

TEST(DashboardPhrasings, RecallTrendNeedsFiveAnswersInEachWeek) {
  struct Case {
    std::uint64_t last, last_recalled, previous, previous_recalled;
    std::string expected;
  };
  const std::string not_enough = "Not enough recent answers to describe a recall trend.";
  const std::string improved = "Recall has improved over the last 7 days.";
  const std::string declined = "Recall has declined over the last 7 days.";
  const std::string stable =
      "Recent recall is broadly stable (last 7 days are close to the previous 7 days).";
  // The first two rows have four answers in one week, one short of the minimum, so even a change
  // from 0% to 100% is not reported. A change of 0.05 already counts: 16/20 against 15/20 is an
  // improvement and the reverse a decline, while 79/100 - 75/100 = 0.04 is stable.
  const Case cases[] = {
      {4, 4, 20, 0, not_enough},  {20, 20, 4, 0, not_enough}, {5, 5, 5, 5, stable},
      {20, 16, 20, 15, improved},  // exactly 0.05 better
      {100, 79, 100, 75, stable}, {20, 15, 20, 16, declined}, {5, 0, 5, 5, declined},
  };
  for (const Case& c : cases) {
    DashboardAnswerCounts counts;
    counts.answers_last_7_days = c.last;
    counts.recalled_last_7_days = c.last_recalled;
    counts.answers_previous_7_days = c.previous;
    counts.recalled_previous_7_days = c.previous_recalled;
    EXPECT_EQ(dashboard_recall_trend_text(kEn, counts), c.expected)
        << c.last_recalled << "/" << c.last << " against " << c.previous_recalled << "/" << c.previous;
  }
}

TEST(DashboardPhrasings, CalibrationStatusAgainstATargetRange) {
  const RecallRange probably_know = kConfidenceTargetRanges[2];  // 0.68 to 0.95
  const RecallRange dont_know = kConfidenceTargetRanges[0];      // 0 to 0.05
  struct Case {
    double observed;
    RecallRange target;
    std::string expected;
  };
  // Recall below the range means over-confident, above it under-confident, and the size is the
  // distance to the nearer end: 0.68 - 0.6 = 8.0 points, 0.5 - 0.05 = 45.0 points. Distances of
  // 0.0004 on either side still count as within, and 0.0006, which is 0.06 points, is reported as
  // 0.1.
  const Case cases[] = {
      {0.9, probably_know, "within target"},
      {0.6, probably_know, "over-confident by 8.0 percentage points"},
      {0.5, dont_know, "under-confident by 45.0 percentage points"},
      {0.9504, probably_know, "within target"},  // above the range by less than the tolerance
      {0.9506, probably_know, "under-confident by 0.1 percentage points"},
      {0.6796, probably_know, "within target"},
      {0.6794, probably_know, "over-confident by 0.1 percentage points"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calibration_status_text(kEn, calibration_status(c.observed, c.target)), c.expected)
        << c.observed;
  }
  EXPECT_EQ(calibration_status_text(Language::Spanish, calibration_status(0.6, probably_know)),
            "exceso de confianza de 8,0 puntos porcentuales");
}

TEST(DashboardPhrasings, StudyTimeToleranceIsAFifthButAtLeastFiveMinutes) {
  EXPECT_EQ(study_time_tolerance(0), 300U);
  // The tolerance is the larger of 300 seconds and a fifth of the time: 1000 / 5 = 200 is raised
  // to 300, while 2000 / 5 = 400 stands.
  EXPECT_EQ(study_time_tolerance(1000), 300U);
  EXPECT_EQ(study_time_tolerance(2000), 400U);
  EXPECT_EQ(study_time_tolerance(2003), 401U);  // 400.6 rounds up
  EXPECT_EQ(study_time_tolerance(3000), 600U);
  // An exact fifth would be 3689348814741910323; doubles of this size are 512 apart, so the
  // expected value depends on the calculation using them.
  EXPECT_EQ(study_time_tolerance(kMaxCount), 3689348814741910528U);  // 0.2 x 2^64 in double precision
}

TEST(DashboardLines, EstimatedCardCountsTakeTheSingularOnlyForOne) {
  DashboardGroupStats group;
  group.average_recall = 0.5;
  const std::vector<std::pair<std::uint64_t, std::string>> english{
      {0, "Standard: 50.0% (0 cards with estimates)."},
      {1, "Standard: 50.0% (1 card with an estimate)."},
      {2, "Standard: 50.0% (2 cards with estimates)."}};
  for (const auto& [count, text] : english) {
    group.estimated_cards = count;
    EXPECT_EQ(direction_recall_line(Language::English, "Standard", group), text);
  }
  // The group is shared and changed in place: the loop leaves the count at 2, so it goes back to 1
  // before the Spanish, Galician and section checks.
  group.estimated_cards = 1;
  EXPECT_NE(direction_recall_line(Language::Spanish, "Standard", group).find("(1 carta con recuerdo estimado)"),
            std::string::npos);
  EXPECT_NE(direction_recall_line(Language::Galician, "Standard", group).find("(1 carta con recordo estimado)"),
            std::string::npos);
  EXPECT_NE(distribution_section_body(Language::English, group)
                .find("Average estimated recall: 50.0% (1 card with an estimate)."),
            std::string::npos);
}

TEST(DashboardLines, CardsSummaryByItsFirstRuleThatHolds) {
  struct Case {
    std::uint64_t total, active, suspended, deferred;
    std::string expected;
  };
  // The rules are tried in order. Active equal to total says all active, also for 0 of 0.
  // Otherwise a deferred count brings its own part, and a zero suspended count is left out. With
  // nothing deferred the suspended part is printed even at 0, as for 12 total with 11 active.
  const Case cases[] = {
      {12, 12, 0, 0, "Cards: 12 total, all active."},
      {12, 10, 0, 2, "Cards: 12 total, 10 active, 2 deferred."},
      {12, 11, 1, 0, "Cards: 12 total, 11 active, 1 suspended."},
      {12, 9, 1, 2, "Cards: 12 total, 9 active, 1 suspended, 2 deferred."},
      {12, 11, 0, 0, "Cards: 12 total, 11 active, 0 suspended."},
      {0, 0, 0, 0, "Cards: 0 total, all active."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cards_summary_line(kEn, c.total, c.active, c.suspended, c.deferred), c.expected);
  }
  // Each count reads right at 1 in Spanish and Galician too.
  EXPECT_EQ(cards_summary_line(Language::Spanish, 3, 1, 1, 1),
            "Cartas: 3 en total; activas: 1; suspendidas: 1; aplazadas: 1.");
  EXPECT_EQ(cards_summary_line(Language::Galician, 2, 1, 0, 1), "Cartas: 2 en total; activas: 1; adiadas: 1.");
  EXPECT_EQ(cards_summary_line(Language::Spanish, 1, 1, 0, 0), "Cartas: 1 en total, activa.");
  EXPECT_EQ(cards_summary_line(Language::Galician, 2, 2, 0, 0), "Cartas: 2 en total, todas activas.");
  // The first count is everything available and the second the part that is scheduled and due; a
  // zero part drops the second clause, and a zero total replaces the whole line.
  EXPECT_EQ(available_now_line(kEn, 0, 0), "Nothing available now.");
  EXPECT_EQ(available_now_line(kEn, 5, 0), "Available now: 5.");
  EXPECT_EQ(available_now_line(kEn, 5, 3), "Available now: 5; of these, already scheduled and due now: 3.");
}

}  // namespace
}  // namespace brelin::test
