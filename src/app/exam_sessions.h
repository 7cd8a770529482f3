// Exam and quiz sessions in the application state: picking the cards and building the questions at the
// start, holding an exam or quiz session while the flow asks them, and the outcome records at the end.
//
// Neither writes review history or changes a schedule; the only write is the purge of ended card states at
// the start. The session's queue lists the questions' study items in asking order; the flows never move its
// cursor. Status texts are in the state's language.
//
// Threads: the GUI thread, with the application state borrowed exclusively by the calling flow; never hold
// that borrow while the question dialogs run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/app_state.h"
#include "exams/exam_answers.h"
#include "exams/exam_questions.h"
#include "exams/quiz_question.h"
#include "exams/quiz_session.h"
#include "settings/study_summaries.h"

namespace brelin {

// A started exam: its questions in asking order and its start (Unix seconds).
struct ExamRun {
  std::vector<ExamQuestion> questions;
  std::int64_t started_at = 0;
};

// A started quiz: its questions in asking order and its start.
using QuizRun = QuizSession;

// Draws the exam's questions from the sessionable items of the setup's direction, shuffled with the clock's
// nanoseconds, and holds an exam session over them; status "Started an exam session with {total_cards}
// card(s).". None when nothing can be asked, with the status saying why:
// - clock before 1970, or a failing purge, reversed-card, suspension or deferral query: "Could not build the
//   study queue: {error}" (a failing purge also drops the running session);
// - no cards, or no active item in the direction: "No cards are available to start a study session." (the
//   second drops the running session).
std::optional<ExamRun> start_exam_session(AppState& state, const ExamSetup& setup);

// Builds the quiz (build_quiz_session) and holds a quiz session over its questions; status "Started a quiz
// session with {total_cards} question(s).". None with the exam's texts for the same failures, and, with the
// running session dropped, "Quiz mode needs at least 4 distinct answer choices in one study direction; this
// deck has {distinct_answer_choices}." or "No cards are available to start a study session." when the quiz
// cannot be built.
std::optional<QuizRun> start_quiz_session(AppState& state, const QuizSetup& setup);

// Drops the session, carries the selection over to the card list and returns the exam's outcome at
// `finished_at` (the clock's seconds, or the run's start when the clock fails); status "Completed exam
// session with {total_cards} answer(s)." or, without answers, "No cards were studied in this session.".
ExamSummary end_exam_session(AppState& state, const ExamRun& run, std::span<const GradedExamAnswer> answers,
                             std::int64_t finished_at, std::optional<std::uint64_t> time_limit_minutes,
                             bool timed_out);

// The same for a quiz: "Completed quiz session with {total_cards} answer(s).".
QuizSummary end_quiz_session(AppState& state, const QuizRun& run, std::span<const QuizAnswer> answers,
                             std::int64_t finished_at);

}  // namespace brelin
