/*
 * Compares the texts built from study session, exam and quiz results with their exact wording in
 * the supported languages. Small helpers fill a session summary or cut out the count and time
 * lines, so a table row states only what varies. Rounding differs by kind: a study session rounds
 * time per card up, while exams and quizzes truncate it with a floor of one second. The last tests
 * cover report headers, whose values are inserted literally.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "settings/messages.h"
#include "settings/study_summaries.h"
#include "settings/time_format.h"

namespace brelin {
namespace {

SessionSummary pass(std::uint64_t answers, std::uint64_t unique_items, std::uint64_t total_cards,
                    std::uint64_t duration_seconds) {
  // Fields not set here keep the defaults of SessionSummary, so callers add the schedule flag,
  // early end and counts they need.
  SessionSummary summary;
  summary.answers = answers;
  summary.unique_items = unique_items;
  summary.total_cards = total_cards;
  summary.duration_seconds = duration_seconds;
  return summary;
}

// The lines between the opening and "Before response:".
std::string count_lines_of(const std::string& text) {
  const auto start = text.find("\n\n") + 2;
  // The second argument of substr is a length, hence the subtraction of start.
  return text.substr(start, text.find("\n\nBefore response:") - start);
}

TEST(StudySessionSummary, CompletedPassInEnglish) {
  SessionSummary summary = pass(8, 8, 12, 125);
  summary.was_scheduled = true;
  // Slot 0 is "Not answered" and slots 1 to 4 are the numbered choices, whereas grade_counts
  // starts directly at choice 1. Both sets add up to the 8 answers, so a count of 1 shows as
  // 12.5%. The time per card is 125 / 8 = 15.6, shown as 16 seconds.
  summary.guess_counts = {0, 1, 2, 3, 2};
  summary.grade_counts = {1, 1, 3, 3};
  EXPECT_EQ(study_session_summary_text(Language::English, summary),
            "Completed one scheduled study session.\n\nCards studied: 8 of 12\nTotal time: 2 minutes, 5 "
            "seconds\nTime "
            "per card: 16 seconds\n\nBefore response:\nNot answered: 0 (0.0%)\n1. Don't know: 1 (12.5%)\n2. "
            "Probably "
            "don't know: 2 (25.0%)\n3. Probably know: 3 (37.5%)\n4. Certainly know: 2 (25.0%)\n\nRecall "
            "feedback:\n1. "
            "Again: 1 (12.5%)\n2. Hard: 1 (12.5%)\n3. Good: 3 (37.5%)\n4. Easy: 3 (37.5%)");
}

TEST(StudySessionSummary, CountLinesFollowRepeatsAndRoundUp) {
  struct Case {
    const char* name;
    SessionSummary summary;
    std::string expected;
  };
  // Equal answers and unique_items give the short "Cards studied" form; when they differ, the text
  // lists both counts and both averages. 125 / 12 = 10.4 becomes 11, which shows rounding up and
  // not to the nearest second, and 125 / 10 = 12.5 becomes 13. Without answers the average is 0
  // seconds, with no division by zero.
  const Case cases[] = {
      {"ten distinct answers", pass(10, 10, 12, 125),
       "Cards studied: 10 of 12\nTotal time: 2 minutes, 5 seconds\nTime per card: 13 seconds"},
      {"repeats", pass(12, 10, 12, 125),
       "Unique cards studied: 10\nQuestions answered: 12 of 12\nTotal time: 2 minutes, 5 seconds\nTime per "
       "question: "
       "11 seconds\nTime per unique card: 13 seconds"},
      {"ended before any answer", pass(0, 0, 12, 40),
       "Cards studied: 0 of 12\nTotal time: 40 seconds\nTime per card: 0 seconds"},
      {"zero duration", pass(0, 0, 12, 0),
       "Cards studied: 0 of 12\nTotal time: 0 seconds\nTime per card: 0 seconds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count_lines_of(study_session_summary_text(Language::English, c.summary)), c.expected) << c.name;
  }
}

TEST(StudySessionSummary, SharesRoundToOneDecimalAndZeroAnswersShowZero) {
  SessionSummary seven = pass(7, 7, 7, 70);
  // One of 7 answers is 14.2857 percent, shown as 14.3%.
  seven.grade_counts = {0, 0, 1, 6};
  EXPECT_NE(study_session_summary_text(Language::English, seven).find("3. Good: 1 (14.3%)"),
            std::string::npos);

  SessionSummary empty = pass(0, 0, 5, 3);
  // was_scheduled is left at its default, which selects the "unscheduled" wording along with the
  // partial opening.
  empty.ended_early = true;
  const std::string text = study_session_summary_text(Language::English, empty);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Ended a partial unscheduled study session.");
  EXPECT_NE(text.find("Not answered: 0 (0.0%)\n"), std::string::npos);
  EXPECT_NE(text.find("4. Easy: 0 (0.0%)"), std::string::npos);
}

TEST(StudySessionSummary, TranslatesWholeTemplateBeforeFilling) {
  SessionSummary summary = pass(12, 10, 12, 0);
  summary.ended_early = true;
  summary.was_scheduled = true;
  summary.grade_counts = {12, 0, 0, 0};
  const std::string spanish = study_session_summary_text(Language::Spanish, summary);
  // The text is cut before the Spanish "Before response" heading, so this compares the opening and
  // the count lines. 12 answers on 10 cards select the repeat form in Spanish too.
  EXPECT_EQ(
      spanish.substr(0, spanish.find("\n\nAntes")),
      "Se terminó antes de tiempo una sesión de estudio programada.\n\nCartas distintas estudiadas: 10\nPreguntas "
      "respondidas: 12 de 12\nTiempo total: 0 segundos\nTiempo por pregunta: 0 segundos\nTiempo por carta "
      "distinta: 0 segundos");
  EXPECT_NE(spanish.find("1. Repetir: 12 (100,0 %)"), std::string::npos);
  const std::string galician = study_session_summary_text(Language::Galician, pass(1, 1, 1, 3600));
  EXPECT_NE(galician.find("Tempo total: 1 hora\nTempo por carta: 1 hora"), std::string::npos);
}

TEST(ExamAndQuizSummaries, TimeLimitLinesOnlyForTimedExams) {
  ExamSummary exam;
  exam.total_questions = 10;
  exam.submitted_answers = 9;
  exam.correct_answers = 7;
  exam.correct_percentage = 70;
  exam.exact_matches = 6;
  exam.accepted_non_exact = 1;
  exam.incorrect_answers = 2;
  exam.elapsed_seconds = 270;
  // The shared part stops right after "Ended early: " because the answer and the optional time
  // limit lines vary between the two checks below. Time per question divides by submitted answers,
  // not selected questions: 270 / 9 = 30 seconds.
  const std::string head =
      "Exam summary\n\nQuestions selected: 10\nAnswers submitted: 9\nCorrect answers: 7 (70%)\nExact "
      "matches: "
      "6\nAccepted non-exact answers: 1\nIncorrect answers: 2\nTotal time: 4 minutes, 30 seconds\nTime per "
      "question: 30 seconds\nEnded early: ";
  const std::string tail = "\n\nThis exam did not change review history or scheduling.";
  // With time_limit_minutes untouched, neither the limit nor the "Time expired" line appears.
  EXPECT_EQ(message_exam_summary(Language::English, exam), head + "No" + tail);

  exam.time_limit_minutes = 10;
  exam.timed_out = true;
  exam.ended_early = true;
  EXPECT_EQ(message_exam_summary(Language::English, exam),
            head + "Yes\nTime limit: 10 minutes\nTime expired: Yes" + tail);
  EXPECT_NE(message_exam_summary(Language::Galician, exam)
                .find("Rematado antes de tempo: Si\nLímite de tempo: 10 "
                      "minutos\nTempo esgotado: Si"),
            std::string::npos);

  QuizSummary quiz;
  quiz.total_questions = 4;
  quiz.submitted_answers = 4;
  quiz.correct_answers = 1;
  quiz.correct_percentage = 25;
  quiz.incorrect_answers = 3;
  quiz.elapsed_seconds = 60;
  EXPECT_EQ(
      message_quiz_summary(Language::Spanish, quiz),
      "Resumen del cuestionario\n\nPreguntas seleccionadas: 4\nRespuestas enviadas: 4\nRespuestas correctas: "
      "1 "
      "(25 %)\nRespuestas incorrectas: 3\nTiempo total: 1 minuto\nTiempo por pregunta: 15 segundos\nTerminado "
      "antes de tiempo: No\n\nEste cuestionario no ha cambiado el historial de repasos ni la programación.");
}

// The "Total time" and "Time per question" lines of a summary text.
std::string time_lines_of(const std::string& text) {
  const auto start = text.find("Total time: ");
  // The cut ends before "Ended early", which follows the time lines in both exam and quiz texts.
  return text.substr(start, text.find("\nEnded early") - start);
}

TEST(ExamAndQuizSummaries, TimesAreAtLeastOneSecondAndZeroWithoutAnswers) {
  struct Case {
    const char* name;
    std::uint64_t answers;
    std::uint64_t elapsed_seconds;
    std::string expected;
  };
  // 100 / 9 = 11.1 is truncated to 11, and 3 / 5 = 0 is raised to 1 second. Three answers in 0
  // elapsed seconds also raise the total to 1 second. With no answers the average stays 0.
  const Case cases[] = {
      {"answered within the first second", 3, 0, "Total time: 1 second\nTime per question: 1 second"},
      {"per question truncated", 9, 100, "Total time: 1 minute, 40 seconds\nTime per question: 11 seconds"},
      {"more answers than seconds", 5, 3, "Total time: 3 seconds\nTime per question: 1 second"},
      {"no answer", 0, 40, "Total time: 40 seconds\nTime per question: 0 seconds"},
  };
  for (const Case& c : cases) {
    ExamSummary exam;
    exam.submitted_answers = c.answers;
    exam.elapsed_seconds = c.elapsed_seconds;
    EXPECT_EQ(time_lines_of(message_exam_summary(Language::English, exam)), c.expected) << c.name;
    // The quiz must give the same time lines as the exam for equal input, so both share one
    // expected string.
    QuizSummary quiz;
    quiz.submitted_answers = c.answers;
    quiz.elapsed_seconds = c.elapsed_seconds;
    EXPECT_EQ(time_lines_of(message_quiz_summary(Language::English, quiz)), c.expected) << c.name;
  }
}

TEST(ExamAndQuizSummaries, HugeTimeLimitSaturatesInsteadOfWrapping) {
  ExamSummary exam;
  // This is the smallest number of minutes whose seconds do not fit in 64 bits. A plain
  // multiplication by 60 would wrap around to 44 seconds, so the limit must be held at the largest
  // value instead.
  exam.time_limit_minutes = std::numeric_limits<std::uint64_t>::max() / 60 + 1;
  const std::string text = message_exam_summary(Language::English, exam);
  const std::string longest =
      format_duration_exact(Language::English, std::numeric_limits<std::uint64_t>::max());
  // The newline on each side makes the duration match as a whole line.
  EXPECT_NE(text.find("\nTime limit: " + longest + "\n"), std::string::npos) << text;
}

// The body goes in unchanged, so its own final newline, or the lack of one, ends the report.
TEST(ReportHeaders, FramesTheBody) {
  EXPECT_EQ(
      message_study_session_report(Language::English, "/d/deck.brelin-deck", "/d/deck.reviews.sqlite3",
                                   "2023-11-14 22:13:20 UTC", "2023-11-14 22:20:00 UTC", "body\n"),
      "Study session report\n\nDeck: /d/deck.brelin-deck\nReview database: /d/deck.reviews.sqlite3\nStarted: "
      "2023-11-14 22:13:20 UTC\nFinished: 2023-11-14 22:20:00 UTC\n\nbody\n");
  EXPECT_EQ(
      message_learning_dashboard_report(Language::Galician, "a", "b", "c", "{deck_path}"),
      "Informe do panel de aprendizaxe\n\nMazo: a\nBase de datos de repasos: b\nXerado: c\n\n{deck_path}");
}

// Values that look like placeholders must survive as plain text. If placeholders were replaced one
// after another over the whole text, the start time "{finished_at}" could be filled again with the
// finish value.
TEST(ReportHeaders, ValuesThatNameOtherPlaceholdersStayAsTheyAre) {
  EXPECT_EQ(message_exam_report(Language::English, "/d/x{summary}.brelin-deck", "/d/{started_at}.sqlite3",
                                "{finished_at}", "{review_db_path}", "body {deck_path}"),
            "Exam report\n\nDeck: /d/x{summary}.brelin-deck\nReview database: /d/{started_at}.sqlite3\n"
            "Started: {finished_at}\nFinished: {review_db_path}\n\nbody {deck_path}");
  // Here the deck value is "{summary}" while the body is "S", so a second expansion would show up
  // as "Mazo: S".
  EXPECT_EQ(
      message_quiz_report(Language::Spanish, "{summary}", "b", "c", "d", "S"),
      "Informe del cuestionario\n\nMazo: {summary}\nBase de datos de repasos: b\nInicio: c\nFin: d\n\nS");
}

}  // namespace
}  // namespace brelin
