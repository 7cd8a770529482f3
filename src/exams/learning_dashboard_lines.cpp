/*
 * Turns the dashboard's figures into translated text. Small functions format single values, and
 * the line functions place those values in message templates, with the language handed down
 * through each call. Absent optional values go through one shared text, so they read the same
 * wherever they appear. Judgements such as the week trend and the calibration status are made as
 * plain enum results first and worded by separate functions, so thresholds and phrasing can change
 * independently. Nothing here keeps state between calls.
 */
#include "exams/learning_dashboard_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/numbers.h"
#include "common/text.h"
#include "settings/messages.h"
#include "settings/number_format.h"
#include "settings/time_format.h"
#include "settings/translations.h"

namespace brelin::dashboard_detail {

// ---- Value texts ----

MessageArgument count_argument(std::string_view name, std::uint64_t value) {
  return {name, std::to_string(value)};
}

std::string missing_value_text(Language language) { return translated_text(language, "Not available"); }

std::string percent_text(Language language, double fraction) {
  return format_percent(language, fraction * 100.0);
}

std::string optional_percent_text(Language language, const std::optional<double>& fraction) {
  return fraction ? percent_text(language, *fraction) : missing_value_text(language);
}

std::string average_text(Language language, const std::optional<double>& average) {
  return average ? format_decimal(language, *average, 1) : missing_value_text(language);
}

// The product is formed in floating point, so a large count cannot overflow an integer: 7 of 8 is
// 700 / 8, or 87.5. The test for a total of 0 avoids a division by zero.
std::string rate_text(Language language, std::uint64_t count, std::uint64_t total) {
  const double percent = total == 0 ? 0.0 : static_cast<double>(count) * 100.0 / static_cast<double>(total);
  return translate_message(language, "{percent} ({count} of {total})",
                           {{"percent", format_percent(language, percent)},
                            count_argument("count", count),
                            count_argument("total", total)});
}

std::string duration_text(Language language, std::uint64_t seconds) {
  return format_duration_exact_or_zero(language, seconds);
}

std::string optional_duration_text(Language language, const std::optional<std::uint64_t>& seconds) {
  return seconds ? duration_text(language, *seconds) : missing_value_text(language);
}

// The sign is dropped, so the surrounding wording has to say which way the difference goes, as
// calibration_status_text does.
std::string percentage_point_difference(Language language, double difference) {
  return format_decimal(language, std::fabs(difference) * 100.0, 1) + " " +
         translated_text(language, "percentage points");
}

// ---- Recurring phrasings ----

std::string dashboard_total_with_recent(Language language, std::uint64_t total, std::uint64_t recent) {
  std::string recent_text;
  // Zero is tested before equality: with a total of 0 and nothing recent both conditions hold, and
  // the text should be "none recent" instead of "all recent".
  if (recent == 0) {
    recent_text = translated_text(language, "none recent");
  } else if (recent == total) {
    recent_text = translate_counted_message(language, "all recent", "all recent", total, {});
  } else {
    recent_text =
        translate_counted_message(language, "{count} recent", "{count} recent", recent, {count_argument("count", recent)});
  }
  return translate_message(language, "{total} ({recent})",
                           {count_argument("total", total), {"recent", std::move(recent_text)}});
}

// Compares shares, not numbers of answers: 8 of 10 after 7 of 10 is a change of 0.1 and rises,
// while 7 of 10 after 18 of 25 is a change of -0.02 and stays stable.
WeekTrend week_trend(std::uint64_t last_part, std::uint64_t last_answers, std::uint64_t previous_part,
                     std::uint64_t previous_answers) {
  // Besides demanding enough data, this keeps both divisors below from being 0.
  if (last_answers < 5 || previous_answers < 5) return WeekTrend::NotEnoughAnswers;
  const double change = static_cast<double>(last_part) / static_cast<double>(last_answers) -
                        static_cast<double>(previous_part) / static_cast<double>(previous_answers);
  if (change >= 0.05) return WeekTrend::Rising;
  if (change <= -0.05) return WeekTrend::Falling;
  return WeekTrend::Stable;
}

std::string dashboard_recall_trend_text(Language language, const DashboardAnswerCounts& counts) {
  switch (week_trend(counts.recalled_last_7_days, counts.answers_last_7_days, counts.recalled_previous_7_days,
                     counts.answers_previous_7_days)) {
    case WeekTrend::NotEnoughAnswers:
      return translated_text(language, "Not enough recent answers to describe a recall trend.");
    case WeekTrend::Rising:
      return translated_text(language, "Recall has improved over the last 7 days.");
    case WeekTrend::Falling:
      return translated_text(language, "Recall has declined over the last 7 days.");
    // Leaves the switch for the final return, so that every path through the function yields a
    // text.
    case WeekTrend::Stable:
      break;
  }
  return translated_text(language,
                         "Recent recall is broadly stable (last 7 days are close to the previous 7 days).");
}

// For 12 cards at 30 seconds each, the estimate is the duration text of 360 seconds. A count of 0
// is written alone because an estimate of no time would add nothing.
std::string dashboard_count_with_estimated_time(Language language, std::uint64_t count,
                                                const std::optional<std::uint64_t>& seconds_per_item) {
  if (!seconds_per_item || count == 0) return std::to_string(count);
  return message_count_with_estimated_time(
      language, count, duration_text(language, saturating_mul_u64(count, *seconds_per_item)));
}

std::string dashboard_percent_range(Language language, double lower, double upper) {
  return message_value_range(language, percent_text(language, lower), percent_text(language, upper));
}

// Takes the candidates by value so that the kept texts can be moved out of them instead of copied.
std::vector<DashboardRow> collect_dashboard_rows(std::vector<DashboardCandidateRow> candidates) {
  std::vector<DashboardRow> rows;
  for (DashboardCandidateRow& candidate : candidates) {
    // The presence test must precede the move, which dereferences the optional. A text with the
    // number 0 is dropped as well.
    if (candidate.text && candidate.number != 0)
      rows.push_back({std::move(*candidate.text), candidate.number});
  }
  return rows;
}

// ---- Shared lines ----

std::string cards_summary_line(Language language, std::uint64_t total, std::uint64_t active,
                               std::uint64_t suspended, std::uint64_t deferred) {
  // The total is compared too, so "all active" is written only when the active count really covers
  // the whole deck, and not merely because nothing is suspended or deferred.
  if (suspended == 0 && deferred == 0 && total == active) {
    return translate_counted_message(language, "Cards: {total} total, all active.",
                                     "Cards: {total} total, all active.", total, {count_argument("total", total)});
  }
  // This default serves decks with suspended cards only. It also serves counts where nothing is
  // suspended or deferred but active differs from total, which then read "0 suspended".
  std::string_view line = "Cards: {total} total, {active} active, {suspended} suspended.";
  if (suspended != 0 && deferred != 0) {
    line = "Cards: {total} total, {active} active, {suspended} suspended, {deferred} deferred.";
  } else if (suspended == 0 && deferred != 0) {
    line = "Cards: {total} total, {active} active, {deferred} deferred.";
  }
  // All four counts are passed whichever template was chosen; each template names the ones it
  // shows.
  return translate_message(language, line,
                           {count_argument("total", total), count_argument("active", active),
                            count_argument("suspended", suspended), count_argument("deferred", deferred)});
}

// `scheduled_due` is meant as a part of `due_now`: with 5 and 3, the line says that 3 of the 5
// were already scheduled. That part is left out when it is 0, and a `due_now` of 0 decides the
// text without looking at it.
std::string available_now_line(Language language, std::uint64_t due_now, std::uint64_t scheduled_due) {
  if (due_now == 0) return translated_text(language, "Nothing available now.");
  if (scheduled_due == 0) {
    return translate_message(language, "Available now: {due_now}.", {count_argument("due_now", due_now)});
  }
  return translate_message(
      language, "Available now: {due_now}; of these, already scheduled and due now: {scheduled_due}.",
      {count_argument("due_now", due_now), count_argument("scheduled_due", scheduled_due)});
}

// The number of cards with an estimate selects between the singular and plural template. The label
// is translated here, so callers pass the English text and not a translated one.
std::string direction_recall_line(Language language, std::string_view english_label,
                                  const DashboardGroupStats& group) {
  return translate_counted_message(language, "{label}: {recall} ({estimated_cards} card with an estimate).",
                                   "{label}: {recall} ({estimated_cards} cards with estimates).",
                                   group.estimated_cards,
                                   {{"label", translated_text(language, english_label)},
                                    {"recall", optional_percent_text(language, group.average_recall)},
                                    count_argument("estimated_cards", group.estimated_cards)});
}

// The tolerance only decides whether the rate is outside; the difference is then measured from the
// bound itself. For a target of 0.85 to 0.95, a rate of 0.8496 is within, while 0.84 is
// over-confident by 0.01. Recall below the target means over-confident, recall above it
// under-confident.
CalibrationStatus calibration_status(double observed, const RecallRange& target) {
  if (observed < target.low - 0.0005) {
    return {CalibrationStatusKind::OverConfident, target.low - observed};
  }
  if (observed > target.high + 0.0005) {
    return {CalibrationStatusKind::UnderConfident, observed - target.high};
  }
  return {};
}

std::string calibration_status_text(Language language, const CalibrationStatus& status) {
  switch (status.kind) {
    case CalibrationStatusKind::UnderConfident:
      return message_under_confident_by(language, percentage_point_difference(language, status.difference));
    case CalibrationStatusKind::OverConfident:
      return message_over_confident_by(language, percentage_point_difference(language, status.difference));
    case CalibrationStatusKind::WithinTarget:
      break;
  }
  return translated_text(language, "within target");
}

// The floor applies up to 1500 seconds, where a fifth is exactly 300: 1000 seconds give 300 and
// not 200, while 3600 seconds give 720.
std::uint64_t study_time_tolerance(std::uint64_t seconds) {
  const double share = std::round(0.2 * static_cast<double>(seconds));
  // 2^64 as a double: the first value past the largest count.
  constexpr double kBeyondLargest = 18446744073709551616.0;
  // Converting a double that the integer type cannot hold is undefined, so the bound is tested
  // before the cast. The comparison includes 2^64 itself, which is already one too many.
  const std::uint64_t rounded =
      share >= kBeyondLargest ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(share);
  return std::max<std::uint64_t>(300, rounded);
}

std::string join_lines(std::span<const std::string> lines) { return join_texts(lines, "\n"); }

}  // namespace brelin::dashboard_detail
