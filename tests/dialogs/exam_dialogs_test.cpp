// The wx-free rules of the exam and quiz dialogs: setup values, the timer's arithmetic, question outcomes,
// answer pages and their keys.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/exam_pages.h"
#include "dialogs/exam_setup.h"
#include "dialogs/exam_timer.h"

namespace brelin::test {
namespace {

using namespace std::chrono_literals;

// Spaces around the number may be Unicode ones, such as the no-break space. The largest 64-bit
// value is read, and one more gives no value instead of wrapping round to 0. Zero parses as a
// number here; refusing it is left to the setup rules.
TEST(SetupNumber, TakesWholeNumbersWithOnePlusAndSpacesOnly) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"+7", 7},
      {" 7 \t", 7},
      {"0007", 7},
      {"\u00a07\u2003", 7},
      {"0", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"-7", std::nullopt},
      {"+", std::nullopt},
      {"++7", std::nullopt},
      {"7.5", std::nullopt},
      {"7 questions", std::nullopt},
      {"", std::nullopt},
      {"\u0667", std::nullopt},  // Arabic-Indic seven is no ASCII digit
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_setup_number(text), expected) << text;
}

// A refusal names the field to correct along with its message, so the dialog can stay open and
// point to it.
TEST(ExamSetupRules, RefusesWithTheFieldToFixAndKeepsEverythingElse) {
  const StudySetupInput input{Language::English, 12, true};
  // Fills in what these cases do not vary: the first direction and the exact box ticked. Mode 0 is
  // a count and mode 1 a percentage.
  auto fields = [](std::size_t mode, std::string value, bool timed = false, std::string minutes = "") {
    return ExamSetupFields{mode, 0, std::move(value), true, timed, std::move(minutes)};
  };
  const SetupRefusal not_a_number{SetupField::SizeValue, "Enter a whole number greater than zero."};
  const SetupRefusal percentage{SetupField::SizeValue, "Enter a percentage from 1 to 100."};
  const SetupRefusal minutes{SetupField::TimeLimit, "Enter a whole number of minutes greater than zero."};
  using Read = std::variant<ExamSetup, SetupRefusal>;
  EXPECT_EQ(read_exam_setup(input, fields(0, "0")), Read(not_a_number));
  // Zero gets the message about whole numbers in percentage mode too; the one about 1 to 100 is
  // for numbers that are too large, such as 101.
  EXPECT_EQ(read_exam_setup(input, fields(1, "0")), Read(not_a_number));
  EXPECT_EQ(read_exam_setup(input, fields(1, "101")), Read(percentage));
  // With the time limit ticked, an empty minutes box is refused just like a zero.
  EXPECT_EQ(read_exam_setup(input, fields(0, "5", true, "")), Read(minutes));
  EXPECT_EQ(read_exam_setup(input, fields(0, "5", true, "0")), Read(minutes));
  // Unchecked, the minutes box is never read.
  EXPECT_EQ(read_exam_setup(input, fields(0, "5000", false, "junk")),
            Read(ExamSetup{ExamSizeMode::Count, 5000, std::nullopt, true, StudyDirection::StandardOnly}));
  EXPECT_EQ(read_exam_setup(input, fields(1, "100", true, "+3")),
            Read(ExamSetup{ExamSizeMode::Percentage, 100, 3, true, StudyDirection::StandardOnly}));
}

// The fields hold direction 1 in both calls. Without reverse items that choice is hidden, so its
// value is ignored and Both is used; with them the same fields give ReverseOnly.
TEST(ExamSetupRules, AskBothDirectionsWhenTheDeckHasNoReverseItems) {
  ExamSetupFields fields{0, 1, "3", false, false, ""};
  const auto hidden = read_exam_setup({Language::English, 3, false}, fields);
  EXPECT_EQ(std::get<ExamSetup>(hidden).study_direction, StudyDirection::Both);
  const auto shown = read_exam_setup({Language::English, 3, true}, fields);
  EXPECT_EQ(std::get<ExamSetup>(shown).study_direction, StudyDirection::ReverseOnly);
  EXPECT_FALSE(exam_setup_texts({Language::English, 3, false}).show_direction);
}

// The preset is the smaller of 20 and the number of cards: 57 gives 20, and 3 gives 3. A single
// card also changes the wording to "1 card is".
TEST(SetupTexts, PresetTheValueToTheActiveCountUpToTwenty) {
  EXPECT_EQ(exam_setup_texts({Language::English, 57, true}).initial_size_value, "20");
  EXPECT_EQ(exam_setup_texts({Language::English, 3, true}).initial_size_value, "3");
  const StudySetupTexts exam = exam_setup_texts({Language::English, 1, false});
  EXPECT_EQ(
      exam.status,
      "Choose how much of the active deck to examine. 1 card is available. Suspended and deferred cards "
      "are excluded.");
  EXPECT_EQ(exam.start, "Start Exam");
  const StudySetupTexts quiz = quiz_setup_texts({Language::Spanish, 9, true});
  EXPECT_EQ(quiz.title, "Iniciar cuestionario");
  // The names of the size modes do not depend on the number of cards.
  EXPECT_EQ(quiz.size_modes[0], quiz_setup_texts({Language::Spanish, 1, true}).size_modes[0]);
}

