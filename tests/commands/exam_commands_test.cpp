// Start Exam and Start Quiz through the scripted window port, on real decks in temporary folders.
#include "commands/exam_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/flow_fixtures.h"
#include "engine/review_store_card_states.h"
#include "platform/file_ops.h"

namespace brelin::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// An empty `minutes` means an exam without a time limit. The `timed` flag must be set before
// `minutes` is moved from on the next line. The size mode keeps its default, under which the tests
// use the size as a number of cards.
ExamSetupFields exam_fields(std::string size_value, bool exact = false, std::string minutes = "") {
  ExamSetupFields fields;
  fields.size_value = std::move(size_value);
  fields.exact = exact;
  fields.timed = !minutes.empty();
  fields.time_limit = std::move(minutes);
  return fields;
}

// Works the answer out from the question when it is asked, so a test doesn't depend on which card
// comes up first.
ExamQuestionScript typed(std::function<std::string(const ExamQuestion&)> answer,
                         QuestionEnd end = QuestionEnd::Submitted) {
  return {"", end, std::move(answer)};
}
// For replies that don't depend on the question, such as blanks or text cut off by the time limit.
ExamQuestionScript typed_text(std::string text, QuestionEnd end) { return {std::move(text), end, {}}; }

// The blanks and the line break around the response are deliberate: the exam must still count such
// an answer as an exact match.
std::string exact_answer(const ExamQuestion& q) { return "  " + q.expected_response + "\r\n"; }
// Swaps the first character for a small "a", so that "A1" would become "a1". The exam must treat a
// difference in case as inexact, which leads to a grading page.
std::string lower_case_answer(const ExamQuestion& q) { return "a" + q.expected_response.substr(1); }
std::string wrong_answer(const ExamQuestion&) { return "wrong"; }

// With `submitted` false the user ends the quiz while the right choice is selected but not yet
// submitted.
QuizQuestionScript choose_correct(bool submitted = true) {
  return {std::nullopt, submitted, [](const QuizQuestion& q) { return std::optional(q.correct_index); }};
}
// Takes the choice after the correct one. The remainder keeps the index within the four choices: a
// correct index of 3 gives 0.
QuizQuestionScript choose_wrong() {
  return {std::nullopt, true, [](const QuizQuestion& q) { return std::optional((q.correct_index + 1) % 4); }};
}

// Adds to the flow fixture what exams and quizzes need: suspended cards, the texts sent to the
// screen by kind, the dialog titles in order, and a count of review history that these modes must
// leave at zero.
class ExamCommandsTest : public FlowTest {
 protected:
  void suspend(std::string_view key) {
    // The mutable borrow is a temporary that ends with this statement, so it is gone before a
    // command opens a dialog.
    expect_ok(set_card_suspended(cell_->borrow_mut()->review_store, key, true, clock_));
  }
  std::vector<std::string> screen_texts(ScreenCallKind kind) const {
    std::vector<std::string> texts;
    for (const ScreenCall& call : screen_.calls()) {
      if (call.kind == kind) texts.push_back(call.text);
    }
    return texts;
  }
  std::vector<std::string> status_bar() const { return screen_texts(ScreenCallKind::SetStatusBarText); }
  std::vector<std::string> status_lines() const { return screen_texts(ScreenCallKind::SetStatusLine); }
  std::vector<std::string> titles() const {
    std::vector<std::string> texts;
    for (const UiCall& call : ui_.calls()) texts.push_back(call.title);
    return texts;
  }
  std::int64_t history_rows() {
    // The three counts are added up, so a total of zero proves that all three tables are empty.
    return count("SELECT COUNT(*) FROM review_events") + count("SELECT COUNT(*) FROM review_passes") +
           count("SELECT COUNT(*) FROM card_schedules");
  }
  // The clock moves on while the user types: the summary's times include the whole run.
  std::function<std::string(const ExamQuestion&)> after_seconds(std::int64_t seconds,
                                                                std::string (*answer)(const ExamQuestion&)) {
    return [this, seconds, answer](const ExamQuestion& q) {
      // Sets the time from the fixed test start instead of adding to the current time, so a later
      // call with a smaller number would turn the clock back.
      clock_.set(kTestNow + seconds);
      return answer(q);
    };
  }
  // Runs on the fixture's own port. Tests that need a fresh list of calls pass a second port to
  // the command directly.
  void start_exam() { start_exam_command(cell_, ui_, screen_, monotonic_); }

