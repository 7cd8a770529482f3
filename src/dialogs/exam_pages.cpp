/*
 * Builds the texts and field values the exam and quiz windows show, and turns key presses and the
 * way a window ended into results. A question goes out through exam_question_texts or
 * quiz_question_texts and comes back through exam_question_outcome or quiz_question_outcome.
 * Recorded answers then become an AnswerPage for grading or review, where answer_page_key reads
 * yes_shown and kind to decide what a key does. Nothing is kept between calls: each result depends
 * on the arguments alone, with every label looked up in the given language.
 */
#include "dialogs/exam_pages.h"

#include <utility>

#include "app/review_keys.h"
#include "common/text.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Replaces a blank answer for display only; the ExamAnswer itself keeps the text as it was given.
std::string shown_answer(Language language, const std::string& given) {
  return is_blank(given) ? translated_text(language, "No answer entered") : given;
}

// The grading page's fields; the review page relabels its status and buttons.
AnswerPage exam_answer_page(Language language, const ExamAnswer& answer) {
  AnswerPage page;
  page.language = language;
  page.prompt_heading = translated_text(language, "Prompt");
  page.answer_heading = translated_text(language, "Your answer");
  page.expected_heading = translated_text(language, "Expected response");
  page.prompt = answer.prompt;
  page.answer = shown_answer(language, answer.given_answer);
  page.expected = answer.expected_response;
  return page;
}

// A code of 0 or below means the key event carried none, so it is handed on as nullopt and not as
// character 0.
bool ctrl_letter(const KeyPress& key, char letter) {
  const auto character = key.unicode > 0 ? std::optional<std::uint32_t>(key.unicode) : std::nullopt;
  const auto code = key.key_code > 0 ? std::optional<std::uint32_t>(key.key_code) : std::nullopt;
  return is_ctrl_letter(character, code, key.ctrl, letter);
}

}  // namespace

ExamQuestionTexts exam_question_texts(const ExamQuestionInput& input) {
  const Language language = input.language;
  // The same test decides in the dialog whether the audio button is shown, so the heading and the
  // button must keep agreeing.
  const bool has_audio = !input.audio.toggled.empty();
  return {translated_text(language, "Exam Mode"),
          message_question_heading(language, input.number, input.total, input.question.prompt),
          translated_text(language, has_audio ? "Prompt; has audio" : "Prompt"),
          translated_text(language, "End Exam"),
          translated_text(language, "Submit Answer"),
          translated_text(language, "Play/Stop Audio (Ctrl+P)")};
}

ExamQuestionOutcome exam_question_outcome(const ExamQuestion& question, std::string typed, QuestionEnd end) {
  using Kind = ExamQuestionOutcome::Kind;
  // Taken before the answer lambda can run, because that lambda moves `typed` away. For the same
  // reason each path below calls the lambda at most once.
  const bool blank = is_blank(typed);
  auto answer = [&] { return new_exam_answer(question, std::move(typed)); };
  switch (end) {
    case QuestionEnd::Submitted:
      // A submitted blank box still counts as an answer: "" gives Answered with an empty given
      // answer, while the other two ends drop it.
      return {Kind::Answered, answer()};
    case QuestionEnd::TimedOut:
      // The conditional builds the answer only when the box has text, so a blank box leaves the
      // outcome without one.
      return {Kind::TimedOut, blank ? std::nullopt : std::optional(answer())};
    case QuestionEnd::Ended:
      break;
  }
  if (blank) return {Kind::EndedWithoutAnswer, std::nullopt};
  return {Kind::AnsweredAndEnded, answer()};
}

QuizQuestionTexts quiz_question_texts(const QuizQuestionInput& input) {
  const Language language = input.language;
  QuizQuestionTexts texts;
  texts.title = translated_text(language, "Quiz Mode");
  texts.status = message_question_heading(language, input.number, input.total, input.question.prompt);
  texts.prompt_heading = translated_text(language, "Prompt");
  texts.choices_heading = translated_text(language, "Choices");
  texts.end = translated_text(language, "End Quiz");
  texts.submit = translated_text(language, "&Submit Answer");
  texts.choose_first = translated_text(language, "Choose an answer before submitting.");
  // Positions 0 to 3 are labelled "1." to "4.", the same digits quiz_choice_of_key accepts. The
  // question must have a choice at each of these positions, as they are read without a check.
  for (std::size_t i = 0; i < texts.choices.size(); ++i) {
    texts.choices[i] = std::to_string(i + 1) + ". " + input.question.choices[i].response;
  }
  return texts;
}

std::optional<QuizQuestionOutcome> quiz_question_outcome(const QuizQuestion& question,
                                                         std::optional<std::size_t> selected,
                                                         bool submitted) {
  using Kind = QuizQuestionOutcome::Kind;
  // A position past the last choice is treated as no selection. With four choices, selected 4 and
  // Submit give none, so the dialog stays open; selected 4 and any other end give
  // EndedWithoutAnswer.
  if (selected && *selected < question.choices.size()) {
    return QuizQuestionOutcome{submitted ? Kind::Answered : Kind::AnsweredAndEnded,
                               QuizAnswer{question, *selected}};
  }
  if (submitted) return std::nullopt;
  return QuizQuestionOutcome{Kind::EndedWithoutAnswer, std::nullopt};
}

