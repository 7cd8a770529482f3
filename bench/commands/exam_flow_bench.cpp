// Start Exam and Start Quiz on the large deck: 50,000 cards with 1,000,000 answers, the windows answered at
// once by a port that notes when each opens. Targets: from the setup's OK to the first exam question under
// 100 ms; from one quiz answer to the next question under 100 ms; from the last answer to the summary under
// 50 ms. The times are the flows' own work; the windows themselves are not drawn.
//
// The first quiz of a process makes what a quiz of the deck needs; BM_FirstQuizSetupToFirstQuestion times
// it, one sample per process (targets: 80 ms at 50,000 cards, 200 ms at 200,000), on the numbered deck and
// on a deck of vocabulary texts, whose responses share no beginnings. Take each sample in a process of its
// own (BRELIN_BENCH_CARDS=200000 for the larger deck):
//   for deck in numbered vocabulary; do for i in 1 2 3 4 5; do
//     build/bench/commands/exam_flow_bench --benchmark_filter=FirstQuiz.*/$deck; done; done
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "../app/large_deck_folder.h"
#include "commands/exam_commands.h"
#include "commands/ready_screen_flows.h"
#include "silent_ui_port.h"
#include "test_support/scripted_ui_port.h"

namespace brelin {
namespace {

using Clock = std::chrono::steady_clock;

// Answers every window at once: an exam or quiz of `questions`, each question answered (the exam's with
// its expected response), and notes when the setup closed, each question opened and the summary opened.
class TimingPort final : public bench::SilentUiPort {
 public:
  explicit TimingPort(std::uint64_t questions) : questions_(questions) {}

  Clock::time_point setup_closed{};
  std::vector<Clock::time_point> question_opened{};
  std::vector<Clock::time_point> question_closed{};
  Clock::time_point summary_opened{};

  std::optional<ExamSetup> show_exam_setup(const StudySetupInput&) override {
    ExamSetup setup;
    setup.size_value = questions_;
    setup.exact = true;
    setup_closed = Clock::now();
    return setup;
  }
  std::optional<QuizSetup> show_quiz_setup(const StudySetupInput&) override {
    QuizSetup setup;
    setup.size_value = questions_;
    setup_closed = Clock::now();
    return setup;
  }
  ExamQuestionOutcome run_exam_question(const ExamQuestionInput& input) override {
    question_opened.push_back(Clock::now());
    ExamQuestionOutcome outcome{ExamQuestionOutcome::Kind::Answered,
                                new_exam_answer(input.question, input.question.expected_response)};
    question_closed.push_back(Clock::now());
    return outcome;
  }
  QuizQuestionOutcome run_quiz_question(const QuizQuestionInput& input) override {
    question_opened.push_back(Clock::now());
    QuizQuestionOutcome outcome{QuizQuestionOutcome::Kind::Answered, QuizAnswer{input.question, 0}};
    question_closed.push_back(Clock::now());
    return outcome;
  }
  bool show_answer_page(const AnswerPage&) override { return true; }
  void show_exam_notice(const ExamNotice&) override {}
  void show_exam_summary(const ExamSummaryDialogInput&) override { summary_opened = Clock::now(); }

 private:
  std::uint64_t questions_;
};

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

enum class Span { SetupToFirstQuestion, NextQuestion, LastAnswerToSummary };

// One whole flow per iteration; the iteration's time is the span asked for (the next question: the slowest
// of the run). A fixed number of whole flows: the spans are far shorter than the flows around them.
template <class Flow>
void time_flow(benchmark::State& state, Flow flow, Span span) {
  const AppStateCell cell = make_app_state_cell(bench::large_deck_with_ids().open());
  test::RecordingScreenPort screen;
  for (auto _ : state) {
    TimingPort ui(20);
    flow(cell, ui, screen);
    if (ui.question_opened.size() != 20) {
      state.SkipWithError(cell->borrow()->status_text.c_str());
      return;
    }
    double seconds = 0;
    switch (span) {
      case Span::SetupToFirstQuestion:
        seconds = seconds_between(ui.setup_closed, ui.question_opened.front());
        break;
      case Span::NextQuestion:
        for (std::size_t i = 1; i < ui.question_opened.size(); ++i) {
          seconds = std::max(seconds, seconds_between(ui.question_closed[i - 1], ui.question_opened[i]));
        }
        break;
      case Span::LastAnswerToSummary:
        seconds = seconds_between(ui.question_closed.back(), ui.summary_opened);
        break;
    }
    state.SetIterationTime(seconds);
  }
}

void start_exam(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  start_exam_command(cell, ui, screen);
}
void start_quiz(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  start_quiz_command(cell, ui, screen);
}

void BM_ExamSetupToFirstQuestion(benchmark::State& state) {
  time_flow(state, start_exam, Span::SetupToFirstQuestion);
}
void BM_QuizSetupToFirstQuestion(benchmark::State& state) {
  time_flow(state, start_quiz, Span::SetupToFirstQuestion);
}
void BM_QuizNextQuestion(benchmark::State& state) { time_flow(state, start_quiz, Span::NextQuestion); }
void BM_ExamLastAnswerToSummary(benchmark::State& state) {
  time_flow(state, start_exam, Span::LastAnswerToSummary);
}
void BM_QuizLastAnswerToSummary(benchmark::State& state) {
  time_flow(state, start_quiz, Span::LastAnswerToSummary);
}
// The time a user takes from the window drawn to Return on the quiz's setup: at least the menu and the
// dialog.
constexpr auto kUserTime = std::chrono::seconds(1);

// The first quiz of a freshly opened deck, drawn first as the window draws it.
void BM_FirstQuizSetupToFirstQuestion(benchmark::State& state, const bench::LargeDeckFolder& (*deck)()) {
  const AppStateCell cell = make_app_state_cell(deck().open());
  test::RecordingScreenPort screen;
  refresh_ready_screen_keeping_selection_shown(cell, screen);
  std::this_thread::sleep_for(kUserTime);
  for (auto _ : state) {
    TimingPort ui(20);
    start_quiz(cell, ui, screen);
    if (ui.question_opened.size() != 20) {
      state.SkipWithError(cell->borrow()->status_text.c_str());
      return;
    }
    state.SetIterationTime(seconds_between(ui.setup_closed, ui.question_opened.front()));
  }
}

BENCHMARK_CAPTURE(BM_FirstQuizSetupToFirstQuestion, numbered, &bench::large_deck_with_ids)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstQuizSetupToFirstQuestion, vocabulary, &bench::large_vocabulary_deck_with_ids)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamSetupToFirstQuestion)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuizSetupToFirstQuestion)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuizNextQuestion)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamLastAnswerToSummary)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuizLastAnswerToSummary)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