  // The tests never move this clock. A time limit therefore doesn't run out by itself, and a
  // time-out happens where a question script ends with `TimedOut`.
  ManualMonotonicClock monotonic_;
};

// One answer of each sort: exact, accepted by the user and refused by the user. Two of three
// correct gives 66%, rounded down. The 100 seconds show as 1 minute, 40 seconds, and 100 / 3 as 33
// seconds per question.
TEST_F(ExamCommandsTest, AnExamGradesExactAnswersItselfAndAsksAboutTheOthers) {
  open_cell(3);
  ui_.answer_exam_setup({exam_fields("3")});
  ui_.answer_exam_question(typed(exact_answer));
  ui_.answer_exam_question(typed(lower_case_answer));
  ui_.answer_exam_question(typed(after_seconds(100, wrong_answer)));
  // The grading pages come after all the questions, in the order of the answers. The exact answer
  // gets no page, so these two replies belong to the lower-case and the wrong answer.
  ui_.answer_answer_page(true);
  ui_.answer_answer_page(false);
  // The argument is the number of times the report is saved before the summary closes, hence the
  // single saved status checked below.
  ui_.answer_exam_summary(1);
  start_exam();

  EXPECT_THAT(titles(), ElementsAre("Start Exam", "Exam Mode", "Exam Mode", "Exam Mode", "Exam Finished",
                                    "Grade Exam Answer", "Grade Exam Answer", "Exam Summary"));
  EXPECT_EQ(ui_.calls()[0].text,
            "Choose how much of the active deck to examine. 3 cards are available. Suspended and deferred "
            "cards are excluded.");
  EXPECT_THAT(ui_.calls()[1].text, StartsWith("Question 1 of 3: Q"));
  EXPECT_EQ(ui_.calls()[4].text, "Exam is finished.\n\n3 answers have been submitted.");
  EXPECT_THAT(ui_.calls()[5].text, StartsWith("Count this answer as correct?\na"));
  EXPECT_EQ(ui_.calls()[6].text, "Count this answer as correct?\nwrong");
  EXPECT_EQ(ui_.calls()[7].text,
            "Exam summary\n\nQuestions selected: 3\nAnswers submitted: 3\nCorrect answers: 2 (66%)\nExact "
            "matches: 1\nAccepted non-exact answers: 1\nIncorrect answers: 1\nTotal time: 1 minute, 40 "
            "seconds\nTime per question: 33 seconds\nEnded early: No\n\nThis exam did not change review "
            "history or scheduling.");
  EXPECT_THAT(status_lines(), ElementsAre("Started an exam session with 3 cards."));
  EXPECT_THAT(status_bar(), ElementsAre("Exam: 0 of 3 answered.", "Exam: 1 of 3 answered.",
                                        "Exam: 2 of 3 answered.", "Exam: 3 of 3 answered."));

  const auto state = cell_->borrow();
  EXPECT_FALSE(state->session.has_value());
  EXPECT_EQ(state->status_text, "Completed exam session with 3 answers.");
  EXPECT_EQ(screen_.calls().back(), (ScreenCall{ScreenCallKind::Focus, ReadyFocus::Summary}));
  EXPECT_EQ(history_rows(), 0);
  ASSERT_EQ(ui_.shown_statuses().size(), 1u);
  const std::string saved = ui_.shown_statuses()[0];
  ASSERT_THAT(saved, StartsWith("Saved exam report: "));
  // The prefix "Saved exam report: " is 19 characters long, so the rest is the path of the report,
  // which must contain the summary exactly as shown.
  EXPECT_THAT(read_file_bytes(saved.substr(19)), HasSubstr(ui_.calls()[7].text));
}

