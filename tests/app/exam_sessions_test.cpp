// Exam and quiz sessions: the draw at the start, the session held meanwhile and the outcome at the end,
// with the review history untouched.
#include "app/exam_sessions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/session_fixtures.h"
#include "app/session_items.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "exams/exam_fixtures.h"

namespace brelin::test {
namespace {

using Positions = std::vector<std::size_t>;

constexpr std::uint32_t kNanoseconds = 987654321;
// The seed a start derives from the clock set in SetUp: whole seconds turned into nanoseconds,
// plus the nanosecond part. The cast to 64 bits comes before the multiplication so that the
// product is not cut short. With it a test can repeat the draw itself and compare.
constexpr std::uint64_t kSeed = std::uint64_t{kTestNow} * 1'000'000'000 + kNanoseconds;

ExamSetup exam_setup(ExamSizeMode mode, std::uint64_t value,
                     StudyDirection direction = StudyDirection::Both) {
  ExamSetup setup;
  setup.size_mode = mode;
  setup.size_value = value;
  setup.study_direction = direction;
  return setup;
}

// Takes the given answer first, while the record stores the expected one before it, hence the
// swapped order in the braces.
GradedExamAnswer graded(std::string given, std::string expected, bool counted_correct) {
  return {{"card:1", "Q", std::move(expected), std::move(given)}, counted_correct};
}

// Runs each session on a clock that stands still, so start times and draws can be predicted. A
// test starts a run, checks the session held in the state, then ends the run with answers and an
// end time of its own choosing; the clock is not moved for that.
class ExamSessionTest : public SessionTest {
 protected:
  void SetUp() override { clock_.set(kTestNow, kNanoseconds); }
  // Review rows that an exam or a quiz must leave alone.
  std::string history() {
    // Reads the database through a connection of its own and packs two row counts and the
    // schedules' keys with their due times into one string, so that a single comparison before and
    // after covers them. COALESCE gives an empty string where group_concat yields NULL for a table
    // without rows.
    RawDb db(db_path());
    return std::to_string(db.count("SELECT COUNT(*) FROM review_events")) + " " +
           std::to_string(db.count("SELECT COUNT(*) FROM review_passes")) + " " +
           db.column(
               "SELECT COALESCE(group_concat(datum_key || due_at_unix_seconds), '') FROM card_schedules")[0];
  }
};

TEST_F(ExamSessionTest, TheExamAsksTheDrawOfTheSessionableItemsAndHoldsItsSession) {
  AppState& deck = open_cards(8);
  expect_ok(set_card_suspended(deck.review_store, "card:8", true, clock_));
  // Puts one answer into the history, so that the later comparison is not between empty tables.
  // Card 2 can still be drawn afterwards.
  expect_ok(record_review(deck.review_store, "card:2", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1));
  const std::string before = history();

  const auto run = start_exam_session(deck, exam_setup(ExamSizeMode::Percentage, 10));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->questions.size(), 1u);  // the ceiling of 10 % of 7 active cards
  EXPECT_EQ(run->started_at, kTestNow);
  EXPECT_EQ(deck.status_text, "Started an exam session with 1 card.");

  const auto items = deck.deck.items();
  const ExamSetup all = exam_setup(ExamSizeMode::Count, 50);
  // Positions 0 to 6 are cards 1 to 7, as the suspended card 8 is left out. The count of 50 is cut
  // to these seven.
  const ExamDraw expected = draw_exam_questions(items, Positions{0, 1, 2, 3, 4, 5, 6}, all, kSeed);
  // The session of the first start is still held here; a new start replaces it without an end in
  // between.
  const auto seven = start_exam_session(deck, all);
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->questions, expected.questions);
  EXPECT_EQ(queue_positions(deck), expected.item_indices);
  EXPECT_EQ(deck.session->kind, SessionKind::SessionExam);
  EXPECT_TRUE(deck.session->seen.empty());
  EXPECT_EQ(deck.status_text, "Started an exam session with 7 cards.");

  // One answer matches exactly, one differs in case but was counted correct, and two were counted
  // wrong. The summary therefore has 1 exact, 1 accepted and 2 incorrect, and 4 answers to 7
  // questions make it ended early.
  const std::vector<GradedExamAnswer> answers{graded("A", "A", true), graded("a", "A", true),
                                              graded("B", "A", false), graded("C", "A", false)};
  const ExamSummary summary = end_exam_session(deck, *seven, answers, kTestNow + 70, 5, false);
  EXPECT_FALSE(deck.session);
  EXPECT_EQ(deck.status_text, "Completed exam session with 4 answers.");
  EXPECT_EQ(summary.total_questions, 7u);
  EXPECT_EQ(summary.submitted_answers, 4u);
  EXPECT_EQ(summary.exact_matches, 1u);
  EXPECT_EQ(summary.accepted_non_exact, 1u);
  EXPECT_EQ(summary.incorrect_answers, 2u);
  EXPECT_EQ(summary.elapsed_seconds, 70u);
  EXPECT_EQ(summary.time_limit_minutes, 5u);
  EXPECT_TRUE(summary.ended_early);
  EXPECT_EQ(history(), before);
}

