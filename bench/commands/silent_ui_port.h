// A UiPort for benchmarks: every window closes at once as if cancelled (work beside the window runs at
// once on the calling thread), and nothing is recorded. A benchmark
// derives from it and answers only the windows its flow needs.
#pragma once

#include <string>

#include "commands/ui_port.h"

namespace brelin::bench {

// No override waits for input, so a flow timed over this port spends its time on its own work.
// Methods that return an optional give nullopt, which callers must take as no result.
class SilentUiPort : public UiPort {
 public:
  void show_message(const MessageBoxRequest&) override {}
  // Refuses the question; a flow that has to get past one needs an override that returns true, as
  // AnsweringUiPort has.
  bool ask_yes_no(const QuestionRequest&) override { return false; }
  YesNoCancel ask_yes_no_cancel(const QuestionRequest&) override { return YesNoCancel::Cancel; }
  std::optional<std::string> ask_text(const TextEntryRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> choose_file(const FileChooserRequest&) override {
    return std::nullopt;
  }
  void show_text_report(const TextReport&) override {}
  // The one yes-or-no result here that is true; the others are false.
  bool show_session_summary(const SessionSummaryInput&) override { return true; }
  std::optional<CardEditorResult> show_card_editor(const CardEditorInput&) override { return std::nullopt; }
  // Empty braces value-initialise the result: an enum gets the value zero, a class its own member
  // defaults, so changing those defaults changes what flows see here.
  CardBatchOutcome show_card_batch(const CardBatchInput&) override { return {}; }
  DuplicatePromptChoice show_duplicate_prompt(const DuplicatePromptInput&) override { return {}; }
  std::optional<OptionsDialogResult> show_options(const OptionsDialogInput&) override { return std::nullopt; }
  std::optional<DeckPropertiesDraft> show_deck_properties_editor(const DeckPropertiesInput&) override {
    return std::nullopt;
  }
  void show_learning_dashboard(const DashboardDialogInput&) override {}
  std::optional<ExamSetup> show_exam_setup(const StudySetupInput&) override { return std::nullopt; }
  std::optional<QuizSetup> show_quiz_setup(const StudySetupInput&) override { return std::nullopt; }
  ExamQuestionOutcome run_exam_question(const ExamQuestionInput&) override { return {}; }
  QuizQuestionOutcome run_quiz_question(const QuizQuestionInput&) override { return {}; }
  bool show_answer_page(const AnswerPage&) override { return false; }
  void show_exam_notice(const ExamNotice&) override {}
  void show_exam_summary(const ExamSummaryDialogInput&) override {}
  RemoteDecksChoice show_remote_decks(const RemoteDecksInput&) override { return {}; }
  bool open_url_in_browser(std::string_view) override { return false; }
  bool copy_text_to_clipboard(std::string_view) override { return false; }
  // The job has run to its end before this returns, so its whole duration falls inside the
  // caller's time. An exception from the job passes straight to the caller and Finished is not
  // returned.
  WorkEnd run_beside_window(const WorkWait&, WorkJob job) override {
    // Both callbacks do nothing but can be called, so a job may report its text and numbers as
    // usual.
    job(WorkDisplay{[](std::string) {}, [](std::uint32_t) {}});
    return WorkEnd::Finished;
  }
};

}  // namespace brelin::bench