// Prefers the character over the key code. '3' gives position 2; '0' and '5' give none, and so
// does any digit held with Ctrl, which leaves those combinations to other shortcuts.
std::optional<std::size_t> quiz_choice_of_key(const KeyPress& key) {
  if (key.ctrl) return std::nullopt;
  const int character = key.unicode > 0 ? key.unicode : key.key_code;
  if (character >= '1' && character <= '4') return static_cast<std::size_t>(character - '1');
  return std::nullopt;
}

AnswerPage exam_grade_page(Language language, const ExamAnswer& answer) {
  AnswerPage page = exam_answer_page(language, answer);
  page.kind = AnswerPage::Kind::Grade;
  page.title = translated_text(language, "Grade Exam Answer");
  page.status = translated_text(language, "Count this answer as correct?");
  page.no_label = translated_text(language, "No (Ctrl+N)");
  page.yes_label = translated_text(language, "Yes (Ctrl+Y)");
  return page;
}

// Differs from the grading page in its buttons: the left one leads to the summary and the right
// one to the next answer, so the right one can be absent.
AnswerPage inexact_review_page(Language language, const ExamAnswer& answer, bool has_next) {
  AnswerPage page = exam_answer_page(language, answer);
  page.kind = AnswerPage::Kind::InexactReview;
  page.title = translated_text(language, "Review Inexact Answer");
  page.status = translated_text(language, "This answer was not exact.");
  page.no_label = translated_text(language, "Summary");
  page.yes_label = translated_text(language, "&Next");
  // Also switches off the Ctrl+N shortcut, since answer_page_key looks at yes_shown before it ends
  // the page.
  page.yes_shown = has_next;
  return page;
}

AnswerPage quiz_review_page(Language language, const QuizAnswer& answer, std::uint64_t number,
                            std::uint64_t total) {
  // The whole question travels inside the answer, so the page needs no lookup in the quiz.
  const QuizQuestion& question = answer.question;
  const bool correct = is_correct_quiz_answer(answer);
  AnswerPage page;
  page.kind = AnswerPage::Kind::QuizReview;
  page.language = language;
  page.title = translated_text(language, "Review Quiz Answer");
  page.status = message_quiz_review_question_result(language, number, total, correct);
  page.prompt_heading = translated_text(language, "Prompt");
  page.answer_heading = translated_text(language, "Selected answer");
  page.expected_heading = translated_text(language, "Correct answer");
  page.prompt = question.prompt;
  // An index outside the choices shows the no-answer text instead of reading past the end.
  page.answer = answer.selected_index < question.choices.size()
                    ? question.choices[answer.selected_index].response
                    : translated_text(language, "No answer entered");
  // A correct answer hides the expected row and leaves its text empty, as it would only repeat the
  // selected one.
  page.expected_shown = !correct;
  if (!correct) page.expected = question.response;
  page.no_label = translated_text(language, "Summary");
  page.yes_label = translated_text(language, "&Next");
  return page;
}

// Ctrl+N depends on the kind of page: on a grading page it is No and ends through the left button,
// on a review page it is Next and ends through the right one. Ctrl+P is tested first because it
// means the same on each kind.
AnswerPageKey answer_page_key(const AnswerPage& page, const KeyPress& key) {
  if (ctrl_letter(key, 'p')) return AnswerPageKey::ToggleAudio;
  if (page.kind == AnswerPage::Kind::Grade) {
    if (ctrl_letter(key, 'y')) return AnswerPageKey::EndYes;
    if (ctrl_letter(key, 'n')) return AnswerPageKey::EndNo;
    return AnswerPageKey::PassOn;
  }
  // On the last inexact answer there is no Next button, so Ctrl+N is passed on instead of ending
  // the page as if Next had been pressed.
  if (ctrl_letter(key, 'n') && page.yes_shown) return AnswerPageKey::EndYes;
  return AnswerPageKey::PassOn;
}

// Carries no tone, because the question dialog has already sounded the time-out tone when its
// timer ended it; a tone here would sound twice.
ExamNotice exam_time_out_notice(Language language, std::uint64_t submitted_answers) {
  return {translated_text(language, "Time Is Out"), message_exam_time_is_out(language, submitted_answers),
          translated_text(language, "&Next"), std::nullopt};
}

ExamNotice exam_finished_notice(Language language, std::uint64_t submitted_answers) {
  return {translated_text(language, "Exam Finished"), message_exam_is_finished(language, submitted_answers),
          translated_text(language, "&Next"), NotificationTone::ExamFinished};
}

// Takes the text and the save callback by value and moves them in, so a caller that is done with
// them can move them too.
ExamSummaryDialogInput exam_summary_dialog(Language language, std::string text, SaveSummaryReport save) {
  return {translated_text(language, "Exam Summary"), std::move(text),
          translated_text(language, "Save &Report"), translated_text(language, "OK"), std::move(save)};
}

ExamSummaryDialogInput quiz_summary_dialog(Language language, std::string text, SaveSummaryReport save) {
  return {translated_text(language, "Quiz Summary"), std::move(text),
          translated_text(language, "Save &Report"), translated_text(language, "OK"), std::move(save)};
}

}  // namespace brelin