TEST_F(ExamCommandsTest, AnExactExamOnlyShowsItsInexactAnswersUntilTheUserGoesToTheSummary) {
  open_cell(3);
  // In exact mode the user has no say in the grading: the lower-case answer counts as incorrect
  // together with the wrong one, which leaves 1 of 3, or 33%.
  ui_.answer_exam_setup({exam_fields("3", true)});
  ui_.answer_exam_question(typed(lower_case_answer));
  ui_.answer_exam_question(typed(exact_answer));
  ui_.answer_exam_question(typed(wrong_answer));
  ui_.answer_answer_page(false);  // Summary on the first page skips the second
  ui_.answer_exam_summary();
  start_exam();

  EXPECT_THAT(titles(), ElementsAre("Start Exam", "Exam Mode", "Exam Mode", "Exam Mode", "Exam Finished",
                                    "Review Inexact Answer", "Exam Summary"));
  EXPECT_THAT(ui_.calls()[5].text, StartsWith("This answer was not exact.\na"));
  EXPECT_THAT(ui_.calls()[6].text, HasSubstr("Correct answers: 1 (33%)\nExact matches: 1\nAccepted non-exact "
                                             "answers: 0\nIncorrect answers: 2\n"));
}

TEST_F(ExamCommandsTest, EndingAnExamKeepsATypedAnswerAndDropsABlankOne) {
  open_cell(3);
  ui_.answer_exam_setup({exam_fields("3", true)});
  ui_.answer_exam_question(typed(exact_answer));
  // The question is ended, not submitted, yet the typed text still counts as the second answer.
  ui_.answer_exam_question(typed(exact_answer, QuestionEnd::Ended));
  ui_.answer_exam_summary();
  start_exam();
  EXPECT_EQ(ui_.calls()[3].text, "Exam is finished.\n\n2 answers have been submitted.");
  // The percentage is taken of the answers submitted, not of the questions selected: 2 of 2 is
  // 100%, although three questions were selected.
  EXPECT_THAT(ui_.calls()[4].text,
              HasSubstr("Questions selected: 3\nAnswers submitted: 2\nCorrect answers: 2 "
                        "(100%)\n"));
  EXPECT_THAT(ui_.calls()[4].text, HasSubstr("Ended early: Yes\n\n"));

  ScriptedUiPort blank;
  // The fixture guards just its own port, so an extra port must be told about the cell to catch a
  // modal call made under a borrow.
  blank.forbid_borrows_of(cell_);
  blank.answer_exam_setup({exam_fields("3")});
  blank.answer_exam_question(typed_text(" \t ", QuestionEnd::Ended));
  start_exam_command(cell_, blank, screen_, monotonic_);
  EXPECT_EQ(blank.calls().back(),
            box(MessageStyle::Information, "No Cards Studied", "No cards were studied in this session."));
  // Setup, question and message box: with no answer recorded, neither the finish notice nor the
  // summary appears.
  EXPECT_EQ(blank.calls().size(), 3u);
  EXPECT_EQ(cell_->borrow()->status_text, "No cards were studied in this session.");
}

