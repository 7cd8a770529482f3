// Value texts and recurring lines of the learning dashboard, shared by the sources that render its sections.
// Every text is translated into the given language; numbers are plain decimal without grouping.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exams/learning_dashboard_model.h"
#include "settings/language.h"
#include "settings/translations.h"

namespace brelin::dashboard_detail {

// ---- Value texts ----

// A count as the value of a template's placeholder.
MessageArgument count_argument(std::string_view name, std::uint64_t value);

// The translated "Not available", written wherever an optional value is absent.
std::string missing_value_text(Language language);

// fraction x 100 with one decimal and the language's percent sign: 0.875 gives "87.5%" ("87,5 %").
std::string percent_text(Language language, double fraction);
std::string optional_percent_text(Language language, const std::optional<double>& fraction);

// An optional average with one decimal in the language's form and no unit, or the missing-value text.
std::string average_text(Language language, const std::optional<double>& average);

// "{percent} ({count} of {total})" with percent = count x 100.0 / total, "0.0%" for a total of 0.
std::string rate_text(Language language, std::uint64_t count, std::uint64_t total);

// The exact duration, "0 seconds" (in the language) for 0.
std::string duration_text(Language language, std::uint64_t seconds);
std::string optional_duration_text(Language language, const std::optional<std::uint64_t>& seconds);

// |difference| x 100 with one decimal and " percentage points": 0.073 gives "7.3 percentage points".
std::string percentage_point_difference(Language language, double difference);

// ---- Recurring phrasings ----

// "{total} ({recent})" with recent "none recent", "all recent" or "{count} recent".
std::string dashboard_total_with_recent(Language language, std::uint64_t total, std::uint64_t recent);

// How a share of the answers moved from the previous 7 days to the last 7 days: each week needs 5 answers,
// and a change of at least 0.05 either way counts as a move.
enum class WeekTrend : std::uint8_t { NotEnoughAnswers, Rising, Falling, Stable };
WeekTrend week_trend(std::uint64_t last_part, std::uint64_t last_answers, std::uint64_t previous_part,
                     std::uint64_t previous_answers);

// The recall trend of the last 7 days against the previous 7 days (Hard, Good and Easy as recalled); each
// window needs 5 answers.
std::string dashboard_recall_trend_text(Language language, const DashboardAnswerCounts& counts);

// The count alone, or "{count} (estimated time: {estimated_time})" when the seconds per item are known and
// the count is not 0; the product saturates.
std::string dashboard_count_with_estimated_time(Language language, std::uint64_t count,
                                                const std::optional<std::uint64_t>& seconds_per_item);

// "{lower} to {upper}" with both fractions as percent texts.
std::string dashboard_percent_range(Language language, double lower, double upper);

// A line that is kept when its text is present and its number is not 0.
struct DashboardCandidateRow {
  std::optional<std::string> text;
  std::uint64_t number = 0;
};
struct DashboardRow {
  std::string text;
  std::uint64_t number = 0;

  friend bool operator==(const DashboardRow&, const DashboardRow&) = default;
};
// The kept rows, in order.
std::vector<DashboardRow> collect_dashboard_rows(std::vector<DashboardCandidateRow> candidates);

// ---- Shared lines ----

std::string cards_summary_line(Language language, std::uint64_t total, std::uint64_t active,
                               std::uint64_t suspended, std::uint64_t deferred);
std::string available_now_line(Language language, std::uint64_t due_now, std::uint64_t scheduled_due);
// "{label}: {recall} ({estimated_cards} cards with estimates)." with the translated English label.
std::string direction_recall_line(Language language, std::string_view english_label,
                                  const DashboardGroupStats& group);

// How an observed recall rate compares with a target range, with a tolerance of 0.0005.
enum class CalibrationStatusKind : std::uint8_t { WithinTarget = 0, UnderConfident = 1, OverConfident = 2 };
struct CalibrationStatus {
  CalibrationStatusKind kind = CalibrationStatusKind::WithinTarget;
  double difference = 0.0;  // distance outside the range; 0 within it
};
CalibrationStatus calibration_status(double observed, const RecallRange& target);
// "within target", "under-confident by {difference}" or "over-confident by {difference}".
std::string calibration_status_text(Language language, const CalibrationStatus& status);

// A tolerance of 20 % of `seconds`, rounded half away from zero, but at least 300 seconds.
std::uint64_t study_time_tolerance(std::uint64_t seconds);

// ---- Section bodies (one source each) ----

std::string summary_section_body(Language language, const LearningDashboardModel& model);
std::string direction_section_body(Language language, const DashboardGroupStats& standard,
                                   const DashboardGroupStats& reversed);
std::string cards_section_body(Language language, const DashboardGroupStats& all);
std::string distribution_section_body(Language language, const DashboardGroupStats& all);
std::string recall_section_body(Language language, const DashboardGroupStats& all,
                                CalibrationRecallRule rule);
std::string workload_section_body(Language language, const LearningDashboardModel& model);
std::string diagnostics_section_body(Language language, const DashboardGroupStats& all);
std::string activity_section_body(Language language, const LearningDashboardModel& model);

// The lines joined by "\n".
std::string join_lines(std::span<const std::string> lines);

}  // namespace brelin::dashboard_detail
