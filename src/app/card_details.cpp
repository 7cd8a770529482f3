/*
 * Builds the plain-text report on one study item from its answers, its stored schedule and its
 * marks. The entry point for the selection loads these from the review database, stopping at the
 * first failure, and hands them to the text builder, which works on its arguments alone. That
 * builder sends its lines through one line collector in a fixed order: identity, answer totals,
 * availability, schedule, then the single attempts. The answers must come oldest first, because
 * the last element is taken as the latest one.
 */
#include "app/card_details.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/selection.h"
#include "common/numbers.h"
#include "common/text.h"
#include "engine/review_statistics.h"
#include "platform/clock.h"
#include "settings/messages.h"
#include "settings/time_format.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Upper limit of the recall window; an item with fewer answers is judged on those it has.
constexpr std::size_t kRecentAnswers = 5;

std::string guess_label(Language language, PromptGuess guess) {
  static constexpr std::array<std::string_view, 5> kLabels = {
      "Not answered", "1. Don't know", "2. Probably don't know", "3. Probably know", "4. Certainly know"};
  // The enum value is the index, so 0 reads "Not answered". Anything above 4 is capped to the last
  // label instead of indexing past the array.
  return translated_text(language, kLabels[std::min<std::size_t>(static_cast<std::size_t>(guess), 4)]);
}

std::string feedback_label(Language language, RecallFeedback feedback) {
  static constexpr std::array<std::string_view, 4> kLabels = {"1. Again", "2. Hard", "3. Good", "4. Easy"};
  // Feedback values count from 1, hence the subtraction: 3 gives index 2, "3. Good". Values
  // outside 1 to 4 are pulled to the nearest end first, so 0 reads "1. Again" and the index cannot
  // wrap below zero.
  return translated_text(language,
                         kLabels[std::clamp<std::size_t>(static_cast<std::size_t>(feedback), 1, 4) - 1]);
}

std::string two_decimals(double value) {
  // Wide enough for any finite double in fixed notation: up to 309 integer digits, a sign, the
  // point and two decimals make 313 characters. The conversion therefore does not run out of room,
  // and its error code is not consulted.
  std::array<char, 400> digits{};
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 2);
  return std::string(digits.data(), written.ptr);
}

std::string card_id_text(Language language, std::string_view item_key, const StudyItem& item) {
  // The datum's own id is printed as a bare number. Without one, a reverse item falls back to the
  // id in its parent's key, printed with the "card:" prefix; a key that holds no id gives "Not
  // available".
  if (item.datum.id) return std::to_string(*item.datum.id);
  if (auto parent = strip_reverse_suffix(item_key)) {
    if (auto id = parse_card_id_key(*parent)) return "card:" + std::to_string(*id);
  }
  return translated_text(language, "Not available");
}

std::string marks_text(Language language, const CardDetailsFlags& flags) {
  std::vector<std::string> marks;
  // The two reversal marks exclude each other, and being a reverse item wins. The marks after them
  // are independent and can all appear together.
  if (flags.is_reverse) {
    marks.push_back(translated_text(language, "reverse"));
  } else if (flags.has_reverse) {
    marks.push_back(translated_text(language, "has reverse"));
  }
  if (flags.suspended) marks.push_back(translated_text(language, "suspended"));
  if (flags.flagged) marks.push_back(translated_text(language, "flagged"));
  if (flags.deferred) marks.push_back(translated_text(language, "deferred"));
  if (flags.non_reversible) marks.push_back(translated_text(language, "non-reversible"));
  if (marks.empty()) return translated_text(language, "normal");
  return join_texts(marks, ", ");
}

bool in_learning_step(const CardSchedule& schedule) {
  return schedule.memory_state == MemoryState::Learning || schedule.memory_state == MemoryState::Relearning;
}

std::string availability_text(Language language, const std::optional<CardSchedule>& schedule,
                              std::int64_t now) {
  if (!schedule) return translated_text(language, "new card; available now");
  const std::int64_t due = schedule->due_at_unix_seconds;
  // The exact moment needs its own wording, because relative_time_text would report it as one
  // second ago.
  const std::string due_text = due == now ? message_time_now(language, format_utc_timestamp(now))
                                          : relative_time_text(language, due, now);
  const bool learning = in_learning_step(*schedule);
  if (due > now) {
    return learning ? message_learning_step_scheduled_at(language, due_text)
                    : message_scheduled_at(language, due_text);
  }
  // Due now or earlier; the learning steps keep their own sentence here as they do for future
  // times.
  return learning ? message_learning_step_available_now(language, due_text)
                  : message_available_now_scheduled_at(language, due_text);
}

