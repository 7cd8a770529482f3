// The learning dashboard sections about work and study: "Workload forecast", "Diagnostics" and
// "Study activity".
#include <utility>

#include "exams/learning_dashboard_lines.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin::dashboard_detail {
namespace {

// `line` must name its placeholder {count}, since the argument is passed under that name.
std::string count_line(Language language, std::string_view line, std::uint64_t count) {
  return translate_message(language, line, {count_argument("count", count)});
}

// For values that are already worded, such as rates, totals with their recent part and averages;
// `name` must be the placeholder used in `line`.
std::string text_line(Language language, std::string_view line, std::string_view name, std::string value) {
  return translate_message(language, line, {{name, std::move(value)}});
}

// The heading and three lines of one kind of confidence mismatch.
void add_mismatch_lines(Language language, std::vector<std::string>& lines, std::string_view heading,
                        std::uint64_t answers, std::uint64_t recent_answers, std::uint64_t cards,
                        std::uint64_t recent_cards, std::string_view significant_line,
                        std::uint64_t significant) {
  lines.push_back(translated_text(language, heading));
  lines.push_back(text_line(language, "Answers: {count}.", "count",
                            dashboard_total_with_recent(language, answers, recent_answers)));
  lines.push_back(text_line(language, "Cards affected: {count}.", "count",
                            dashboard_total_with_recent(language, cards, recent_cards)));
  // This figure is itself about recent answers, so it is shown as a bare count without a recent
  // part.
  lines.push_back(count_line(language, significant_line, significant));
}

// Words the retention by the share of cards learned in the last 30 days that had no lapse since. 9
// of 10 gives 0.9 and the "retained well" line, 7 of 10 gives 0.7 and "mostly retained", and 6 of
// 10 keeps the line about follow-up lapses.
std::string retention_line(Language language, const DashboardGroupStats& all) {
  const std::uint64_t learned = all.learned_last_30_days;
  const std::uint64_t retained = all.retained_without_lapse;
  // With fewer than five learned cards a single lapse would swing the share by 25 points or more,
  // so no judgement is made. The return also keeps a count of zero away from the division below.
  if (learned < 5) {
    return translated_text(language, "Not enough recently learned cards to describe recent retention.");
  }
  const double share = static_cast<double>(retained) / static_cast<double>(learned);
  // Starts with the wording for the lowest band; the tests below replace it from the highest bound
  // down, so a share of 0.95 does not reach the 0.7 test.
  std::string_view line =
      "Recent learned cards are showing follow-up lapses: {count} retained without lapse.";
  if (share >= 0.9) {
    line = "Most recent learning has been retained well: {count} retained without later Again answers.";
  } else if (share >= 0.7) {
    line = "Most recent learning has been mostly retained: {count} retained without later Again answers.";
  }
  return text_line(language, line, "count", rate_text(language, retained, learned));
}

// The first-seen lines of the study activity (only with tracked cards).
void add_first_seen_lines(Language language, std::vector<std::string>& lines,
                          const LearningDashboardModel& model) {
  const std::uint64_t tracked = model.first_seen_cards;
  lines.push_back(count_line(language, "Deck cards first seen by this review database: {count}.", tracked));
  // True when the current window holds every tracked card, for example 12 tracked, 12 in the last
  // 7 days and none before. Comparing windows would then say nothing, so one explanation replaces
  // both the first-seen comparison and the line about cards reaching review state.
  if (model.first_seen_previous_7_days == 0 && model.first_seen_earlier == 0 &&
      model.first_seen_last_7_days == tracked) {
    lines.push_back(
        translated_text(language,
                        "All tracked deck cards were first seen in the current 7-day window, so intake "
                        "trends will become more useful after more time passes."));
    return;
  }
  lines.push_back(translate_message(
      language,
      "Deck cards first seen in the last 7 days: {recent}; previous 7 days: {previous}; older: {older}.",
      {count_argument("recent", model.first_seen_last_7_days),
       count_argument("previous", model.first_seen_previous_7_days),
       count_argument("older", model.first_seen_earlier)}));
  // These counts come from the standard group alone, so reverse items do not enter them, unlike
  // the first-seen figures above, which are the model's own.
  lines.push_back(translate_message(
      language, "Standard cards reaching review state, last 7 days: {recent}; previous 7 days: {previous}.",
      {count_argument("recent", model.standard.learned_last_7_days),
       count_argument("previous", model.standard.learned_previous_7_days)}));
}

// The lines about recorded sessions (only when there is one).
void add_session_lines(Language language, std::vector<std::string>& lines,
                       const LearningDashboardModel& model) {
  lines.push_back(count_line(language, "Recorded sessions: {count}.", model.recorded_sessions));
  lines.push_back(translate_message(
      language, "Timed study days: {days}; average study time per active study day: {average}.",
      {count_argument("days", model.session_days),
       {"average", optional_duration_text(language, model.average_seconds_per_session_day)}}));
  // Equal numbers mean that no card was answered twice, and the second figure would repeat the
  // first. 40 answers on 40 cards give the short line; 40 answers on 25 cards give the line with
  // both figures.
  if (model.session_answers == model.session_unique_cards) {
    lines.push_back(translate_message(language, "Answers in recorded sessions: {answers}.",
                                      {count_argument("answers", model.session_answers)}));
  } else {
    lines.push_back(translate_message(
        language, "Answers in recorded sessions: {answers}; unique cards studied: {unique_cards}.",
        {count_argument("answers", model.session_answers),
         count_argument("unique_cards", model.session_unique_cards)}));
  }
  lines.push_back(text_line(language, "Average answers per recorded session: {average}.", "average",
                            average_text(language, model.average_answers_per_session)));
  lines.push_back(
      translate_message(language, "Total study time: {total}; average time per recorded session: {average}.",
                        {{"total", duration_text(language, model.study_seconds)},
                         {"average", optional_duration_text(language, model.average_seconds_per_session)}}));
  // One session in either window is enough to show both comparison lines; with none in the last 14
  // days they would compare nothing with nothing and are left out.
  if (model.sessions_last_7_days != 0 || model.sessions_previous_7_days != 0) {
    lines.push_back(
        translate_message(language, "Recent recorded study time: {recent}; previous 7 days: {previous}.",
                          {{"recent", duration_text(language, model.study_seconds_last_7_days)},
                           {"previous", duration_text(language, model.study_seconds_previous_7_days)}}));
    lines.push_back(translate_message(language,
                                      "Recent recorded questions: {recent}; previous 7 days: {previous}.",
                                      {count_argument("recent", model.session_answers_last_7_days),
                                       count_argument("previous", model.session_answers_previous_7_days)}));
  }
  lines.push_back(text_line(language, "Average time per answer in recorded sessions: {average}.", "average",
                            optional_duration_text(language, model.average_seconds_per_answer)));
}

}  // namespace

