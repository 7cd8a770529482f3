/*
 * Runs an exam or a quiz from setup to summary as one blocking sequence of modal pages. The state
 * is borrowed only to check the cards, to start the session and to end it; between these steps the
 * flow works on its own copies of the run, the language and the audio settings. Answers are
 * gathered in a local list and reach the state when the run ends. An exam has its answers graded
 * before that, while a quiz shows them for review. Both then share finish_run, which reads the end
 * time, ends the session, refreshes the screen and shows the summary.
 */
#include "commands/exam_commands.h"
#include "commands/ready_screen_flows.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "app/exam_sessions.h"
#include "app/ready_list_order.h"
#include "app/review_audio.h"
#include "app/session_items.h"
#include "audio/exam_page_audio.h"
#include "exams/report_files.h"
#include "platform/clock.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Steps shared by both flows: the language and the active cards, checked before the setup opens. None
// after the error or "No Cards Studied" box.
std::optional<StudySetupInput> study_setup_input(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  StudySetupInput input;
  Result<std::uint64_t, std::string> active = std::uint64_t{0};
  // Starts as a successful false, so a deck without active cards passes the error check below and
  // reaches its own box.
  Result<bool, std::string> has_reverse = false;
  {
    auto state = cell->borrow_mut();
    input.language = state->language;
    active = list_active_study_items(*state);
    // Reverse items are looked up only when there is an active card; after an error or a count of
    // zero the lookup is skipped.
    if (active && *active > 0) has_reverse = deck_has_reverse_study_items(*state);
  }
  const Language language = input.language;
  if (!active || !has_reverse) {
    // The box shows the error of the card count if that failed, otherwise that of the reverse
    // lookup.
    show_error_message(ui, translated_text(language, "Could not record answer"),
                       !active ? active.error() : has_reverse.error());
    refresh_ready_screen(cell, screen);
    return std::nullopt;
  }
  if (*active == 0) {
    refresh_ready_screen(cell, screen);
    show_info_message(ui, translated_text(language, "No Cards Studied"),
                      translated_text(language, "No cards are available to start a study session."));
    return std::nullopt;
  }
  input.active_count = *active;
  input.has_reverse_items = *has_reverse;
  return input;
}

// The wall clock's seconds at the end, or the start when the clock cannot be read.
std::int64_t finished_at(const AppState& state, std::int64_t started_at) {
  const auto reading = read_clock_unix_seconds(*state.services.clock);
  return reading ? reading->unix_seconds : started_at;
}

using BuildReport = ReportFile (*)(Language, const std::filesystem::path&, const std::filesystem::path&,
                                   std::int64_t, std::int64_t, std::string_view, const ProgramLocation&);

// The summary's Save Report: a new report file per press, through the exclusive-create helper.
SaveSummaryReport summary_report_saver(const AppState& state, ReportKind kind, BuildReport build,
                                       std::int64_t started_at, std::int64_t finished, std::string text) {
  // Everything is captured by copy because the button is pressed after the state's borrow has
  // ended. The copied services still hold pointers, so the file system and the program location
  // must outlive the dialog.
  return [=, language = state.language, deck_path = state.deck_path, review_db_path = state.review_db_path,
          services = state.services] {
    // The end time was fixed when the run ended, so a report saved later, or saved twice, carries
    // the same times and text.
    const ReportFile report =
        build(language, deck_path, review_db_path, started_at, finished, text, *services.program);
    auto saved = save_new_report_file(report, *services.fs);
    if (!saved) return report_not_saved_text(language, kind, saved.error());
    return report_saved_text(language, kind, *saved);
  };
}

// The "No Cards Studied" box after a run without answers, or the summary dialog; then the focus goes back
// to the ready screen.
void show_run_end(UiPort& ui, ScreenPort& screen, Language language,
                  std::optional<ExamSummaryDialogInput> summary) {
  if (summary) {
    ui.show_exam_summary(*summary);
  } else {
    show_info_message(ui, translated_text(language, "No Cards Studied"),
                      translated_text(language, "No cards were studied in this session."));
  }
  screen.focus_ready_control(ReadyFocus::Summary);
}

// How a run's summary is told: its text, its report and its dialog, for exams or for quizzes.
template <class Summary>
struct RunEnd {
  ReportKind report;
  std::string (*text)(Language, const Summary&);
  BuildReport build_report;
  ExamSummaryDialogInput (*dialog)(Language, std::string, SaveSummaryReport);
};

