// The learning dashboard sections about the cards and their recall: "Standard and reversed cards",
// "Cards", "Distribution" and "Recall and calibration".
#include <array>
#include <utility>

#include "common/text.h"
#include "exams/learning_dashboard_lines.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin::dashboard_detail {
namespace {

// Turns the finished figures of an item group into the lines of four dashboard sections. Each
// section function at the end gathers its lines, in reading order, from the small builders before
// it and joins them into one body. The English sentence is itself the key given to the translation
// calls, so rewording one here also changes what is looked up. Counts arrive ready made; the only
// arithmetic done here is the calibration ratios, which need a divisor above 0. No state is
// shared, and the functions can be called in any order.
std::string rate_line(Language language, std::string_view line, std::string_view name, std::uint64_t count,
                      std::uint64_t total) {
  return translate_message(language, line, {{name, rate_text(language, count, total)}});
}

std::string count_line(Language language, std::string_view line, std::uint64_t count) {
  return translate_message(language, line, {count_argument("count", count)});
}

// The sentences name reverse cards, so the caller must pass the reverse group's counts. week_trend
// compares the Again answers of two windows, each with its own number of answers.
std::string again_rate_trend_line(Language language, const DashboardAnswerCounts& reversed) {
  switch (week_trend(reversed.again_last_7_days, reversed.answers_last_7_days, reversed.again_previous_7_days,
                     reversed.answers_previous_7_days)) {
    case WeekTrend::NotEnoughAnswers:
      return translated_text(language, "Not enough reverse-card answers to describe an Again-rate trend.");
    case WeekTrend::Rising:
      return translated_text(language, "Reverse-card Again rate is rising.");
    case WeekTrend::Falling:
      return translated_text(language, "Reverse-card Again rate is falling.");
    // Stable leaves the switch for the return below it, which gives every path a result without a
    // default label.
    case WeekTrend::Stable:
      break;
  }
  return translated_text(language, "Reverse-card Again rate is broadly stable.");
}

// Lists the memory states that hold items. With 3 new and 120 review items the English text is
// "State: new: 3; review: 120."; with 120 review items alone it is the shorter "State: 120 in
// review state." When all four counts are 0, as in an empty deck, there is no line.
std::optional<std::string> state_line(Language language, const DashboardGroupStats& all) {
  const std::array<std::pair<std::string_view, std::uint64_t>, 4> states{{
      {"new", all.new_count},
      {"learning", all.learning_count},
      {"review", all.review_count},
      {"relearning", all.relearning_count},
  }};
  std::vector<std::pair<std::string, std::uint64_t>> kept;
  for (const auto& [word, count] : states) {
    if (count != 0) kept.emplace_back(translated_text(language, word), count);
  }
  if (kept.empty()) return std::nullopt;
  // The state counts run over every item, so a single remaining state holds them all and
  // item_count can stand for its count.
  if (kept.size() == 1 && all.item_count != 0) {
    return translate_message(language, "State: {total} in {state} state.",
                             {count_argument("total", all.item_count), {"state", kept.front().first}});
  }
  std::vector<std::string> pieces;
  // The words were translated when they were kept, so they are joined here as they are.
  for (const auto& [word, count] : kept) pieces.push_back(word + ": " + std::to_string(count));
  return translate_message(language, "State: {states}.", {{"states", join_texts(pieces, "; ")}});
}

// Recall here counts Hard as recalled whatever the calibration rule, so it can differ from the
// observed rate in the calibration block. Of 10 guessed answers with 2 Again, 3 Hard and 5 Good,
// this block reports 8 of 10, while the strict rule gives 5 of 10. Each window is divided by its
// own answers, not by the total.
std::vector<std::string> recall_block(Language language, const DashboardGroupStats& all) {
  const DashboardAnswerCounts& c = all.answer_counts;
  std::vector<std::string> lines{
      rate_line(language, "Overall recall (Hard, Good, and Easy): {rate}.", "rate", c.recalled_answers,
                c.answers),
      rate_line(language, "Again answers: {rate}.", "rate", c.again_answers, c.answers),
      rate_line(language, "Hard answers: {rate}.", "rate", c.hard_answers, c.answers),
      rate_line(language, "Good answers: {rate}.", "rate", c.good_answers, c.answers),
      rate_line(language, "Easy answers: {rate}.", "rate", c.easy_answers, c.answers),
      rate_line(language, "Last 7 days: {rate}.", "rate", c.recalled_last_7_days, c.answers_last_7_days),
      rate_line(language, "Previous 7 days: {rate}.", "rate", c.recalled_previous_7_days,
                c.answers_previous_7_days),
      rate_line(language, "Last 30 days: {rate}.", "rate", c.recalled_last_30_days, c.answers_last_30_days),
      dashboard_recall_trend_text(language, c),
  };
  // The lapse lines follow only when the schedules hold a lapse at all.
  const std::uint64_t lapses = all.scheduled_lapses;
  // The number beside a text decides whether the row is kept and need not be the number in the
  // text. The second row carries the lapse total, so it stands or falls with the first. The third
  // carries its own count: two cards with one lapse each give 2, 2 and 0, so only the first two
  // rows have a number above 0.
  for (DashboardRow& row : collect_dashboard_rows({
           {count_line(language, "Scheduled lapses on active cards: {count}.", lapses), lapses},
           {count_line(language, "Active cards with lapses: {count}.", all.cards_with_lapses), lapses},
           {count_line(language, "Active cards with multiple lapses: {count}.",
                       all.cards_with_multiple_lapses),
            lapses == 0 ? 0 : all.cards_with_multiple_lapses},
       })) {
    lines.push_back(std::move(row.text));
  }
  return lines;
}

// Index 0 is guess 1, the same order as kConfidenceTargetRanges and the confidence arrays of the
// group; all must be reordered together.
constexpr std::array<std::string_view, 4> kConfidenceLabels{"1. Don't know", "2. Probably don't know",
                                                            "3. Probably know", "4. Certainly know"};

// Needs at least one answer at this level, since the count is the divisor; calibration_block
// checks that first. For level 2 (guess 3), 30 recalled of 40 answers give 0.75, judged against
// the range 0.68 to 0.95.
std::string confidence_level_line(Language language, const DashboardGroupStats& all, std::size_t level) {
  const RecallRange& target = kConfidenceTargetRanges[level];
  const double observed = static_cast<double>(all.confidence_recalled[level]) /
                          static_cast<double>(all.confidence_answers[level]);
  return message_calibration_line(language, translated_text(language, kConfidenceLabels[level]),
                                  dashboard_percent_range(language, target.low, target.high),
                                  percent_text(language, observed), all.confidence_answers[level],
                                  calibration_status_text(language, calibration_status(observed, target)));
}

// The rule only chooses the wording of the first line. The recalled counts were already judged
// when the model was built, so it must be the rule used there.
std::vector<std::string> calibration_block(Language language, const DashboardGroupStats& all,
                                           CalibrationRecallRule rule) {
  std::vector<std::string> lines{translate_message(
      language, "Recall rule: {rule}",
      {{"rule", translated_text(language, rule == CalibrationRecallRule::Strict
                                              ? "Strict: Good and Easy count as recalled"
                                              : "Lenient: Hard, Good, and Easy count as recalled")}})};
  const std::uint64_t rated = all.confidence_rated_answers;
  // Leaves before the divisions by the number of rated answers. The line about answers revealed
  // without confidence is left out too, as it only accompanies rated answers.
  if (rated == 0) {
    lines.push_back(translated_text(language, "No confidence calibration data yet."));
    return lines;
  }
  const double count = static_cast<double>(rated);
  // The overall target is the mean of the ranges weighted by answers. Ten answers with guess 3 and
  // ten with guess 4 give a low of (6.8 + 9.5) / 20 = 0.815 and a high of (9.5 + 10) / 20 = 0.975.
  const RecallRange target{all.target_low_sum / count, all.target_high_sum / count};
  const double observed = static_cast<double>(all.confidence_rated_recalled) / count;
  lines.push_back(translate_message(language, "Confidence-rated answers: {answers}.",
                                    {count_argument("answers", rated)}));
  lines.push_back(translate_message(
      language, "Target recall range: {target_recall_range}.",
      {{"target_recall_range", dashboard_percent_range(language, target.low, target.high)}}));
  lines.push_back(translate_message(language, "Observed recall rate: {observed_recall_rate}.",
                                    {{"observed_recall_rate", percent_text(language, observed)}}));
  lines.push_back(translate_message(
      language, "Calibration: {calibration_status}.",
      {{"calibration_status", calibration_status_text(language, calibration_status(observed, target))}}));
  lines.push_back(translated_text(language, "By confidence:"));
  for (std::size_t level = 0; level < kConfidenceLabels.size(); ++level) {
    // A level without answers has no observed rate; skipping it keeps the division in
    // confidence_level_line from being 0 / 0.
    if (all.confidence_answers[level] != 0) lines.push_back(confidence_level_line(language, all, level));
  }
  if (all.answers_without_confidence != 0) {
    lines.push_back(
        count_line(language, "Revealed without confidence: {count}.", all.answers_without_confidence));
  }
  return lines;
}

}  // namespace