// Puts the five due figures of the overall group into the forecast message, each with a time
// estimate based on the same average seconds per unique card. The figures are passed by position,
// so their order in due_by has to agree with the parameters of message_due_forecast.
std::string workload_section_body(Language language, const LearningDashboardModel& model) {
  const std::array<std::uint64_t, 5>& due = model.overall.due_by;
  const auto count = [&](std::uint64_t value) {
    return dashboard_count_with_estimated_time(language, value, model.average_seconds_per_unique_card);
  };
  return message_due_forecast(language, count(due[0]), count(due[1]), count(due[2]), count(due[3]),
                              count(due[4]));
}

// Builds the section from one group's figures in a fixed order: risk, lapses, the two kinds of
// confidence mismatch, retention. A zero has its own sentence for the first three, while
// low-confidence successes are left out without a word when there are none.
std::string diagnostics_section_body(Language language, const DashboardGroupStats& all) {
  std::vector<std::string> lines;
  // The rate is taken over the group's active cards, and a count of zero takes the plain sentence
  // instead of a rate of nothing.
  lines.push_back(all.at_risk_cards != 0
                      ? text_line(language, "At-risk cards by estimated recall: {count}.", "count",
                                  rate_text(language, all.at_risk_cards, all.active_count))
                      : translated_text(language, "No at-risk cards by estimated recall."));
  lines.push_back(all.cards_with_multiple_lapses != 0
                      ? count_line(language, "Active cards with multiple scheduled lapses: {count}.",
                                   all.cards_with_multiple_lapses)
                      : translated_text(language, "No active cards have multiple scheduled lapses."));
  if (all.high_confidence_failures != 0) {
    // The four counts after the heading share one type, so a swapped pair would still compile: all
    // answers, recent answers, all cards, recent cards. The line about significant cases and its
    // count come last as a pair.
    add_mismatch_lines(language, lines, "High-confidence failures", all.high_confidence_failures,
                       all.recent_high_confidence_failures, all.cards_with_high_confidence_failures,
                       all.cards_with_recent_high_confidence_failures,
                       "Cards with significant recent overconfidence: {count}.", all.overconfident_cards);
  } else {
    lines.push_back(translated_text(language, "No high-confidence failures recorded."));
  }
  if (all.low_confidence_successes != 0) {
    add_mismatch_lines(language, lines, "Low-confidence successes", all.low_confidence_successes,
                       all.recent_low_confidence_successes, all.cards_with_low_confidence_successes,
                       all.cards_with_recent_low_confidence_successes,
                       "Cards with significant recent underconfidence: {count}.", all.underconfident_cards);
  }
  lines.push_back(retention_line(language, all));
  return join_lines(lines);
}

// Builds the section from whichever parts have something to report: stored answers, first-seen
// cards, unstudied cards, answer days, sessions and answers outside sessions. The parts are tested
// one by one, so a deck with tracked cards but no answers still gets its first-seen lines.
std::string activity_section_body(Language language, const LearningDashboardModel& model) {
  const std::uint64_t stored = model.stored_answers;
  const std::uint64_t tracked = model.first_seen_cards;
  // Both have to be zero for the short body. With tracked cards and no answers, the same sentence
  // becomes the first line of a longer body below.
  if (stored == 0 && tracked == 0) return translated_text(language, "No stored answers yet.");
  std::vector<std::string> lines;
  lines.push_back(stored != 0 ? count_line(language, "Stored answers: {count}.", stored)
                              : translated_text(language, "No stored answers yet."));
  if (tracked != 0) add_first_seen_lines(language, lines, model);
  if (model.unstudied_active_cards != 0) {
    lines.push_back(
        count_line(language, "Unstudied active deck cards: {count}.", model.unstudied_active_cards));
  }
  // The average is per day with answers, so without such a day there is nothing to average over
  // and the line is dropped.
  if (model.answer_days != 0) {
    lines.push_back(
        translate_message(language, "Days with answers: {days}; average answers per active day: {average}.",
                          {count_argument("days", model.answer_days),
                           {"average", average_text(language, model.average_answers_per_answer_day)}}));
  }
  // The averages per session have a meaning just when there is a session, so the whole block hangs
  // on this count.
  if (model.recorded_sessions != 0) add_session_lines(language, lines, model);
  // The comparison also keeps the unsigned subtraction from wrapping round. 500 stored answers
  // with 420 in sessions give a line with 80; equal numbers give no line.
  if (model.session_answers < stored) {
    lines.push_back(count_line(language, "Older answers without session timing: {count}.",
                               stored - model.session_answers));
  }
  return join_lines(lines);
}

}  // namespace brelin::dashboard_detail