TEST_F(ExamSessionTest, AnExamWithoutAnswersOrWithTheClockSetBackStillHasItsSummary) {
  AppState& deck = open_cards(2);
  // Sizes out of range: 0 % counts as 1 %, 250 % as 100 %, a count of 0 as 1.
  EXPECT_EQ(start_exam_session(deck, exam_setup(ExamSizeMode::Percentage, 0))->questions.size(), 1u);
  EXPECT_EQ(start_exam_session(deck, exam_setup(ExamSizeMode::Percentage, 250))->questions.size(), 2u);
  const auto run = start_exam_session(deck, exam_setup(ExamSizeMode::Count, 0));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->questions.size(), 1u);
  // The end lies 50 seconds before the start. The elapsed time is unsigned, so it has to stop at 0
  // and not wrap round to a huge number.
  const ExamSummary summary = end_exam_session(deck, *run, {}, kTestNow - 50, std::nullopt, true);
  EXPECT_EQ(deck.status_text, "No cards were studied in this session.");
  EXPECT_EQ(summary.elapsed_seconds, 0u);
  // The counts are unsigned, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(summary.submitted_answers + summary.exact_matches + summary.accepted_non_exact, 0u);
  EXPECT_TRUE(summary.timed_out);
  EXPECT_TRUE(summary.ended_early);
}

TEST_F(ExamSessionTest, AReverseOnlyExamWithoutReverseItemsLeavesNoSession) {
  AppState& deck = open_cards(3);
  // A session is already held, to show that a start which finds no items clears it too.
  deck.session = session_on_items(deck, {0}, SessionKind::SessionScheduled, 0);
  EXPECT_FALSE(start_exam_session(deck, exam_setup(ExamSizeMode::Count, 2, StudyDirection::ReverseOnly)));
  EXPECT_EQ(deck.status_text, "No cards are available to start a study session.");
  EXPECT_FALSE(deck.session);

  set_reversal(deck, "card:2", true);
  const auto run = start_exam_session(deck, exam_setup(ExamSizeMode::Count, 2, StudyDirection::ReverseOnly));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->questions, (std::vector<ExamQuestion>{{"card:2:reverse", "A2", "Q2"}}));
  // A reverse item follows its own card's forward item: Q1 is at 0, Q2 at 1 and the reverse of
  // card 2 at 2. Two questions were asked for, but only this one fits the direction.
  EXPECT_EQ(queue_positions(deck), (Positions{2}));
}

TEST_F(ExamSessionTest, TheQuizBuildsFromTheSessionableItemsAndEndsWithItsCounts) {
  AppState& deck = open_cards(5);
  const std::string before = history();
  const auto run = start_quiz_session(deck, QuizSetup{3, StudyDirection::Both, ExamSizeMode::Count});
  ASSERT_TRUE(run);
  const auto items = deck.deck.items();
  // The same items, setup, seed and start time must give the same quiz, so the questions and the
  // queue are compared with one built directly.
  auto expected =
      build_quiz_session(items, Positions{0, 1, 2, 3, 4},
                         QuizSetup{3, StudyDirection::Both, ExamSizeMode::Count}, kSeed, kTestNow);
  EXPECT_EQ(every_question(run->questions), every_question(expected->session.questions));
  EXPECT_EQ(run->started_at, kTestNow);
  EXPECT_EQ(queue_positions(deck), expected->queue);
  EXPECT_EQ(deck.session->kind, SessionKind::SessionQuiz);
  EXPECT_EQ(deck.status_text, "Started a quiz session with 3 questions.");

  const QuizQuestion& first = run->questions[0];
  // Answers the first question twice, once correctly and once with the next of its four choices;
  // the remainder wraps index 3 round to 0. Answers are counted one by one, giving 1 correct out
  // of 2.
  const std::vector<QuizAnswer> answers{{first, first.correct_index}, {first, (first.correct_index + 1) % 4}};
  const QuizSummary summary = end_quiz_session(deck, *run, answers, kTestNow + 9);
  EXPECT_FALSE(deck.session);
  EXPECT_EQ(deck.status_text, "Completed quiz session with 2 answers.");
  EXPECT_EQ(summary.total_questions, 3u);
  EXPECT_EQ(summary.correct_answers, 1u);
  EXPECT_EQ(summary.elapsed_seconds, 9u);
  EXPECT_TRUE(summary.ended_early);
  EXPECT_EQ(history(), before);

  // The session has already ended here; the run passed in is enough, and without answers the
  // status says that nothing was studied.
  end_quiz_session(deck, *run, {}, kTestNow);
  EXPECT_EQ(deck.status_text, "No cards were studied in this session.");
}

TEST_F(ExamSessionTest, AQuizNeedsFourDistinctResponsesAndTheSingularNamesOneQuestion) {
  // Four cards but only three different responses, as Q1 and Q4 share A, so one choice is lacking.
  write_deck(
      "deck_version=2\n:::\n\nQ1\n---\nA\n=1=\n\nQ2\n---\nB\n=2=\n\nQ3\n---\nC\n=3=\n\nQ4\n---\nA\n=4=\n");
  state_.emplace(opened(quiet_options()));
  state().session = session_on_items(state(), {0}, SessionKind::SessionScheduled, 0);
  EXPECT_FALSE(start_quiz_session(state(), QuizSetup{}));
  EXPECT_EQ(state().status_text,
            "Quiz mode needs at least 4 distinct answer choices in one study direction; this deck has 3.");
  EXPECT_FALSE(state().session);

  // The responses of these four cards all differ, which is just enough even for a quiz of one
  // question.
  AppState& deck = open_cards(4);
  ASSERT_TRUE(start_quiz_session(deck, QuizSetup{1, StudyDirection::Both, ExamSizeMode::Count}));
  EXPECT_EQ(deck.status_text, "Started a quiz session with 1 question.");
}

}  // namespace
}  // namespace brelin::test