// The entries follow the order of RunEnd's fields. The Summary type ties the text function to its
// kind, so an exam's text cannot be paired with a quiz's summary.
const RunEnd<ExamSummary> kExamEnd{ReportKind::Exam, message_exam_summary, build_exam_report,
                                   exam_summary_dialog};
const RunEnd<QuizSummary> kQuizEnd{ReportKind::Quiz, message_quiz_summary, build_quiz_report,
                                   quiz_summary_dialog};

// Ends a run: `end_session(state, finished)` ends the session in the state and returns its summary. The
// ready screen is drawn again, then the summary dialog follows when an answer was submitted.
template <class Summary, class EndSession>
void finish_run(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, std::int64_t started_at,
                const RunEnd<Summary>& run_end, EndSession end_session) {
  Language language = Language::English;
  std::optional<ExamSummaryDialogInput> dialog;
  {
    auto state = cell->borrow_mut();
    language = state->language;
    const std::int64_t finished = finished_at(*state, started_at);
    const Summary summary = end_session(*state, finished);
    // With no submitted answers the dialog stays empty, which makes show_run_end choose the "No
    // Cards Studied" box. The session has been ended either way.
    if (summary.submitted_answers > 0) {
      std::string text = run_end.text(language, summary);
      SaveSummaryReport save =
          summary_report_saver(*state, run_end.report, run_end.build_report, started_at, finished, text);
      // The saver took its own copy of the text in the statement before, so the text can be moved
      // into the dialog here. Swapping the two would give the report an emptied text.
      dialog = run_end.dialog(language, std::move(text), std::move(save));
    }
  }
  refresh_ready_screen(cell, screen);
  show_run_end(ui, screen, language, std::move(dialog));
}

// What the exam and quiz windows need to find and play card audio, read from the state once the run has
// started.
struct RunAudio {
  std::filesystem::path deck_path;
  ReviewAudioPolicy question_policy = ReviewAudioPolicy::Off;
  ExamPostAnswerAudioPolicy answer_policy = ExamPostAnswerAudioPolicy::Off;
  QuizAudioPolicy quiz_policy = QuizAudioPolicy::Off;
  bool cues = false;
  AudioServices services{};
  FileSystem* fs = nullptr;

  std::optional<AudioRequest> find(std::string_view item_key, CardSide side) const {
    return find_card_side_audio_file(deck_path, item_key, side, *fs);
  }
};

RunAudio run_audio(const AppState& state) {
  const SettingsSection& options = state.options;
  // The values are matched to the fields by position, so a field added or moved in RunAudio needs
  // the same change here.
  return {state.deck_path,           options.review_audio_policy, options.exam_post_answer_audio_policy,
          options.quiz_audio_policy, options.review_audio_cues,   state.review_audio.services,
          state.services.fs};
}

// An exam answer page's audio: both sides of the answer's card.
PageAudioPlan exam_answer_audio(const RunAudio& audio, const ExamAnswer& answer) {
  return exam_answer_audio_plan(audio.answer_policy, audio.find(answer.item_key, CardSide::Prompt),
                                audio.find(answer.item_key, CardSide::Response), audio.services);
}

// ---- Exam ----

struct AskedExam {
  std::vector<ExamAnswer> answers;
  bool timed_out = false;
};

// Asks until the questions run out or a page ends with something other than an answer. The same
// timer goes to each page, so a time limit covers the whole run and not a single question.
AskedExam ask_exam_questions(const ExamRun& run, Language language, const std::shared_ptr<ExamTimer>& timer,
                             const RunAudio& audio, UiPort& ui, ScreenPort& screen) {
  AskedExam asked;
  const std::uint64_t total = run.questions.size();
  for (std::uint64_t index = 0; index < total; ++index) {
    // Shows the answers given so far, not the number of the page. On the third of 10 questions,
    // after two answers, it tells of 2 of 10, while the page itself is numbered index + 1, here 3.
    screen.set_status_bar_text(message_exam_progress(language, asked.answers.size(), total));
    ExamQuestionInput input{
        language,  run.questions[index],
        index + 1, total,
        timer,     [&screen](std::string_view text) { screen.set_status_bar_text(text); }};
    // Under Off the prompt shows no audio, so its file is not looked for.
    if (audio.question_policy != ReviewAudioPolicy::Off) {
      input.audio = exam_question_audio_plan(
          audio.question_policy, audio.find(input.question.item_key, CardSide::Prompt), audio.services);
    }
    ExamQuestionOutcome outcome = ui.run_exam_question(input);
    // An answer is kept whatever the outcome's kind, so one that arrives together with a time-out
    // or a stop still counts.
    if (outcome.answer) asked.answers.push_back(std::move(*outcome.answer));
    if (outcome.kind == ExamQuestionOutcome::Kind::Answered) continue;
    asked.timed_out = outcome.kind == ExamQuestionOutcome::Kind::TimedOut;
    break;
  }
  // The time left and the count before the last answer end with the questions.
  screen.set_status_bar_text(message_exam_progress(language, asked.answers.size(), total));
  // A time-out is told even with no answers. A run that the user left without answering gets no
  // notice here, because the end of the run has its own box for that.
  if (asked.timed_out) {
    ui.show_exam_notice(exam_time_out_notice(language, asked.answers.size()));
  } else if (!asked.answers.empty()) {
    ui.show_exam_notice(exam_finished_notice(language, asked.answers.size()));
  }
  return asked;
}

