/*
 * Starts and ends exam and quiz runs around the one session held in the application state. Both
 * starts first take a clock reading and the list of sessionable items, then build their questions,
 * and begin the session only when there is something to ask. The state receives the queue of item
 * positions, while the questions go back to the caller in the run. The caller hands that run back
 * with the answers at the end, where the session is dropped and the summary computed from the run
 * alone.
 */
#include "app/exam_sessions.h"

#include <string>
#include <utility>

#include "app/ready_list_order.h"
#include "app/session_items.h"
#include "app/session_start_steps.h"
#include "exams/summaries.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// What an exam or a quiz draws from: the clock reading of its start, the deck's study items and the
// sessionable positions among them.
struct DrawBasis {
  ClockReading clock;
  // Borrowed from the deck in the state, so a basis must not outlive a change to the deck's items.
  std::span<const StudyItem> items;
  std::vector<std::size_t> sessionable;
};

// One clock reading serves the whole start: its seconds decide which items are sessionable and
// become the run's start time, and its nanoseconds vary the draw. On an empty result the callers
// return at once and leave the status text alone.
std::optional<DrawBasis> prepare_draw(AppState& state) {
  const auto clock =
      session_start::begin_start(state, message_could_not_build_study_queue, session_start::no_cards_text);
  if (!clock) return std::nullopt;
  const std::vector<StudyItem>& items = state.deck.items();
  auto sessionable = list_sessionable_study_items(state, items, clock->unix_seconds);
  if (!sessionable) {
    session_start::report_queue_failure(state, sessionable.error(), false);
    return std::nullopt;
  }
  return DrawBasis{*clock, items, std::move(*sessionable)};
}

// Drops the session, carries the selection over to the list and sets the completion status of `answer_count`
// answers.
template <class CompletedText>
void finish_run(AppState& state, std::uint64_t answer_count, CompletedText completed_text) {
  drop_review_session(state.session);
  // The run may have hidden the selected card; the screen is then drawn as it is.
  carry_selection_to_current_list(state);
  // `completed_text` is called only when there are answers, so a run ended before its first answer
  // gets the general message instead.
  state.status_text = answer_count > 0
                          ? completed_text(state.language, answer_count)
                          : translate_message(state.language, "No cards were studied in this session.");
}

}  // namespace

std::optional<ExamRun> start_exam_session(AppState& state, const ExamSetup& setup) {
  auto basis = prepare_draw(state);
  if (!basis) return std::nullopt;
  ExamDraw draw = draw_exam_questions(basis->items, basis->sessionable, setup, basis->clock.unix_nanoseconds);
  // Sessionable items can exist and still yield no question for this setup, so the emptiness check
  // is repeated after the draw.
  if (draw.questions.empty()) {
    drop_review_session(state.session);
    state.status_text = session_start::no_cards_text(state.language);
    return std::nullopt;
  }
  const std::int64_t now = basis->clock.unix_seconds;
  session_start::begin_session(state, draw.item_indices, SessionKind::SessionExam, now);
  // The question count is read here, before the questions are moved into the returned run.
  state.status_text = message_started_exam_session(state.language, draw.questions.size());
  return ExamRun{std::move(draw.questions), now};
}

std::optional<QuizRun> start_quiz_session(AppState& state, const QuizSetup& setup) {
  auto basis = prepare_draw(state);
  if (!basis) return std::nullopt;
  const std::int64_t now = basis->clock.unix_seconds;
  auto build = build_quiz_session(state.deck.quiz_responses(), basis->sessionable, setup,
                                  basis->clock.unix_nanoseconds, now);
  if (!build) {
    drop_review_session(state.session);
    state.status_text = quiz_build_error_text(state.language, build.error());
    return std::nullopt;
  }
  // Reached only with a built quiz: the queue goes into the state's session and the questions to
  // the caller.
  session_start::begin_session(state, build->queue, SessionKind::SessionQuiz, now);
  state.status_text = message_started_quiz_session(state.language, build->session.questions.size());
  return std::move(build->session);
}

ExamSummary end_exam_session(AppState& state, const ExamRun& run, std::span<const GradedExamAnswer> answers,
                             std::int64_t finished_at, std::optional<std::uint64_t> time_limit_minutes,
                             bool timed_out) {
  // The status counts answers, while the summary also receives the number of questions asked for.
  // A run of 20 questions stopped after 12 answers reports 12 in the status and passes 20 and
  // those 12 answers to the summary.
  finish_run(state, answers.size(), message_completed_exam_session);
  return summarize_exam(run.questions.size(), answers, run.started_at, finished_at, time_limit_minutes,
                        timed_out);
}

QuizSummary end_quiz_session(AppState& state, const QuizRun& run, std::span<const QuizAnswer> answers,
                             std::int64_t finished_at) {
  finish_run(state, answers.size(), message_completed_quiz_session);
  return summarize_quiz(run.questions.size(), answers, run.started_at, finished_at);
}

}  // namespace brelin
