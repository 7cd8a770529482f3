// Summaries of study passes, exams and quizzes, and the headers of the report files.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/numbers.h"
#include "settings/message_arguments.h"
#include "settings/messages.h"
#include "settings/number_format.h"
#include "settings/study_summaries.h"
#include "settings/time_format.h"

namespace brelin {

using namespace message_detail;

namespace {

// Two flags select one of four whole sentences, so a translation is never pieced together from
// fragments. The result is a view and does not own its text.
std::string_view opening_line(Language language, const SessionSummary& summary) {
  if (summary.ended_early) {
    return translated(language, summary.was_scheduled ? "Ended a partial scheduled study session."
                                                      : "Ended a partial unscheduled study session.");
  }
  return translated(language, summary.was_scheduled ? "Completed one scheduled study session."
                                                    : "Completed one unscheduled study session.");
}

// `duration` divided by `divisor`, rounded up; 0 when the divisor is 0.
std::uint64_t seconds_per(std::uint64_t duration, std::uint64_t divisor) {
  // Keeps a zero divisor away from the / and % below, where it would be undefined behaviour.
  // count_lines gets here with a pass that has no answers.
  if (divisor == 0) return 0;
  // The remainder test adds the rounding second: 125 seconds over 10 answers is 12 with 5 left
  // over, so 13, while 120 over 10 stays 12. Adding divisor - 1 before dividing would round up
  // too, but that sum could wrap near the top of the 64-bit range.
  return duration / divisor + (duration % divisor != 0 ? 1 : 0);
}

// "<count> (<share of answers>%)" with one decimal, e.g. "3 (37.5%)" ("3 (37,5 %)").
std::string count_with_share(Language language, std::uint64_t count, std::uint64_t answers) {
  // Both numbers become double before the division, as an integer 3 / 8 would be 0. Without
  // answers the share is set to 0.0, because 0.0 / 0.0 would give NaN.
  const double share = answers == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(answers) * 100.0;
  // format_percent supplies the percent sign along with the digits, as its spacing depends on the
  // language, so none is added here.
  return std::to_string(count) + " (" + format_percent(language, share) + ")";
}

// Uses a short form when answers and unique cards agree and a long one when they differ. Thus 20
// answers on 20 cards in 250 seconds give one rate of 13 seconds, while 30 answers on those 20
// cards give 9 seconds per question and 13 per unique card.
std::string count_lines(Language language, const SessionSummary& summary) {
  const std::string total_time = format_duration_exact_or_zero(language, summary.duration_seconds);
  const std::string per_answer =
      format_duration_exact_or_zero(language, seconds_per(summary.duration_seconds, summary.answers));
  // An empty pass, with 0 answers and 0 unique cards, also takes this branch and shows a zero time
  // per card.
  if (summary.answers == summary.unique_items) {
    return translate_message(
        language,
        "Cards studied: {reviewed_cards} of {total_cards}\nTotal time: {total_time}\nTime per card: "
        "{time_per_card}",
        {count_arg("reviewed_cards", summary.answers), count_arg("total_cards", summary.total_cards),
         text_arg("total_time", total_time), text_arg("time_per_card", per_answer)});
  }
  const std::string per_unique =
      format_duration_exact_or_zero(language, seconds_per(summary.duration_seconds, summary.unique_items));
  // {reviewed_cards} is filled with the number of answers in both forms, so here it includes
  // repeated answers to the same card.
  return translate_message(
      language,
      "Unique cards studied: {unique_reviewed_cards}\nQuestions answered: {reviewed_cards} of "
      "{total_cards}\nTotal time: {total_time}\nTime per question: {time_per_question}\nTime per "
      "unique card: {time_per_unique_card}",
      {count_arg("unique_reviewed_cards", summary.unique_items), count_arg("reviewed_cards", summary.answers),
       count_arg("total_cards", summary.total_cards), text_arg("total_time", total_time),
       text_arg("time_per_question", per_answer), text_arg("time_per_unique_card", per_unique)});
}

// An exact duration of at least one second, as the exam and quiz summaries show their times.
std::string at_least_a_second(Language language, std::uint64_t seconds) {
  // The template argument is spelled out because the literal 1 is an int, and std::max cannot
  // deduce one type from two different ones.
  return format_duration_exact(language, std::max<std::uint64_t>(seconds, 1));
}

// The time per question: `elapsed` / `answers` (truncated) but at least one second, and "0 seconds"
// without answers.
std::string time_per_answer(Language language, std::uint64_t elapsed, std::uint64_t answers) {
  // Returns before the division, and asks for the zero wording instead of letting
  // at_least_a_second raise it to one second.
  if (answers == 0) return format_duration_exact_or_zero(language, 0);
  // 100 seconds over 30 answers is 3 here, where seconds_per would give 4; 20 seconds over 30
  // answers truncates to 0 and is raised to 1.
  return at_least_a_second(language, elapsed / answers);
}

std::string yes_no(Language language, bool value) {
  return std::string(translated(language, value ? "Yes" : "No"));
}

// Fills the five fields that the exam, quiz and study session reports share. The caller's template
// supplies title and layout and must use exactly these placeholder names; the times and the
// summary have to arrive as finished text.
std::string report_header(Language language, std::string_view message_template, std::string_view deck_path,
                          std::string_view review_db_path, std::string_view started_at,
                          std::string_view finished_at, std::string_view summary) {
  return translate_message(language, message_template,
                           {text_arg("deck_path", deck_path), text_arg("review_db_path", review_db_path),
                            text_arg("started_at", started_at), text_arg("finished_at", finished_at),
                            text_arg("summary", summary)});
}

}  // namespace

// Every percentage is taken of summary.answers, so with 40 answers a count of 10 is a quarter in
// either list. The counts are indexed without a check: guess_counts needs at least five entries
// and grade_counts at least four.
std::string study_session_summary_text(Language language, const SessionSummary& summary) {
  const auto share = [&](std::uint64_t count) { return count_with_share(language, count, summary.answers); };
  const auto& guesses = summary.guess_counts;
  const auto& grades = summary.grade_counts;
  // The offsets differ between the lists: guesses[0] is the unanswered count, so guesses[n]
  // belongs to the line numbered n, whereas grades[n] belongs to line n + 1. The strings made in
  // the argument list are temporaries that live until the whole call has finished.
  return translate_message(
      language,
      "{opening}\n\n{count_lines}\n\nBefore response:\nNot answered: {not_answered_count}\n1. Don't know: "
      "{dont_know_count}\n2. Probably don't know: {probably_dont_know_count}\n3. Probably know: "
      "{probably_know_count}\n4. Certainly know: {certainly_know_count}\n\nRecall feedback:\n1. Again: "
      "{again_count}\n2. Hard: {hard_count}\n3. Good: {good_count}\n4. Easy: {easy_count}",
      {text_arg("opening", opening_line(language, summary)),
       text_arg("count_lines", count_lines(language, summary)),
       text_arg("not_answered_count", share(guesses[0])), text_arg("dont_know_count", share(guesses[1])),
       text_arg("probably_dont_know_count", share(guesses[2])),
       text_arg("probably_know_count", share(guesses[3])),
       text_arg("certainly_know_count", share(guesses[4])), text_arg("again_count", share(grades[0])),
       text_arg("hard_count", share(grades[1])), text_arg("good_count", share(grades[2])),
       text_arg("easy_count", share(grades[3]))});
}

// Words the time limit as a separate piece, then fits it into the main text. The counts and the
// percentage are shown as given, so whoever fills ExamSummary must see that they agree with each
// other.
std::string message_exam_summary(Language language, const ExamSummary& summary) {
  const std::string timed_out = yes_no(language, summary.timed_out);
  // The piece begins with its own line break and its placeholder directly follows {ended_early},
  // so an exam without a limit leaves no blank line. A limit of 45 minutes becomes 2700 seconds
  // before formatting; saturating_mul_u64 is used because a plain 64-bit product wraps round for
  // huge values.
  const std::string time_limit_line =
      summary.time_limit_minutes
          ? translate_message(
                language, "\nTime limit: {time_limit}\nTime expired: {timed_out}",
                {text_arg("time_limit",
                          at_least_a_second(language, saturating_mul_u64(*summary.time_limit_minutes, 60))),
                 text_arg("timed_out", timed_out)})
          : std::string();
  // The time per question divides by the answers submitted, not the questions selected: 100
  // seconds with 4 of 10 submitted shows 25 seconds.
  return translate_message(
      language,
      "Exam summary\n\nQuestions selected: {total_questions}\nAnswers submitted: "
      "{submitted_answers}\nCorrect answers: "
      "{correct_answers} ({correct_percentage}%)\nExact matches: {exact_matches}\nAccepted non-exact "
      "answers: "
      "{accepted_non_exact}\nIncorrect answers: {incorrect_answers}\nTotal time: {elapsed}\nTime per "
      "question: "
      "{time_per_question}\nEnded early: {ended_early}{time_limit_line}\n\nThis exam did not change review "
      "history or "
      "scheduling.",
      {count_arg("total_questions", summary.total_questions),
       count_arg("submitted_answers", summary.submitted_answers),
       count_arg("correct_answers", summary.correct_answers),
       count_arg("correct_percentage", summary.correct_percentage),
       count_arg("exact_matches", summary.exact_matches),
       count_arg("accepted_non_exact", summary.accepted_non_exact),
       count_arg("incorrect_answers", summary.incorrect_answers),
       text_arg("elapsed", at_least_a_second(language, summary.elapsed_seconds)),
       text_arg("time_per_question",
                time_per_answer(language, summary.elapsed_seconds, summary.submitted_answers)),
       text_arg("ended_early", yes_no(language, summary.ended_early)),
       text_arg("time_limit_line", time_limit_line)});
}

// Unlike the exam summary, this has no exact or accepted matches and no time limit. An elapsed
// time of 0 still reads as one second, but without submitted answers the time per question reads
// as zero.
std::string message_quiz_summary(Language language, const QuizSummary& summary) {
  return translate_message(
      language,
      "Quiz summary\n\nQuestions selected: {total_questions}\nAnswers submitted: "
      "{submitted_answers}\nCorrect answers: "
      "{correct_answers} ({correct_percentage}%)\nIncorrect answers: {incorrect_answers}\nTotal time: "
      "{elapsed}\nTime "
      "per question: {time_per_question}\nEnded early: {ended_early}\n\nThis quiz did not change review "
      "history or "
      "scheduling.",
      {count_arg("total_questions", summary.total_questions),
       count_arg("submitted_answers", summary.submitted_answers),
       count_arg("correct_answers", summary.correct_answers),
       count_arg("correct_percentage", summary.correct_percentage),
       count_arg("incorrect_answers", summary.incorrect_answers),
       text_arg("elapsed", at_least_a_second(language, summary.elapsed_seconds)),
       text_arg("time_per_question",
                time_per_answer(language, summary.elapsed_seconds, summary.submitted_answers)),
       text_arg("ended_early", yes_no(language, summary.ended_early))});
}

std::string message_exam_report(Language language, std::string_view deck_path,
                                std::string_view review_db_path, std::string_view started_at,
                                std::string_view finished_at, std::string_view summary) {
  return report_header(
      language,
      "Exam report\n\nDeck: {deck_path}\nReview database: {review_db_path}\nStarted: {started_at}\n"
      "Finished: {finished_at}\n\n{summary}",
      deck_path, review_db_path, started_at, finished_at, summary);
}

// Differs from the exam report only in its title, which is part of the template so that the header
// is translated as a whole.
std::string message_quiz_report(Language language, std::string_view deck_path,
                                std::string_view review_db_path, std::string_view started_at,
                                std::string_view finished_at, std::string_view summary) {
  return report_header(
      language,
      "Quiz report\n\nDeck: {deck_path}\nReview database: {review_db_path}\nStarted: {started_at}\n"
      "Finished: {finished_at}\n\n{summary}",
      deck_path, review_db_path, started_at, finished_at, summary);
}

std::string message_study_session_report(Language language, std::string_view deck_path,
                                         std::string_view review_db_path, std::string_view started_at,
                                         std::string_view finished_at, std::string_view summary) {
  return report_header(
      language,
      "Study session report\n\nDeck: {deck_path}\nReview database: {review_db_path}\nStarted: "
      "{started_at}\nFinished: {finished_at}\n\n{summary}",
      deck_path, review_db_path, started_at, finished_at, summary);
}

// A dashboard has one time instead of a start and a finish, so it cannot go through report_header
// and fills its own four fields.
std::string message_learning_dashboard_report(Language language, std::string_view deck_path,
                                              std::string_view review_db_path, std::string_view generated_at,
                                              std::string_view dashboard) {
  return translate_message(
      language,
      "Learning dashboard report\n\nDeck: {deck_path}\nReview database: {review_db_path}\n"
      "Generated: {generated_at}\n\n{dashboard}",
      {text_arg("deck_path", deck_path), text_arg("review_db_path", review_db_path),
       text_arg("generated_at", generated_at), text_arg("dashboard", dashboard)});
}

}  // namespace brelin