std::string estimated_recall_text(Language language, const std::optional<CardSchedule>& schedule,
                                  std::int64_t now) {
  const std::optional<double> recall = schedule ? estimated_recall(*schedule, now) : std::nullopt;
  // A stored stability that is not a number gives no figure rather than "nan%".
  if (!recall || std::isnan(*recall)) return translated_text(language, "Not available");
  // The estimate is a fraction, so 0.875 becomes 87.5%.
  return format_one_decimal(100.0 * *recall) + "%";
}

std::string recent_recall_text(Language language, std::span<const ReviewEvent> events) {
  if (events.empty()) return translated_text(language, "None");
  const std::size_t considered = std::min(kRecentAnswers, events.size());
  // With the oldest answer first, the tail of the span holds the newest ones. The early return
  // above keeps the window from being empty, which the division below relies on.
  const auto recent = events.last(considered);
  const auto recalled =
      static_cast<std::uint64_t>(std::count_if(recent.begin(), recent.end(), [](const ReviewEvent& e) {
        // Every rating except Again counts as recalled, Hard included.
        return e.recall_feedback != RecallFeedback::Again;
      }));
  // For ratings Good, Again, Hard, Easy, Good the window holds 5 answers with 4 recalled, which
  // gives 80 percent.
  const double percent = static_cast<double>(recalled) / static_cast<double>(considered) * 100.0;
  return message_recent_recall_rate(language, recalled, considered, format_one_decimal(percent) + "%");
}

// Zero and one have fixed sentences, so the counted message is used from two lapses on.
std::string lapse_summary(Language language, std::uint32_t lapses) {
  if (lapses == 0) return translated_text(language, "no lapses recorded");
  if (lapses == 1) return translated_text(language, "one lapse recorded");
  return message_lapses_relearned(language, lapses);
}

// Collects the report line by line, ending each one in LF. Labels are given in English and
// translated here, but values are appended as they come: a caller translates fixed words itself,
// while card texts and keys must pass through unchanged.
class ReportLines {
 public:
  explicit ReportLines(Language language) : language_(language) {}
  void add(std::string_view label, std::string_view value) {
    text_.append(translated_text(language_, label)).append(": ").append(value).push_back('\n');
  }
  void blank() { text_.push_back('\n'); }
  void raw(std::string_view line) { text_.append(line).push_back('\n'); }
  // Moves the text out, so it can be called only on an expiring collector, and nothing should be
  // added afterwards.
  std::string take() && { return std::move(text_); }

 private:
  Language language_;
  std::string text_;
};

void add_schedule_lines(ReportLines& lines, Language language, const std::optional<CardSchedule>& schedule,
                        std::int64_t now) {
  // An item without a stored schedule is new; it gets two lines in place of the figures.
  if (!schedule) {
    lines.add("Memory state", translated_text(language, "new"));
    lines.add("Stored schedule", translated_text(language, "None"));
    return;
  }
  // The unit is looked up for a count of 2 whatever the stability is, so 1.00 also takes that
  // plural form.
  const std::string days(lookup_plural_translation(language_code(language), "day", "days", 2));
  lines.add("Memory state", translated_text(language, memory_state_word(schedule->memory_state)));
  lines.add("Stability", two_decimals(schedule->stability_days) + " " + days);
  lines.add("Difficulty", two_decimals(schedule->difficulty));
  lines.add("Elapsed days at last review", std::to_string(schedule->elapsed_days));
  lines.add("Scheduled days", std::to_string(schedule->scheduled_days));
  lines.add("Repetitions", std::to_string(schedule->repetitions));
  lines.add("Lapses", std::to_string(schedule->lapses));
  lines.add("Lapse summary", lapse_summary(language, schedule->lapses));
  lines.add("Schedule last updated",
            schedule->last_reviewed_at_unix_seconds
                ? relative_time_text(language, *schedule->last_reviewed_at_unix_seconds, now)
                : translated_text(language, "None"));
  lines.add("Schedule last recall rating", schedule->last_recall_feedback
                                               ? feedback_label(language, *schedule->last_recall_feedback)
                                               : translated_text(language, "None"));
}

// Without answers the whole section is left out, its blank line and heading included. Otherwise
// the events keep their given order, and the number before each is the event's stored id, not its
// position in the list.
void add_attempt_history(ReportLines& lines, Language language, std::span<const ReviewEvent> events) {
  if (events.empty()) return;
  lines.blank();
  lines.raw(translated_text(language, "Attempt history"));
  const std::string confidence = translated_text(language, "Confidence");
  const std::string recall = translated_text(language, "Recall");
  for (const ReviewEvent& event : events) {
    lines.raw(std::to_string(event.id) + ". " + format_utc_timestamp(event.reviewed_at_unix_seconds) + ". " +
              confidence + ": " + guess_label(language, event.prompt_guess) + ". " + recall + ": " +
              feedback_label(language, event.recall_feedback) + ".");
  }
}

