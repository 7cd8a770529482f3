// The frame of the learning dashboard text and its "Summary" section.
#include <cmath>
#include <utility>

#include "common/numbers.h"
#include "common/text.h"
#include "exams/learning_dashboard_lines.h"
#include "exams/learning_dashboard_texts.h"
#include "settings/translations.h"

namespace brelin {
namespace dashboard_detail {
namespace {

// Writes the opening section of the dashboard and assembles the complete text. The opening section
// starts with lines that are present for any deck, adds optional ones whose builders return
// nothing when their figures are missing, and ends with the recall trend. The rendering function
// then puts the sections in a fixed order, and the last two functions turn them into headed text.
// Counts and durations are unsigned, so differences are taken larger minus smaller and cannot wrap
// around.
std::uint64_t absolute_difference(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

std::string estimated_recall_line(Language language, const DashboardGroupStats& all) {
  if (all.estimated_cards == 0) return translated_text(language, "Estimated recall is not available yet.");
  return translate_message(language, "Estimated recall: average {average}, median {median}.",
                           {{"average", optional_percent_text(language, all.average_recall)},
                            {"median", optional_percent_text(language, all.median_recall)}});
}

// An at-risk count of 0 also occurs when nothing could be estimated, so that case is told apart
// first. Otherwise a deck without estimates would be reported as having no cards at risk.
std::string at_risk_line(Language language, const DashboardGroupStats& all) {
  if (all.estimated_cards == 0) return translated_text(language, "No at-risk estimate is available yet.");
  if (all.at_risk_cards == 0) {
    return translated_text(language, "No cards are currently at risk by estimated recall.");
  }
  return translate_message(language, "At-risk cards: {count}.",
                           {{"count", rate_text(language, all.at_risk_cards, all.estimated_cards)}});
}

// The due counts are cumulative, so the first one above 0 belongs to the nearest window with work.
// Counts of 0, 0, 4, 9 and 30 give "Next 7 days" with 9, since the 3-day bound is not among the
// windows tried. Work due only after 7 days leads to the closing sentence.
std::string nearest_workload_line(Language language, const DashboardGroupStats& all,
                                  const std::optional<std::uint64_t>& seconds_per_card) {
  const std::pair<std::uint64_t, std::string_view> windows[] = {
      {all.due_by[0], "Workload now: {count}."},
      {all.due_by[1], "Next 24 hours: {count}."},
      {all.due_by[3], "Next 7 days: {count}."},
  };
  for (const auto& [count, line] : windows) {
    if (count == 0) continue;
    return translate_message(
        language, line, {{"count", dashboard_count_with_estimated_time(language, count, seconds_per_card)}});
  }
  return translated_text(language, "No workload is forecast in the next 7 days.");
}

// Describes how early the week's work falls due, and says nothing below 5 items, where a share
// would mean little. The narrower window is tested first and wins when both tests hold.
std::optional<std::string> workload_spread_line(Language language, const DashboardGroupStats& all) {
  const std::uint64_t day = all.due_by[1];
  const std::uint64_t three_days = all.due_by[2];
  const std::uint64_t week = all.due_by[3];
  if (week < 5) return std::nullopt;
  // At least half of the week's items: 5 of 10 passes, as 2 * 5 >= 10. Multiplying keeps the test
  // in whole numbers, and saturation keeps huge counts from wrapping.
  if (saturating_mul_u64(2, day) >= week) {
    return translated_text(language, "Most of the 7-day workload is due within 24 hours.");
  }
  // At least three quarters: of 10 items, 8 pass (32 >= 30) and 7 do not (28 < 30).
  if (saturating_mul_u64(4, three_days) >= saturating_mul_u64(3, week)) {
    return translated_text(language, "Most of the 7-day workload is due within 3 days.");
  }
  return translated_text(language, "The 7-day workload is spread across the week.");
}

// Compares the time the coming week should take with the time recorded in the last 7 days. Forty
// items at 30 seconds per unique card give a forecast of 1200 seconds.
std::optional<std::string> forecast_line(Language language, const LearningDashboardModel& model) {
  const std::optional<std::uint64_t>& per_card = model.average_seconds_per_unique_card;
  const std::uint64_t week = model.overall.due_by[3];
  const std::uint64_t recent = model.study_seconds_last_7_days;
  // A missing or zero figure on either side leaves nothing to compare, so the line is dropped.
  if (!per_card || *per_card == 0 || week == 0 || recent == 0) return std::nullopt;
  const std::uint64_t forecast = saturating_mul_u64(week, *per_card);
  std::string_view line =
      "Next 7-day workload estimate is lower than recent study time: {forecast}; last 7 days recorded "
      "{recent}.";
  // Closeness is tested before direction, so a small difference is not called higher or lower. The
  // text set above, "lower", stays when neither branch applies.
  if (absolute_difference(forecast, recent) < study_time_tolerance(recent)) {
    line =
        "Next 7-day workload estimate is close to recent study time: {forecast}; last 7 days recorded "
        "{recent}.";
  } else if (recent < forecast) {
    line =
        "Next 7-day workload estimate is higher than recent study time: {forecast}; last 7 days recorded "
        "{recent}.";
  }
  return translate_message(
      language, line,
      {{"forecast", duration_text(language, forecast)}, {"recent", duration_text(language, recent)}});
}

std::optional<std::string> study_time_per_day_line(Language language, const LearningDashboardModel& model) {
  if (!model.average_seconds_per_session_day) return std::nullopt;
  return translate_message(language, "Average study time per active study day: {average}.",
                           {{"average", duration_text(language, *model.average_seconds_per_session_day)}});
}

// Reports the cards first seen and the cards learned in the last 7 days. Both counts concern
// standard items only, so a card's reverse item adds nothing.
std::optional<std::string> deck_flow_line(Language language, const LearningDashboardModel& model) {
  if (model.first_seen_cards == 0 && model.unstudied_active_cards == 0) return std::nullopt;
  // When every first-seen time lies within the last 7 days, the number reflects the start of
  // tracking, not the flow of new cards. With 200 of 200 in that window the notice replaces the
  // counts; one older time is enough to bring them back.
  if (model.first_seen_cards != 0 && model.first_seen_last_7_days == model.first_seen_cards &&
      model.first_seen_previous_7_days == 0 && model.first_seen_earlier == 0) {
    return translated_text(language, "Card first-seen tracking has just started for this review database.");
  }
  // The forms run singular and singular, singular and plural, plural and singular, plural and
  // plural, with the first-seen count first. The two counts passed to the look-up must keep that
  // order.
  static constexpr TwoCountTemplates kForms{
      "Deck flow, last 7 days: {first_seen} deck card first seen; {graduated} standard card reached review "
      "state.",
      "Deck flow, last 7 days: {first_seen} deck card first seen; {graduated} standard cards reached review "
      "state.",
      "Deck flow, last 7 days: {first_seen} deck cards first seen; {graduated} standard card reached review "
      "state.",
      "Deck flow, last 7 days: {first_seen} deck cards first seen; {graduated} standard cards reached review "
      "state."};
  return translate_message(
      language,
      lookup_two_count_translation(language_code(language), kForms, model.first_seen_last_7_days,
                                   model.standard.learned_last_7_days),
      {count_argument("first_seen", model.first_seen_last_7_days),
       count_argument("graduated", model.standard.learned_last_7_days)});
}

// Both zero cases are settled before the tolerance test, because the tolerance is taken from the
// previous week and needs a recorded time to work from. forecast_line takes its tolerance from the
// recent week instead.
std::optional<std::string> study_time_trend_line(Language language, const LearningDashboardModel& model) {
  const std::uint64_t recent = model.study_seconds_last_7_days;
  const std::uint64_t previous = model.study_seconds_previous_7_days;
  if (recent == 0 && previous == 0) return std::nullopt;
  if (previous == 0) {
    return translated_text(
        language,
        "Recorded study time appears in the last 7 days; none was recorded in the previous 7 days.");
  }
  if (recent == 0) return translated_text(language, "No recorded study time in the last 7 days.");
  if (absolute_difference(recent, previous) < study_time_tolerance(previous)) {
    return translated_text(language, "Recorded study time is broadly similar to the previous 7 days.");
  }
  if (previous < recent)
    return translated_text(language, "Recorded study time is higher than the previous 7 days.");
  return translated_text(language, "Recorded study time is lower than the previous 7 days.");
}

// Needs an average on both sides, and a group without estimates has none. The difference is
// reverse minus standard: 0.78 against 0.86 gives -0.08, so reversed cards look weaker.
// Differences under 0.05, five percentage points, count as similar.
std::optional<std::string> direction_comparison_line(Language language, const LearningDashboardModel& model) {
  if (!model.reversed || !model.standard.average_recall || !model.reversed->average_recall)
    return std::nullopt;
  const double difference = *model.reversed->average_recall - *model.standard.average_recall;
  if (std::fabs(difference) < 0.05) {
    return translated_text(language, "Standard and reversed cards have similar estimated recall.");
  }
  return translate_message(language,
                           difference < 0 ? "Reversed cards look weaker by {difference}."
                                          : "Reversed cards look stronger by {difference}.",
                           {{"difference", percentage_point_difference(language, difference)}});
}

void add_line(std::vector<std::string>& lines, std::optional<std::string> line) {
  if (line) lines.push_back(std::move(*line));
}

}  // namespace

// The order of the calls is the order of the lines on screen. Optional lines go through add_line,
// which adds nothing for an absent one, so the body has no gaps.
std::string summary_section_body(Language language, const LearningDashboardModel& model) {
  const DashboardGroupStats& all = model.overall;
  std::vector<std::string> lines{
      cards_summary_line(language, all.item_count, all.active_count, all.suspended_count, all.deferred_count),
      available_now_line(language, all.due_now, all.due_now_scheduled),
      estimated_recall_line(language, all),
      at_risk_line(language, all),
      nearest_workload_line(language, all, model.average_seconds_per_unique_card),
  };
  add_line(lines, workload_spread_line(language, all));
  add_line(lines, forecast_line(language, model));
  add_line(lines, study_time_per_day_line(language, model));
  add_line(lines, deck_flow_line(language, model));
  add_line(lines, study_time_trend_line(language, model));
  add_line(lines, direction_comparison_line(language, model));
  lines.push_back(dashboard_recall_trend_text(language, all.answer_counts));
  return join_lines(lines);
}

}  // namespace dashboard_detail

// Titles are translated and the second section exists only with reverse items, so a caller can
// rely on neither an English title nor a fixed index: "Cards" is at index 2 with reverse items and
// at index 1 without.
std::vector<DashboardSection> render_learning_dashboard_text(Language language,
                                                             const LearningDashboardModel& model) {
  using namespace dashboard_detail;
  const auto title = [language](std::string_view english) { return translated_text(language, english); };
  std::vector<DashboardSection> sections;
  sections.push_back({title("Summary"), summary_section_body(language, model)});
  // This test also guards the dereference below, as the reverse figures are absent when no item is
  // a reverse item.
  if (model.reversed) {
    sections.push_back({title("Standard and reversed cards"),
                        direction_section_body(language, model.standard, *model.reversed)});
  }
  sections.push_back({title("Cards"), cards_section_body(language, model.overall)});
  sections.push_back({title("Distribution"), distribution_section_body(language, model.overall)});
  sections.push_back({title("Recall and calibration"),
                      recall_section_body(language, model.overall, model.calibration_recall_rule)});
  sections.push_back({title("Workload forecast"), workload_section_body(language, model)});
  sections.push_back({title("Diagnostics"), diagnostics_section_body(language, model.overall)});
  sections.push_back({title("Study activity"), activity_section_body(language, model)});
  return sections;
}

// Each section becomes one text: a heading line, a blank line and the body. The result keeps the
// order and number of the sections, so index i still refers to section i.
std::vector<std::string> format_dashboard_sections(std::span<const DashboardSection> sections) {
  std::vector<std::string> formatted;
  formatted.reserve(sections.size());
  for (const DashboardSection& section : sections)
    formatted.push_back("## " + section.title + "\n\n" + section.body);
  return formatted;
}

// Puts a blank line between sections, the same gap as between a heading and its body, so only the
// heading mark shows where a section begins.
std::string join_dashboard_sections(std::span<const DashboardSection> sections) {
  return join_texts(format_dashboard_sections(sections), "\n\n");
}

}  // namespace brelin