// Exact exams: inexact answers count as incorrect and are only shown, page by page, until one is left
// through Summary. Otherwise every inexact answer gets its grading page.
std::vector<GradedExamAnswer> grade_exam_answers(std::vector<ExamAnswer> answers, bool exact,
                                                 Language language, const RunAudio& audio, UiPort& ui) {
  if (exact) {
    InexactExamAnswers split = collect_inexact_exam_answers(std::move(answers));
    for (std::size_t index = 0; index < split.inexact.size(); ++index) {
      // With three inexact answers this is true for the first two pages and false for the last.
      const bool has_next = index + 1 < split.inexact.size();
      AnswerPage page = inexact_review_page(language, split.inexact[index], has_next);
      page.audio = exam_answer_audio(audio, split.inexact[index]);
      // The page's result only decides whether to show another page; in an exact exam it does not
      // change a grade.
      if (!ui.show_answer_page(page) || !has_next) break;
    }
    // The split is handed over after the pages, which still read its inexact answers.
    return take_graded_exam_answers(std::move(split));
  }
  std::vector<GradedExamAnswer> graded;
  graded.reserve(answers.size());
  for (ExamAnswer& answer : answers) {
    // An exact match is accepted without a page. For the others, what the page returns is the
    // grade.
    bool accepted = exam_answer_matches_exactly(answer);
    if (!accepted) {
      AnswerPage page = exam_grade_page(language, answer);
      page.audio = exam_answer_audio(audio, answer);
      accepted = ui.show_answer_page(page);
    }
    // The answer is moved away here, so its page and its audio must be made before this line.
    graded.push_back({std::move(answer), accepted});
  }
  return graded;
}

void finish_exam(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const ExamRun& run,
                 const ExamSetup& setup, const std::vector<GradedExamAnswer>& graded, bool timed_out) {
  // The lambda refers to the caller's run, setup and grades. That holds because finish_run calls
  // it before returning and does not keep it.
  finish_run(cell, ui, screen, run.started_at, kExamEnd, [&](AppState& state, std::int64_t finished) {
    return end_exam_session(state, run, graded, finished, setup.time_limit_minutes, timed_out);
  });
}

// ---- Quiz ----

// A quiz question's audio; files the policy never plays are not looked for.
PageAudioPlan quiz_question_audio(const RunAudio& audio, const QuizQuestion& question) {
  const QuizAudioPolicy policy = audio.quiz_policy;
  std::optional<AudioRequest> prompt;
  // Choices that are not looked up stay empty. The loop below runs over these four entries and
  // indexes the question's choices alike, so a question needs at least four of them.
  std::array<std::optional<AudioRequest>, 4> choices{};
  if (policy == QuizAudioPolicy::Prompt || policy == QuizAudioPolicy::Both) {
    prompt = audio.find(question.item_key, CardSide::Prompt);
  }
  if (policy == QuizAudioPolicy::Choices || policy == QuizAudioPolicy::Both) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      choices[i] = audio.find(question.choices[i].item_key, CardSide::Response);
    }
  }
  return quiz_question_audio_plan(policy, prompt, choices, audio.services);
}