TEST_F(ExamCommandsTest, ATimeOutRecordsATypedAnswerAndEndsTheQuestions) {
  open_cell(3);
  ui_.answer_exam_setup({exam_fields("3", false, "1")});
  ui_.answer_exam_question(typed(exact_answer));
  // The unfinished text is recorded like a submitted answer. As it is inexact, it also gets a
  // grading page, where it is refused.
  ui_.answer_exam_question(typed_text("half typed", QuestionEnd::TimedOut));
  ui_.answer_answer_page(false);
  ui_.answer_exam_summary();
  start_exam();
  EXPECT_THAT(titles(), ElementsAre("Start Exam", "Exam Mode", "Exam Mode", "Time Is Out",
                                    "Grade Exam Answer", "Exam Summary"));
  EXPECT_EQ(ui_.calls()[3].text, "Time is out.\n\n2 answers have been submitted.");
  EXPECT_THAT(ui_.calls()[5].text,
              HasSubstr("Ended early: Yes\nTime limit: 1 minute\nTime expired: Yes\n\nThis exam"));
  // The time left gives way to the answers counted once the questions are over.
  EXPECT_THAT(status_bar(),
              ElementsAre("Exam: 0 of 3 answered.", "Exam time remaining: 1 minute", "Exam: 1 of 3 answered.",
                          "Exam time remaining: 1 minute", "Exam: 2 of 3 answered."));

  ScriptedUiPort empty;
  empty.forbid_borrows_of(cell_);
  empty.answer_exam_setup({exam_fields("3", false, "1")});
  empty.answer_exam_question(typed_text("   ", QuestionEnd::TimedOut));
  start_exam_command(cell_, empty, screen_, monotonic_);
  // Unlike an exam the user ends without an answer, a time-out still shows its notice, with a
  // count of zero, before the message that nothing was studied.
  EXPECT_EQ(empty.calls()[2], (UiCall{UiCallKind::ExamNotice, "Time Is Out",
                                      "Time is out.\n\n0 answers have been submitted."}));
  EXPECT_EQ(empty.calls()[3].title, "No Cards Studied");
}

TEST_F(ExamCommandsTest, RefusedSetupValuesKeepTheDialogOpenAndWriteNothing) {
  open_cell(12);
  ExamSetupFields percentage = exam_fields("101");
  // Mode 1 reads the size as a percentage, so 101 is out of range here although it would be a
  // valid number of cards.
  percentage.size_mode = 1;
  ExamSetupFields no_minutes = exam_fields("2", false, "0");
  ExamSetupFields all = exam_fields("+5000 ");
  // The five entries are tried in turn in one dialog. The first four are refused with a status
  // text each, and the last one closes the setup.
  ui_.answer_exam_setup({exam_fields("0"), exam_fields("-7"), percentage, no_minutes, all});
  // "+5000 " is accepted despite its sign and trailing blank, and is cut down to the twelve cards
  // of the deck, so twelve answers are needed.
  for (int i = 0; i < 12; ++i) ui_.answer_exam_question(typed(exact_answer));
  ui_.answer_exam_summary();
  start_exam();
  EXPECT_THAT(
      ui_.shown_statuses(),
      ElementsAre("Enter a whole number greater than zero.", "Enter a whole number greater than zero.",
                  "Enter a percentage from 1 to 100.", "Enter a whole number of minutes greater than zero."));
  EXPECT_THAT(ui_.calls().back().text, HasSubstr("Questions selected: 12\n"));
}

TEST_F(ExamCommandsTest, NothingToAskShowsWhyAndOpensNoSetup) {
  write_deck("deck_version=2\n:::\n");
  install(opened(quiet_options()));
  start_exam_command(cell_, ui_, screen_, monotonic_);
  start_quiz_command(cell_, ui_, screen_);
  const UiCall no_cards =
      box(MessageStyle::Information, "No Cards Studied", "No cards are available to start a study session.");
  // An empty deck gives exams and quizzes the same message, and neither of them gets as far as its
  // setup dialog.
  EXPECT_EQ(ui_.calls(), (std::vector{no_cards, no_cards}));
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::Refresh, ScreenCallKind::Refresh}));

  ScriptedUiPort suspended;
  open_cell(2);
  // Has to follow `open_cell`, which puts a new state into `cell_`; the port must watch the cell
  // that the command will run on.
  suspended.forbid_borrows_of(cell_);
  suspend("card:1");
  // With both cards suspended no card is left to ask, so the deck counts as empty although it
  // still holds two.
  suspend("card:2");
  start_exam_command(cell_, suspended, screen_, monotonic_);
  EXPECT_EQ(suspended.calls(), std::vector{no_cards});
}