// The quiz has its own message for zero and for text that is no number, and gives it in percentage
// mode as well, as "1a" shows.
TEST(QuizSetupRules, RefusesZeroAndPercentagesAboveAHundred) {
  const StudySetupInput input{Language::English, 4, false};
  using Read = std::variant<QuizSetup, SetupRefusal>;
  EXPECT_EQ(read_quiz_setup(input, {0, 2, "0"}),
            Read(SetupRefusal{SetupField::SizeValue, "Enter a positive number of quiz questions."}));
  EXPECT_EQ(read_quiz_setup(input, {1, 2, "1a"}),
            Read(SetupRefusal{SetupField::SizeValue, "Enter a positive number of quiz questions."}));
  EXPECT_EQ(read_quiz_setup(input, {1, 2, "101"}),
            Read(SetupRefusal{SetupField::SizeValue, "Enter a percentage from 1 to 100."}));
  EXPECT_EQ(read_quiz_setup(input, {1, 0, " +100 "}),
            Read(QuizSetup{100, StudyDirection::Both, ExamSizeMode::Percentage}));
}

// ---- Timer ----

struct TimerRun {
  // Has to stay above the timer: members are initialised in the order of their declaration, and
  // the timer is started with this clock.
  ManualMonotonicClock clock;
  std::shared_ptr<ExamTimer> timer;
  // Kept for the whole run and handed to each tick, so that a time-out already reported is not
  // reported again.
  bool fired = false;
  explicit TimerRun(std::uint64_t minutes) : timer(start_exam_timer(minutes, clock)) {}
  // Takes the time since the start, not since the last tick, and moves the clock by the
  // difference: after 1 s, asking for 26.5 s advances it by 25.5 s. Calls must therefore come in
  // rising order.
  ExamTimerStep tick_at(std::chrono::milliseconds since_start) {
    clock.advance(since_start - (clock.now() - timer->started));
    return exam_timer_tick(*timer, fired);
  }
};

// A tenth of 60 s is 6 s, so the tones fall on 6 to 54. The tenth mark at 60 s is the time-out and
// sounds no progress tone, and the tick at 61 s reports neither.
TEST(ExamTimer, AOneMinuteLimitSoundsNineProgressTonesAndThenTimesOut) {
  TimerRun run(1);
  std::vector<int> tones;
  for (int second = 1; second <= 61; ++second) {
    const ExamTimerStep step = run.tick_at(std::chrono::seconds(second));
    // From the limit on the remaining time stays at 0; the unsigned subtraction must not go below
    // it.
    EXPECT_EQ(step.remaining_seconds, second >= 60 ? 0u : 60u - second);
    if (step.progress_tone) tones.push_back(second);
    EXPECT_EQ(step.time_out, second == 60) << second;
  }
  EXPECT_EQ(tones, (std::vector{6, 12, 18, 24, 30, 36, 42, 48, 54}));
}