std::vector<QuizAnswer> ask_quiz_questions(const QuizRun& run, Language language, const RunAudio& audio,
                                           UiPort& ui, ScreenPort& screen) {
  std::vector<QuizAnswer> answers;
  const std::uint64_t total = run.questions.size();
  // Like the exam's loop, this counts answers in the status bar and keeps an answer before
  // checking whether the run goes on. There is no timer and no closing notice.
  for (std::uint64_t index = 0; index < total; ++index) {
    screen.set_status_bar_text(message_quiz_progress(language, answers.size(), total));
    const QuizQuestion& question = run.questions[index];
    QuizQuestionOutcome outcome =
        ui.run_quiz_question({language, question, index + 1, total, quiz_question_audio(audio, question)});
    if (outcome.answer) answers.push_back(std::move(*outcome.answer));
    if (outcome.kind != QuizQuestionOutcome::Kind::Answered) break;
  }
  screen.set_status_bar_text(message_quiz_progress(language, answers.size(), total));
  return answers;
}

// Shows the pages in the order the questions were answered. Leaving early changes no result,
// because the pages only show the answers.
void review_quiz_answers(const std::vector<QuizAnswer>& answers, Language language, const RunAudio& audio,
                         UiPort& ui) {
  for (std::size_t index = 0; index < answers.size(); ++index) {
    const QuizAnswer& answer = answers[index];
    AnswerPage page = quiz_review_page(language, answer, index + 1, answers.size());
    const std::string& key = answer.question.item_key;
    // Both sides of the card are looked up without regard to the policy; the plan receives the
    // policy, the cue setting and whether the answer was correct.
    page.audio = quiz_review_audio_plan(audio.quiz_policy, audio.cues, is_correct_quiz_answer(answer),
                                        audio.find(key, CardSide::Prompt),
                                        audio.find(key, CardSide::Response), audio.services);
    if (!ui.show_answer_page(page)) return;
  }
}

void finish_quiz(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const QuizRun& run,
                 const std::vector<QuizAnswer>& answers) {
  finish_run(cell, ui, screen, run.started_at, kQuizEnd, [&](AppState& state, std::int64_t finished) {
    return end_quiz_session(state, run, answers, finished);
  });
}

}  // namespace

void start_exam_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                        const MonotonicClock& clock) {
  const auto input = study_setup_input(cell, ui, screen);
  if (!input) return;
  const auto setup = ui.show_exam_setup(*input);
  if (!setup) return;
  std::optional<ExamRun> run;
  std::string started;
  RunAudio audio;
  {
    auto state = cell->borrow_mut();
    // Review audio is stopped before the session starts, under the same borrow, so it does not
    // play on into the first page.
    stop_review_audio(*state);
    run = start_exam_session(*state, *setup);
    // The status text is copied after the start, because the start may have set it.
    started = state->status_text;
    audio = run_audio(*state);
  }
  // Without a run there is only the refresh, and the ready screen shows what the state holds. The
  // quiz also shows its status text in a box.
  if (!run) return refresh_ready_screen(cell, screen);
  // The screen is not drawn during the run, so its status line would still tell of the one before.
  screen.set_status_line(started);
  // The timer is started after the setup dialog has closed, so choosing the settings uses up no
  // time. No limit gives a null timer.
  const auto timer =
      setup->time_limit_minutes ? start_exam_timer(*setup->time_limit_minutes, clock) : nullptr;
  AskedExam asked = ask_exam_questions(*run, input->language, timer, audio, ui, screen);
  // Only the answers are moved out; the timed-out flag is still read below. Grading comes before
  // finish_exam, so the time spent on its pages lies before the end time read there.
  const auto graded = grade_exam_answers(std::move(asked.answers), setup->exact, input->language, audio, ui);
  finish_exam(cell, ui, screen, *run, *setup, graded, asked.timed_out);
}

void start_quiz_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  const auto input = study_setup_input(cell, ui, screen);
  if (!input) return;
  const auto setup = ui.show_quiz_setup(*input);
  if (!setup) return;
  std::optional<QuizRun> run;
  std::string status;
  RunAudio audio;
  {
    auto state = cell->borrow_mut();
    stop_review_audio(*state);
    run = start_quiz_session(*state, *setup);
    // This text also explains a failed start: when no run comes back, it becomes the body of the
    // box below.
    status = state->status_text;
    audio = run_audio(*state);
  }
  if (!run) {
    refresh_ready_screen(cell, screen);
    return show_info_message(ui, translated_text(input->language, "No Cards Studied"), status);
  }
  screen.set_status_line(status);
  const std::vector<QuizAnswer> answers = ask_quiz_questions(*run, input->language, audio, ui, screen);
  // The review comes before the session is ended, so the recorded end time includes it, and
  // closing a review page early still leads to finish_quiz.
  review_quiz_answers(answers, input->language, audio, ui);
  finish_quiz(cell, ui, screen, *run, answers);
}

}  // namespace brelin