TEST_F(ExamCommandsTest, ACancelledSetupChangesNothingAndAFailingCountShowsItsError) {
  open_cell(2);
  // An empty list of entries stands for a cancelled dialog. The screen isn't touched and the
  // status text stays empty.
  ui_.answer_exam_setup({});
  ui_.answer_quiz_setup({});
  start_exam();
  start_quiz_command(cell_, ui_, screen_);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
  EXPECT_EQ(cell_->borrow()->status_text, "");

  // The table is broken after the cancelled setups, which still need it to count the available
  // cards. The next exam then fails at that count, so its error box is the single call recorded.
  break_table("card_states");
  ScriptedUiPort failing;
  failing.forbid_borrows_of(cell_);
  start_exam_command(cell_, failing, screen_, monotonic_);
  ASSERT_EQ(failing.calls().size(), 1u);
  EXPECT_EQ(failing.calls()[0].title, "Could not record answer");
  EXPECT_THAT(failing.calls()[0].text, HasSubstr("card_states"));
}

TEST_F(ExamCommandsTest, AVeryLongTypedAnswerIsGradedLikeAnyOther) {
  open_cell(1);
  const std::string long_answer(100'000, 'x');
  ui_.answer_exam_setup({exam_fields("1")});
  ui_.answer_exam_question(typed_text(long_answer, QuestionEnd::Submitted));
  ui_.answer_answer_page(false);
  ui_.answer_exam_summary();
  start_exam();
  // The grading page must show all 100,000 characters, neither shortened nor refused.
  EXPECT_EQ(ui_.calls()[3].text, "Count this answer as correct?\n" + long_answer);
  EXPECT_THAT(ui_.calls()[4].text, HasSubstr("Incorrect answers: 1\n"));
}

// ---- Quiz ----

TEST_F(ExamCommandsTest, AQuizScoresTheChosenAnswersAndReviewsThem) {
  // Four cards are the fewest that can fill the four choices of a question.
  open_cell(4);
  // The first field is the size mode: 0 for a number of questions, 1 for a percentage. "0" and
  // "101" are refused in their modes, while " +4" is accepted with its blank and sign.
  ui_.answer_quiz_setup({{0, 2, "0"}, {1, 2, "101"}, {0, 2, " +4"}});
  ui_.answer_quiz_question(choose_correct());
  ui_.answer_quiz_question(choose_wrong());
  ui_.answer_quiz_question(choose_correct());
  ui_.answer_quiz_question(choose_correct());
  // A quiz reviews right answers as well as wrong ones, so there are four pages. True moves on to
  // the next page.
  for (int i = 0; i < 4; ++i) ui_.answer_answer_page(true);
  ui_.answer_exam_summary(2);
  start_quiz_command(cell_, ui_, screen_);

  EXPECT_THAT(ui_.shown_statuses()[0], "Enter a positive number of quiz questions.");
  EXPECT_THAT(ui_.shown_statuses()[1], "Enter a percentage from 1 to 100.");
  EXPECT_THAT(titles(), ElementsAre("Start Quiz", "Quiz Mode", "Quiz Mode", "Quiz Mode", "Quiz Mode",
                                    "Review Quiz Answer", "Review Quiz Answer", "Review Quiz Answer",
                                    "Review Quiz Answer", "Quiz Summary"));
  EXPECT_EQ(ui_.calls()[0].text, "Active cards available for quiz: 4.");
  EXPECT_THAT(ui_.calls()[5].text, StartsWith("Question 1 of 4: correct.\n"));
  EXPECT_THAT(ui_.calls()[6].text, StartsWith("Question 2 of 4: incorrect.\n"));
  // Three of four answers are correct, which gives 75%. There is no line for exact or accepted
  // answers, since a quiz compares choices and has no text to grade.
  EXPECT_EQ(
      ui_.calls()[9].text,
      "Quiz summary\n\nQuestions selected: 4\nAnswers submitted: 4\nCorrect answers: 3 (75%)\nIncorrect "
      "answers: 1\nTotal time: 1 second\nTime per question: 1 second\nEnded early: No\n\nThis quiz did "
      "not change review history or scheduling.");
  EXPECT_THAT(status_lines(), ElementsAre("Started a quiz session with 4 questions."));
  EXPECT_THAT(status_bar(),
              ElementsAre("Quiz: 0 of 4 answered.", "Quiz: 1 of 4 answered.", "Quiz: 2 of 4 answered.",
                          "Quiz: 3 of 4 answered.", "Quiz: 4 of 4 answered."));
  // Two presses, two files: the second of the same minute gets the suffix -2.
  ASSERT_EQ(ui_.shown_statuses().size(), 4u);
  EXPECT_THAT(ui_.shown_statuses()[2], StartsWith("Saved quiz report: "));
  EXPECT_THAT(ui_.shown_statuses()[3], HasSubstr("-2.txt"));
  EXPECT_EQ(cell_->borrow()->status_text, "Completed quiz session with 4 answers.");
  EXPECT_EQ(history_rows(), 0);
}

TEST_F(ExamCommandsTest, EndingAQuizKeepsASelectedChoiceAndClosingAReviewPageSkipsTheRest) {
  open_cell(5);
  ui_.answer_quiz_setup({{0, 2, "5"}});
  ui_.answer_quiz_question(choose_correct());
  // Ending the quiz records the selected choice, so two answers count although just one was
  // submitted.
  ui_.answer_quiz_question(choose_correct(false));
  // False on the first review page goes straight to the summary, so the second answer gets no
  // page.
  ui_.answer_answer_page(false);
  ui_.answer_exam_summary();
  start_quiz_command(cell_, ui_, screen_);
  EXPECT_THAT(titles(),
              ElementsAre("Start Quiz", "Quiz Mode", "Quiz Mode", "Review Quiz Answer", "Quiz Summary"));
  EXPECT_THAT(ui_.calls()[4].text, HasSubstr("Answers submitted: 2\nCorrect answers: 2 (100%)\n"));
  EXPECT_THAT(ui_.calls()[4].text, HasSubstr("Ended early: Yes\n"));

  ScriptedUiPort nothing;
  nothing.forbid_borrows_of(cell_);
  nothing.answer_quiz_setup({{0, 2, "5"}});
  // Neither a choice nor a submission: no answer is recorded, and the quiz closes with the message
  // instead of a review or a summary.
  nothing.answer_quiz_question({std::nullopt, false, {}});
  start_quiz_command(cell_, nothing, screen_);
  EXPECT_EQ(nothing.calls().back(),
            box(MessageStyle::Information, "No Cards Studied", "No cards were studied in this session."));
  EXPECT_EQ(nothing.calls().size(), 3u);
}

TEST_F(ExamCommandsTest, AQuizNeedsFourDistinctAnswers) {
  open_cell(3);
  ui_.answer_quiz_setup({{0, 2, "3"}});
  start_quiz_command(cell_, ui_, screen_);
  const std::string reason =
      "Quiz mode needs at least 4 distinct answer choices in one study direction; this deck has 3.";
  // The refusal comes after the setup dialog was accepted, not before it. The same text goes into
  // the box and the status, and no session is left behind.
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Information, "No Cards Studied", reason));
  EXPECT_EQ(cell_->borrow()->status_text, reason);
  EXPECT_FALSE(cell_->borrow()->session.has_value());
}

