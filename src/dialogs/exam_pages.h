// The exam's and the quiz's question, answer, notice and summary dialogs as plain values: what each is
// given, what it shows, and how the way it ended becomes its result.
//
// The wx dialogs (dialogs/exam_dialogs.h) and the scripted UiPort of the tests both follow these functions.
// wx-free; the functions are pure and any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/exam_page_audio.h"
#include "audio/tones.h"
#include "dialogs/dialog_input.h"
#include "dialogs/exam_timer.h"
#include "exams/exam_answers.h"
#include "exams/quiz_question.h"
#include "settings/language.h"

namespace brelin {

// Writes field 0 of the main window's status bar (the exam's time left).
using StatusBarWriter = std::function<void(std::string_view text)>;

// ---- Exam question ----

struct ExamQuestionInput {
  Language language = Language::English;
  ExamQuestion question{};
  std::uint64_t number = 1;  // 1-based
  std::uint64_t total = 1;
  // A timed exam's shared clock; none for an untimed exam.
  std::shared_ptr<ExamTimer> timer{};
  StatusBarWriter show_status{};
  // The prompt's audio (exam_question_audio_plan); none plays without one.
  PageAudioPlan audio{};
};

struct ExamQuestionTexts {
  std::string title{};           // "Exam Mode"
  std::string status{};          // "Question {current_question} of {total_questions}: {prompt}"
  std::string prompt_heading{};  // "Prompt", or "Prompt; has audio" when the play key has something to play
  std::string end{};             // "End Exam"
  std::string submit{};          // "Submit Answer"
  std::string audio{};           // "Play/Stop Audio (Ctrl+P)"
};

ExamQuestionTexts exam_question_texts(const ExamQuestionInput& input);

// How a question dialog ended: Submit (or Enter in the answer), the time-out, or anything else (End Exam,
// Escape, the close box).
enum class QuestionEnd { Submitted, TimedOut, Ended };

// The outcome of a question left with `typed` in the answer box. A recorded answer keeps the text as typed;
// a time-out or an end with a blank box records nothing.
ExamQuestionOutcome exam_question_outcome(const ExamQuestion& question, std::string typed, QuestionEnd end);

// ---- Quiz question ----

struct QuizQuestionInput {
  Language language = Language::English;
  QuizQuestion question{};
  std::uint64_t number = 1;  // 1-based
  std::uint64_t total = 1;
  // The prompt's and the choices' audio (quiz_question_audio_plan).
  PageAudioPlan audio{};
};

struct QuizQuestionTexts {
  std::string title{};                   // "Quiz Mode"
  std::string status{};                  // "Question {current_question} of {total_questions}: {prompt}"
  std::string prompt_heading{};          // "Prompt"
  std::string choices_heading{};         // "Choices", also the list's window name
  std::string end{};                     // "End Quiz"
  std::string submit{};                  // "&Submit Answer"
  std::string choose_first{};            // "Choose an answer before submitting."
  std::array<std::string, 4> choices{};  // "1. {response}" ...
};

QuizQuestionTexts quiz_question_texts(const QuizQuestionInput& input);

// The outcome of a question left with `selected` (a choice position, none without a selection) by Submit
// (`submitted`) or any other way. None when Submit was pressed without a choice: the dialog stays open.
std::optional<QuizQuestionOutcome> quiz_question_outcome(const QuizQuestion& question,
                                                         std::optional<std::size_t> selected, bool submitted);

// The choice position a digit key 1 to 4 selects; none for every other key.
std::optional<std::size_t> quiz_choice_of_key(const KeyPress& key);

// ---- Answer pages: exam grading, review of inexact answers, review of quiz answers ----

struct AnswerPage {
  enum class Kind { Grade, InexactReview, QuizReview };
  Kind kind = Kind::Grade;
  Language language = Language::English;
  std::string title{};
  std::string status{};
  std::string prompt_heading{};
  std::string answer_heading{};
  std::string expected_heading{};
  std::string prompt{};
  std::string answer{};
  std::string expected{};
  std::string no_label{};   // the left button: "No (Ctrl+N)" or "Summary"
  std::string yes_label{};  // the right button: "Yes (Ctrl+Y)" or "&Next"
  bool yes_shown = true;
  bool expected_shown = true;
  // The answer's card audio (exam_answer_audio_plan, quiz_review_audio_plan), set by the flow.
  PageAudioPlan audio{};

  friend bool operator==(const AnswerPage&, const AnswerPage&) = default;
};

// "Grade Exam Answer": Yes counts the answer as correct.
AnswerPage exam_grade_page(Language language, const ExamAnswer& answer);
// "Review Inexact Answer": "&Next" only when another page follows.
AnswerPage inexact_review_page(Language language, const ExamAnswer& answer, bool has_next);
// "Review Quiz Answer" of answer `number` of `total`; no "Correct answer" row for a correct answer.
AnswerPage quiz_review_page(Language language, const QuizAnswer& answer, std::uint64_t number,
                            std::uint64_t total);

// What a key on an answer page does: pass on, toggle the card audio (Ctrl+P, consumed also when the page
// has nothing to play), or end the page through the right button (Yes / Next) or the left one (No).
enum class AnswerPageKey { PassOn, ToggleAudio, EndYes, EndNo };
AnswerPageKey answer_page_key(const AnswerPage& page, const KeyPress& key);

// ---- Notices ----

// "Time Is Out" and "Exam Finished": a message and "&Next".
struct ExamNotice {
  std::string title{};
  std::string message{};
  std::string next_label{};
  // Sounded as the notice opens.
  std::optional<NotificationTone> tone{};

  friend bool operator==(const ExamNotice&, const ExamNotice&) = default;
};

ExamNotice exam_time_out_notice(Language language, std::uint64_t submitted_answers);
ExamNotice exam_finished_notice(Language language, std::uint64_t submitted_answers);

// ---- Summaries ----

// Writes a new report file of the summary for Save Report and gives the status line to show ("Saved exam
// report: {path}" or the failure text). Called once per press, on the GUI thread.
using SaveSummaryReport = std::function<std::string()>;

struct ExamSummaryDialogInput {
  std::string title{};        // "Exam Summary" / "Quiz Summary", also the status label
  std::string text{};         // the summary text
  std::string save_report{};  // "Save &Report"
  std::string ok{};           // "OK"
  SaveSummaryReport save{};
};

ExamSummaryDialogInput exam_summary_dialog(Language language, std::string text, SaveSummaryReport save);
ExamSummaryDialogInput quiz_summary_dialog(Language language, std::string text, SaveSummaryReport save);

}  // namespace brelin