// At-risk cards are set against the active cards here, but against the cards with an estimate in
// the summary. With 5 at risk, 25 estimated and 50 active, this section shows 5 of 50 where the
// summary's basis would be 5 of 25.
std::string direction_section_body(Language language, const DashboardGroupStats& standard,
                                   const DashboardGroupStats& reversed) {
  const std::vector<std::string> lines{
      direction_recall_line(language, "Standard average recall", standard),
      direction_recall_line(language, "Reversed average recall", reversed),
      rate_line(language, "Standard at-risk cards: {count}", "count", standard.at_risk_cards,
                standard.active_count),
      rate_line(language, "Reversed at-risk cards: {count}", "count", reversed.at_risk_cards,
                reversed.active_count),
      rate_line(language, "Standard recent Again rate: {rate}", "rate",
                standard.answer_counts.again_last_7_days, standard.answer_counts.answers_last_7_days),
      rate_line(language, "Reversed recent Again rate: {rate}", "rate",
                reversed.answer_counts.again_last_7_days, reversed.answer_counts.answers_last_7_days),
      again_rate_trend_line(language, reversed.answer_counts),
  };
  return join_lines(lines);
}

std::string cards_section_body(Language language, const DashboardGroupStats& all) {
  std::vector<std::string> lines{cards_summary_line(language, all.item_count, all.active_count,
                                                    all.suspended_count, all.deferred_count)};
  // The state line is absent for an empty deck; adding it only when present avoids an empty line
  // in the body.
  if (std::optional<std::string> states = state_line(language, all)) lines.push_back(std::move(*states));
  lines.push_back(available_now_line(language, all.due_now, all.due_now_scheduled));
  return join_lines(lines);
}