// ---- Card audio ----

class ExamAudioTest : public ExamCommandsTest {
 protected:
  // An audio file of card `id`'s side in the deck's audio folder; only its existence counts here.
  AudioRequest audio_file(std::uint64_t id, CardSide side) {
    const auto path =
        dir_ / "decks" / "deck" / (std::to_string(id) + "." + std::string(card_side_word(side)) + ".opus");
    // The tests call this before the deck is opened, so the folder may not exist yet. A second
    // call for the same folder does no harm.
    std::filesystem::create_directories(path.parent_path());
    write_file_bytes(path, "x");
    // Built by hand to equal the request the command should make for this file, so the tests can
    // compare whole audio plans.
    return AudioRequest{path, id, side, side, false};
  }
};

TEST_F(ExamAudioTest, TheExamHandsTheQuestionItsPromptAudioAndTheGradingPageBothSides) {
  const AudioRequest prompt = audio_file(1, CardSide::Prompt);
  const AudioRequest response = audio_file(1, CardSide::Response);
  SettingsSection options = quiet_options();
  options.review_audio_policy = ReviewAudioPolicy::Manual;
  options.exam_post_answer_audio_policy = ExamPostAnswerAudioPolicy::Answer;
  open_cell(1, options);
  ui_.answer_exam_setup({exam_fields("1")});
  ui_.answer_exam_question(typed(wrong_answer));
  ui_.answer_answer_page(false);
  ui_.answer_exam_summary();
  start_exam();
  // The port records one plan per page in the order shown: the question gets the prompt audio
  // alone, the grading page gets both sides.
  EXPECT_THAT(ui_.page_audio_plans(),
              ElementsAre(exam_question_audio_plan(ReviewAudioPolicy::Manual, prompt),
                          exam_answer_audio_plan(ExamPostAnswerAudioPolicy::Answer, prompt, response)));
  EXPECT_EQ(ui_.calls()[1].title, "Exam Mode");

  // Under Off the question has no audio at all; the grading page's key still plays the card.
  options.review_audio_policy = ReviewAudioPolicy::Off;
  // Opens the deck again to apply the changed policy. The audio files written above are still
  // there, so a missing file can't be the reason for the silent question.
  open_cell(1, options);
  ScriptedUiPort off;
  off.answer_exam_setup({exam_fields("1")});
  off.answer_exam_question(typed(wrong_answer));
  off.answer_answer_page(false);
  off.answer_exam_summary();
  start_exam_command(cell_, off, screen_, monotonic_);
  ASSERT_EQ(off.page_audio_plans().size(), 2u);
  EXPECT_FALSE(off.page_audio_plans()[0].has_audio());
  EXPECT_EQ(off.page_audio_plans()[1].toggled, (std::vector{prompt, response}));
}