TEST(ExamTimer, ALateTickSoundsOneToneAndMeasuresFromTheStartNotFromTheTicks) {
  TimerRun run(1);
  EXPECT_TRUE(run.tick_at(1s).remaining_seconds == 59);
  // The GUI stalled for 25 seconds: one tick, one tone, three tenths passed.
  const ExamTimerStep late = run.tick_at(26'500ms);
  EXPECT_EQ(late, (ExamTimerStep{34, true, false}));
  // 26.5 s lies between the marks at 24 s (40 percent) and 30 s (50 percent), so 50 is next.
  EXPECT_EQ(run.timer->state.next_progress_percent, 50);
  // A stall past the limit ends the question at the next tick, once.
  EXPECT_EQ(run.tick_at(200s), (ExamTimerStep{0, false, true}));
  // Time is still up, but the question has already been ended, so only the remaining 0 is
  // reported.
  EXPECT_EQ(run.tick_at(201s), (ExamTimerStep{0, false, false}));
}

TEST(ExamTimer, MarksPassedBetweenQuestionsAreSkippedSilently) {
  TimerRun run(1);
  // Moves the clock without a tick, as when no question is open while time goes on.
  run.clock.advance(20s);
  EXPECT_EQ(open_exam_question_timer(*run.timer), (ExamTimerStep{40, false, false}));
  // The marks at 6, 12 and 18 s are behind, so the next one is 24 s, or 40 percent. That is why 21
  // s stays silent and 24 s sounds.
  EXPECT_EQ(run.timer->state.next_progress_percent, 40);
  EXPECT_FALSE(run.tick_at(21s).progress_tone);
  EXPECT_TRUE(run.tick_at(24s).progress_tone);
}

// A limit of 0 minutes becomes 1 second, and one too large to be multiplied by 60 stays at the
// largest value instead of overflowing.
TEST(ExamTimer, LimitsSaturateAndNeverReachZero) {
  EXPECT_EQ(new_exam_timer_state(0).limit_seconds, 1u);
  EXPECT_EQ(new_exam_timer_state(UINT64_MAX).limit_seconds, UINT64_MAX);
  EXPECT_EQ(new_exam_timer_state(2).limit_seconds, 120u);
  // The text shows at least one second, even when none is left.
  EXPECT_EQ(exam_time_remaining_text(Language::English, 0), "Exam time remaining: 1 second");
  EXPECT_EQ(exam_time_remaining_text(Language::English, 61), "Exam time remaining: 1 minute, 1 second");
}

// ---- Questions ----

TEST(ExamQuestionOutcome, RecordsWhatWasTypedByHowTheDialogEnded) {
  const ExamQuestion question{"card:1", "Q", "A"};
  using Kind = ExamQuestionOutcome::Kind;
  // The spaces in " a " have to survive, as the outcome holds the text exactly as typed.
  const ExamAnswer typed{"card:1", "Q", "A", " a "};
  const ExamAnswer empty{"card:1", "Q", "A", ""};
  EXPECT_EQ(exam_question_outcome(question, "", QuestionEnd::Submitted),
            (ExamQuestionOutcome{Kind::Answered, empty}));
  EXPECT_EQ(exam_question_outcome(question, " a ", QuestionEnd::Ended),
            (ExamQuestionOutcome{Kind::AnsweredAndEnded, typed}));
  EXPECT_EQ(exam_question_outcome(question, "  ", QuestionEnd::Ended),
            (ExamQuestionOutcome{Kind::EndedWithoutAnswer, std::nullopt}));
  EXPECT_EQ(exam_question_outcome(question, " a ", QuestionEnd::TimedOut),
            (ExamQuestionOutcome{Kind::TimedOut, typed}));
  EXPECT_EQ(exam_question_outcome(question, "\n", QuestionEnd::TimedOut),
            (ExamQuestionOutcome{Kind::TimedOut, std::nullopt}));
}

// The right answer is at position 1, not 0, so code that just took the first choice would be
// noticed.
QuizQuestion quiz_question() {
  QuizQuestion question;
  question.item_key = "card:1";
  question.prompt = "Q1";
  question.response = "A1";
  question.choices = {QuizChoice{"card:2", "A2"}, QuizChoice{"card:1", "A1"}, QuizChoice{"card:3", "A3"},
                      QuizChoice{"card:4", "A4"}};
  question.correct_index = 1;
  return question;
}

TEST(QuizQuestionRules, SubmitNeedsAChoiceAndEndingKeepsOne) {
  const QuizQuestion question = quiz_question();
  using Kind = QuizQuestionOutcome::Kind;
  // Submitting without a choice gives no outcome at all, which tells the dialog to stay open.
  // Ending without one does give an outcome, as the next case shows.
  EXPECT_EQ(quiz_question_outcome(question, std::nullopt, true), std::nullopt);
  EXPECT_EQ(quiz_question_outcome(question, std::nullopt, false),
            (QuizQuestionOutcome{Kind::EndedWithoutAnswer, std::nullopt}));
  EXPECT_EQ(quiz_question_outcome(question, 2, true),
            (QuizQuestionOutcome{Kind::Answered, QuizAnswer{question, 2}}));
  EXPECT_EQ(quiz_question_outcome(question, 2, false),
            (QuizQuestionOutcome{Kind::AnsweredAndEnded, QuizAnswer{question, 2}}));
  const QuizQuestionTexts texts = quiz_question_texts({Language::English, question, 2, 5});
  EXPECT_EQ(texts.status, "Question 2 of 5: Q1");
  // The numbers in the labels start at 1, matching the digit keys that pick the choices.
  EXPECT_EQ(texts.choices, (std::array<std::string, 4>{"1. A2", "2. A1", "3. A3", "4. A4"}));
}

TEST(QuizQuestionRules, DigitsOneToFourPickAChoice) {
  EXPECT_EQ(quiz_choice_of_key({'3', '3', false, false}), 2u);
  // The character alone is enough: an event without a key code still picks position 0 for "1".
  EXPECT_EQ(quiz_choice_of_key({0, '1', false, false}), 0u);
  EXPECT_EQ(quiz_choice_of_key({'5', '5', false, false}), std::nullopt);
  EXPECT_EQ(quiz_choice_of_key({'0', '0', false, false}), std::nullopt);
  // The third value says that Ctrl is held; the digit then no longer picks a choice.
  EXPECT_EQ(quiz_choice_of_key({'3', '3', true, false}), std::nullopt);
}

// ---- Answer pages ----

TEST(AnswerPages, ShowTheAnswersAsTypedAndBlankOnesAsMissing) {
  const ExamAnswer blank{"card:1", "Q", "A", " \n"};
  const AnswerPage grade = exam_grade_page(Language::English, blank);
  EXPECT_EQ(grade.title, "Grade Exam Answer");
  EXPECT_EQ(grade.answer, "No answer entered");
  EXPECT_EQ(grade.no_label, "No (Ctrl+N)");
  EXPECT_EQ(grade.yes_label, "Yes (Ctrl+Y)");
  // The right button leads to the next answer, so it is shown only when there is one.
  EXPECT_FALSE(inexact_review_page(Language::English, blank, false).yes_shown);
  EXPECT_TRUE(inexact_review_page(Language::English, blank, true).yes_shown);

  const QuizQuestion question = quiz_question();
  const AnswerPage right = quiz_review_page(Language::English, {question, 1}, 1, 2);
  EXPECT_EQ(right.status, "Question 1 of 2: correct.");
  EXPECT_FALSE(right.expected_shown);
  // For a right answer the expected text is left empty as well as hidden.
  EXPECT_EQ(right.expected, "");
  const AnswerPage wrong = quiz_review_page(Language::English, {question, 3}, 2, 2);
  EXPECT_EQ(wrong.status, "Question 2 of 2: incorrect.");
  EXPECT_EQ(wrong.answer, "A4");
  EXPECT_EQ(wrong.expected, "A1");
  // Position 9 is outside the four choices. It is shown as a missing answer instead of being read
  // from the list.
  EXPECT_EQ(quiz_review_page(Language::English, {question, 9}, 1, 1).answer, "No answer entered");
}

// With Ctrl held, a key may arrive as a letter or as a control character whose number is the
// letter's place in the alphabet: 14 for N, 16 for P and 25 for Y.
TEST(AnswerPages, CtrlKeysWorkAsLettersAndAsControlCharacters) {
  const ExamAnswer answer{"card:1", "Q", "A", "a"};
  const AnswerPage grade = exam_grade_page(Language::English, answer);
  const AnswerPage last_review = inexact_review_page(Language::English, answer, false);
  const AnswerPage review = inexact_review_page(Language::English, answer, true);
  EXPECT_EQ(answer_page_key(grade, {'y', 'Y', true, false}), AnswerPageKey::EndYes);
  EXPECT_EQ(answer_page_key(grade, {0, 25, true, false}), AnswerPageKey::EndYes);
  EXPECT_EQ(answer_page_key(grade, {0, 14, true, false}), AnswerPageKey::EndNo);
  // Without Ctrl the letter is passed on, so ordinary typing does not end the page.
  EXPECT_EQ(answer_page_key(grade, {'y', 'Y', false, false}), AnswerPageKey::PassOn);
  EXPECT_EQ(answer_page_key(grade, {0, 16, true, false}), AnswerPageKey::ToggleAudio);
  // Ctrl+N means "no" when grading but presses the right button in a review with a next page. On
  // the last review that button is hidden, so the key is passed on.
  EXPECT_EQ(answer_page_key(review, {'n', 'N', true, false}), AnswerPageKey::EndYes);
  EXPECT_EQ(answer_page_key(last_review, {'n', 'N', true, false}), AnswerPageKey::PassOn);
  EXPECT_EQ(answer_page_key(review, {'y', 'Y', true, false}), AnswerPageKey::PassOn);
}

// Only a count of 1 takes the singular; 0 is worded like 2. The time-out notice carries no tone of
// its own.
TEST(ExamNotices, CountTheAnswersAndOnlyTheFinishedOneSounds) {
  EXPECT_EQ(exam_time_out_notice(Language::English, 0).message,
            "Time is out.\n\n0 answers have been submitted.");
  EXPECT_EQ(exam_time_out_notice(Language::English, 1).message,
            "Time is out.\n\n1 answer has been submitted.");
  EXPECT_EQ(exam_time_out_notice(Language::English, 1).tone, std::nullopt);
  const ExamNotice finished = exam_finished_notice(Language::English, 2);
  EXPECT_EQ(finished.title, "Exam Finished");
  EXPECT_EQ(finished.message, "Exam is finished.\n\n2 answers have been submitted.");
  EXPECT_EQ(finished.tone, NotificationTone::ExamFinished);
}

}  // namespace
}  // namespace brelin::test