std::string distribution_section_body(Language language, const DashboardGroupStats& all) {
  // Without estimates the averages are absent and the four bands would have a total of 0, so one
  // sentence replaces the whole section.
  if (all.estimated_cards == 0) {
    return translated_text(language, "No estimated recall distribution is available yet.");
  }
  const std::uint64_t estimated = all.estimated_cards;
  const auto recall_line = [language](std::string_view line, const std::optional<double>& recall) {
    return translate_message(language, line, {{"recall", optional_percent_text(language, recall)}});
  };
  // The four bands do not overlap and together cover every estimate, so their counts add up to the
  // total they are divided by. The labels are rounded: an estimate of 0.895 belongs to "70% to
  // 89%", because that band ends just below 0.9.
  const std::vector<std::string> lines{
      translate_counted_message(
          language, "Average estimated recall: {recall} ({estimated_cards} card with an estimate).",
          "Average estimated recall: {recall} ({estimated_cards} cards with estimates).", estimated,
          {{"recall", optional_percent_text(language, all.average_recall)},
           count_argument("estimated_cards", estimated)}),
      recall_line("Median estimated recall: {recall}.", all.median_recall),
      recall_line("Weakest estimated cards average (lowest 10%): {recall}.", all.weakest_tenth_recall),
      rate_line(language, "Likely known, 90% or higher: {count}.", "count", all.likely_known_cards,
                estimated),
      rate_line(language, "Mostly stable, 70% to 89%: {count}.", "count", all.mostly_stable_cards, estimated),
      rate_line(language, "Fragile, 50% to 69%: {count}.", "count", all.fragile_cards, estimated),
      rate_line(language, "Very low, below 50%: {count}.", "count", all.very_low_cards, estimated),
  };
  return join_lines(lines);
}

// A blank line separates the two blocks. The rule goes only to the second, so changing it leaves
// the recall figures as they were.
std::string recall_section_body(Language language, const DashboardGroupStats& all,
                                CalibrationRecallRule rule) {
  return join_lines(recall_block(language, all)) + "\n\n" +
         join_lines(calibration_block(language, all, rule));
}

}  // namespace brelin::dashboard_detail