TEST_F(ExamAudioTest, TheQuizHandsEachChoiceItsFileAndEachReviewItsCue) {
  // Card 2 is the one card with a file, so its position among the choices shows whether the audio
  // follows the right card.
  const AudioRequest second = audio_file(2, CardSide::Response);
  SettingsSection options = quiet_options();
  options.quiz_audio_policy = QuizAudioPolicy::Choices;
  options.review_audio_cues = true;
  open_cell(4, options);
  std::vector<QuizQuestion> asked;
  ui_.answer_quiz_setup({{0, 2, "4"}});
  for (int i = 0; i < 4; ++i) {
    // Keeps a copy of each question as it is asked, because the order of the questions and choices
    // isn't known beforehand and the expected plans are built from it. The list is captured by
    // reference and must outlive the command.
    ui_.answer_quiz_question({std::nullopt, true, [&asked](const QuizQuestion& q) {
                                asked.push_back(q);
                                return std::optional(q.correct_index);
                              }});
  }
  for (int i = 0; i < 4; ++i) ui_.answer_answer_page(true);
  ui_.answer_exam_summary();
  start_quiz_command(cell_, ui_, screen_);
  const auto& plans = ui_.page_audio_plans();
  // Four question pages followed by four review pages, which come in the same order: the review of
  // question `q` is at index 4 + `q`, so question 0 pairs with plan 4.
  ASSERT_EQ(plans.size(), 8u);
  for (std::size_t q = 0; q < 4; ++q) {
    std::array<std::optional<AudioRequest>, 4> choices{};
    for (std::size_t c = 0; c < 4; ++c) {
      // The other choices stay empty, which stands for a card without a file.
      if (asked[q].choices[c].item_key == "card:2") choices[c] = second;
    }
    EXPECT_EQ(plans[q], quiz_question_audio_plan(QuizAudioPolicy::Choices, std::nullopt, choices)) << q;
    // A review gets the file just when card 2 was the card asked about; appearing among the
    // choices is not enough.
    const bool asks_second = asked[q].item_key == "card:2";
    EXPECT_EQ(plans[4 + q], quiz_review_audio_plan(QuizAudioPolicy::Choices, true, true, std::nullopt,
                                                   asks_second ? std::optional(second) : std::nullopt))
        << q;
  }
}

}  // namespace
}  // namespace brelin::test