// A clock that cannot be read yields 0, the Unix epoch, so the report still appears instead of
// failing; its relative times are then measured from 1970.
std::int64_t clock_or_zero(const Clock& clock) {
  auto now = read_clock_unix_seconds(clock);
  return now ? now->unix_seconds : 0;
}

// Suspended, flagged and deferred are looked up by the item's own key, so a card's forward and
// reverse items can differ in them. The reversal marks are looked up by the card's key, which both
// directions share. The first set that fails to load ends the work with its text.
Result<CardDetailsFlags, std::string> load_card_details_flags(AppState& state, const StudyItem& item) {
  auto suspended = load_suspended_card_keys(state);
  if (!suspended) return fail(std::move(suspended).error());
  auto flagged = load_flagged_card_keys(state);
  if (!flagged) return fail(std::move(flagged).error());
  auto deferred = load_deferred_card_keys(state, clock_or_zero(*state.services.clock));
  if (!deferred) return fail(std::move(deferred).error());
  const std::string card_key = study_item_card_key(item);
  return CardDetailsFlags{
      .suspended = suspended->contains(item.key),
      .flagged = flagged->contains(item.key),
      .deferred = deferred->contains(item.key),
      .non_reversible = non_reversible_card_keys(state).contains(card_key),
      .has_reverse = !item.is_reverse && state.deck.reversed_keys().contains(card_key),
      .is_reverse = item.is_reverse,
  };
}

}  // namespace

std::string relative_time_text(Language language, std::int64_t time, std::int64_t now) {
  const std::string timestamp = format_utc_timestamp(time);
  if (time > now) {
    // Subtracting as unsigned gives the exact distance even where the signed difference would
    // overflow, as between a large negative and a large positive time. For time 130 and now 100 it
    // is 30.
    const auto seconds = static_cast<std::uint64_t>(time) - static_cast<std::uint64_t>(now);
    return message_time_in_future(language, format_duration_exact(language, seconds), timestamp);
  }
  // An equal time gives a difference of 0, which is raised to 1 so that the text never speaks of
  // zero seconds.
  const auto seconds =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(time));
  return message_time_ago(language, format_duration_exact(language, seconds), timestamp);
}

// The number of attempts and the latest answer both come from `events`, so it must hold the item's
// full history and not an extract. An empty history shows "None" for the latest answer and its
// ratings, and a missing schedule counts as an interval of 0 seconds.
std::string card_details_text(Language language, std::string_view item_key, const StudyItem& item,
                              std::span<const ReviewEvent> events,
                              const std::optional<CardSchedule>& schedule, const CardDetailsFlags& flags,
                              std::int64_t now) {
  ReportLines lines(language);
  lines.add("Prompt", item.datum.prompt);
  lines.add("Response", item.datum.response);
  lines.add("Card ID", card_id_text(language, item_key, item));
  lines.add("Datum key", item_key);
  lines.add("State", marks_text(language, flags));
  lines.blank();
  lines.add("Number of attempts", std::to_string(events.size()));
  const std::string none = translated_text(language, "None");
  lines.add("Last attempt", events.empty()
                                ? none
                                : relative_time_text(language, events.back().reviewed_at_unix_seconds, now));
  lines.add("Last confidence rating",
            events.empty() ? none : guess_label(language, events.back().prompt_guess));
  lines.add("Last recall rating",
            events.empty() ? none : feedback_label(language, events.back().recall_feedback));
  lines.blank();
  lines.add("Availability", availability_text(language, schedule, now));
  lines.add("Estimated recall now", estimated_recall_text(language, schedule, now));
  lines.add("Recent recall", recent_recall_text(language, events));
  lines.add("Current interval", format_duration_units(language, schedule ? schedule->interval_seconds : 0));
  add_schedule_lines(lines, language, schedule, now);
  add_attempt_history(lines, language, events);
  return std::move(lines).take();
}

Result<std::optional<std::string>, std::string> selected_card_details_text(AppState& state) {
  const StudyItem* item = selected_study_item(state);
  // No selection is a success holding no text, which callers can tell apart from a failed load.
  if (item == nullptr) return std::optional<std::string>{};
  auto history = load_review_history(state.review_store, item->key);
  if (!history) return fail(review_store_error_text(history.error()));
  auto schedule = load_card_schedule(state.review_store, item->key);
  if (!schedule) return fail(review_store_error_text(schedule.error()));
  auto flags = load_card_details_flags(state, *item);
  if (!flags) return fail(std::move(flags).error());
  return std::optional{card_details_text(state.language, item->key, *item, *history, *schedule, *flags,
                                         clock_or_zero(*state.services.clock))};
}

}  // namespace brelin
