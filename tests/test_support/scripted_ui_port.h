// ScriptedUiPort and RecordingScreenPort: the doubles of the two window interfaces, for flow tests without
// a display.
//
// ScriptedUiPort answers each modal call from a queue of answers of that call's kind, in order, and records
// every call (kind, title, text, style, chooser) in `calls()`. A call without a queued answer fails the
// running test and gets the answer of a cancelled window; answers left over when the port is destroyed fail
// it too, so a test notices a question its flow never asked. The card editor and batch follow the same
// wx-free rules as the real dialogs: a scripted editor result that the dialog could not return fails the
// test, and scripted batch entries go through CardBatch (the flow's callback adds the cards; an add that
// fails is recorded as the dialog's "Could not add card" error box). The setup dialogs take their fields
// through the dialogs' own rules, so a refused value shows its status as the real dialog would.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/voice_list.h"
#include "commands/screen_port.h"
#include "commands/ui_port.h"

namespace brelin::test {

enum class UiCallKind {
  Message,
  YesNo,
  YesNoCancel,
  TextEntry,
  FileChooser,
  TextReport,
  SessionSummary,
  CardEditor,
  CardBatch,
  DuplicatePrompt,
  Options,
  DeckPropertiesEditor,
  LearningDashboard,
  ExamSetup,
  QuizSetup,
  ExamQuestion,
  QuizQuestion,
  AnswerPage,
  ExamNotice,
  ExamSummary,
  RemoteDecks,
  Wait,
  Browser,
  Clipboard,
};

// One modal call as the user would have seen it.
struct UiCall {
  UiCallKind kind = UiCallKind::Message;
  // The window's title (caption).
  std::string title{};
  // The message, question, entry prompt, report text, summary text as shown, the edited card's prompt, or
  // the duplicate group's prompt; a setup's status line, a question's heading, an answer page's status and
  // shown answer joined by LF, a notice's message.
  std::string text{};
  // Message boxes only.
  std::optional<MessageStyle> style{};
  // File choosers only.
  std::optional<FileChooserRequest> chooser{};
  // Questions only: No is the default button.
  bool default_no = false;

  friend bool operator==(const UiCall&, const UiCall&) = default;
};

// The user's actions in the session summary dialog: Save Report presses, then how the dialog ends.
struct SessionSummaryScript {
  int save_report_presses = 0;
  bool continued = true;
};

// A button pressed in the remote decks dialog, after selecting `select` (none: the selection it opened with).
struct RemoteDecksScript {
  RemoteDecksButton button = RemoteDecksButton::Close;
  std::optional<std::size_t> select{};
};

// One card typed into the batch dialog and confirmed with Add.
struct BatchEntry {
  std::string prompt{};
  std::string response{};
};

// The user's actions in the Options dialog: "Delete Old Backups" pressed (its question answered from the
// Yes/No queue), the controls edited, then OK (true) or Cancel. An OK that the dialog refuses records the
// status line and is followed by Cancel.
struct OptionsScript {
  bool delete_old_backups = false;
  std::function<void(OptionsFields&)> edit{};
  bool ok = true;
};

// The user's actions in the deck properties editor: "Make Independent Copy" pressed (its question answered
// from the Yes/No queue; `new_uuid` is the identity it makes), the controls edited, then Save (true) or
// Cancel. A Save that the dialog refuses records the status line and is followed by Cancel; so is a No to
// the question about a voice the engine does not offer (answered from the Yes/No queue).
struct DeckPropertiesScript {
  bool make_independent_copy = false;
  std::string new_uuid{};
  std::function<void(DeckPropertiesFields&)> edit{};
  bool save = true;
};

// The user's presses in the learning dashboard, in this order, before it closes.
struct DashboardScript {
  int save_report_presses = 0;
  int copy_presses = 0;
};

// One question dialog as the user leaves it: the answer box's text (or, when set, the text `typed_for`
// gives for the question asked) and how it ended.
struct ExamQuestionScript {
  std::string typed{};
  QuestionEnd end = QuestionEnd::Submitted;
  std::function<std::string(const ExamQuestion&)> typed_for{};
};

// One quiz question as the user leaves it: the selected choice (or, when set, the one `choose` picks for
// the question asked) and whether by Submit.
struct QuizQuestionScript {
  std::optional<std::size_t> selected{};
  bool submitted = true;
  std::function<std::optional<std::size_t>(const QuizQuestion&)> choose{};
};

class ScriptedUiPort final : public UiPort {
 public:
  ScriptedUiPort() = default;
  ~ScriptedUiPort() override;
  ScriptedUiPort(const ScriptedUiPort&) = delete;
  ScriptedUiPort& operator=(const ScriptedUiPort&) = delete;

  void answer_yes_no(bool yes) { yes_no_.push_back(yes); }
  void answer_yes_no_cancel(YesNoCancel answer) { yes_no_cancel_.push_back(answer); }
  void answer_text(std::optional<std::string> text) { texts_.push_back(std::move(text)); }
  void answer_file(std::optional<std::filesystem::path> path) { files_.push_back(std::move(path)); }
  void answer_session_summary(SessionSummaryScript script = {}) { summaries_.push_back(script); }
  // One press of Save (or none for Cancel). A Save whose prompt another card has is refused inside the
  // editor (its status goes to shown_statuses()) and the next answer goes on in the same editor.
  void answer_card_editor(std::optional<CardEditorResult> result) { editors_.push_back(std::move(result)); }
  void answer_card_batch(std::vector<BatchEntry> entries) { batches_.push_back(std::move(entries)); }
  void answer_duplicate_prompt(DuplicatePromptChoice choice) { duplicates_.push_back(std::move(choice)); }
  void answer_options(OptionsScript script) { options_.push_back(std::move(script)); }
  void answer_deck_properties(DeckPropertiesScript script) { deck_properties_.push_back(std::move(script)); }
  void answer_learning_dashboard(DashboardScript script = {}) { dashboards_.push_back(script); }

  // The voices the deck properties editor lists (none unless set).
  // What list_voices gave; a time-out unless a test lists voices.
  Result<VoiceList, VoiceListError> voice_listing =
      fail(VoiceListError{VoiceListError::Kind::TimedOut, "voice", std::nullopt, kVoiceListTimeLimit});
  // Each attempt is one press of Start with these fields; a refused one shows its status and the dialog
  // stays open. When no attempt gives a setup, the dialog is then cancelled.
  void answer_exam_setup(std::vector<ExamSetupFields> attempts) {
    exam_setups_.push_back(std::move(attempts));
  }
  void answer_quiz_setup(std::vector<QuizSetupFields> attempts) {
    quiz_setups_.push_back(std::move(attempts));
  }
  void answer_exam_question(ExamQuestionScript script) { exam_questions_.push_back(std::move(script)); }
  // A script the dialog cannot end with (Submit without a choice) fails the test.
  void answer_quiz_question(QuizQuestionScript script) { quiz_questions_.push_back(std::move(script)); }
  // True for the page's right button (Yes / Next).
  void answer_answer_page(bool right_button) { answer_pages_.push_back(right_button); }
  // The card audio each exam or quiz question and answer page was given, in order.
  const std::vector<PageAudioPlan>& page_audio_plans() const { return page_audio_plans_; }
  void answer_exam_summary(int save_report_presses = 0) { exam_summaries_.push_back(save_report_presses); }
  void answer_remote_decks(RemoteDecksScript script) { remote_decks_.push_back(script); }

  // How the next cancellable wait ends: Cancel pressed (true; the work is then not run) or waited out
  // (false). A wait without a queued answer is waited out: it runs its work at once on the calling thread.
  void answer_cancellable_wait(bool cancel) { cancellable_waits_.push_back(cancel); }
  // When set, the waits that are not cancelled hand their work to it instead (a GUI test passes it to the
  // real port).
  std::function<WorkEnd(const WorkWait&, WorkJob)> wait_runner{};
  // True while work runs behind a wait; any thread may ask.
  bool behind_a_dialog() const { return behind_a_dialog_; }

  // What the browser and the clipboard answer; both work unless a test says otherwise.
  bool browser_starts = true;
  bool clipboard_works = true;
  // The clipboard the learning dashboard copies to: it goes through copy_text_to_clipboard, so every text
  // put on it is a Clipboard call.
  Clipboard& clipboard() { return clipboard_; }
  // The texts of the Clipboard calls, in order.
  std::vector<std::string> clipboard_texts() const;

  // Every later modal call fails the test while `cell` is borrowed, as the real port ends the program then.
  void forbid_borrows_of(AppStateCell cell) { watched_ = std::move(cell); }

  const std::vector<UiCall>& calls() const { return calls_; }
  // The status lines the batch dialog, the summary's Save Report and the dialogs' buttons and refusals
  // showed, in order.
  const std::vector<std::string>& shown_statuses() const { return statuses_; }
  // The row each showing of the remote decks dialog selected first (none for an empty list).
  const std::vector<std::optional<std::size_t>>& remote_decks_selections() const {
    return remote_selections_;
  }
  // The gauge values the waits showed, in order (their texts go to shown_statuses()).
  const std::vector<std::uint32_t>& gauge_values() const { return gauge_values_; }

  void show_message(const MessageBoxRequest& box) override;
  bool ask_yes_no(const QuestionRequest& question) override;
  YesNoCancel ask_yes_no_cancel(const QuestionRequest& question) override;
  std::optional<std::string> ask_text(const TextEntryRequest& entry) override;
  std::optional<std::filesystem::path> choose_file(const FileChooserRequest& chooser) override;
  void show_text_report(const TextReport& report) override;
  bool show_session_summary(const SessionSummaryInput& input) override;
  std::optional<CardEditorResult> show_card_editor(const CardEditorInput& input) override;
  CardBatchOutcome show_card_batch(const CardBatchInput& input) override;
  DuplicatePromptChoice show_duplicate_prompt(const DuplicatePromptInput& input) override;
  std::optional<OptionsDialogResult> show_options(const OptionsDialogInput& input) override;
  std::optional<DeckPropertiesDraft> show_deck_properties_editor(const DeckPropertiesInput& input) override;
  void show_learning_dashboard(const DashboardDialogInput& input) override;
  std::optional<ExamSetup> show_exam_setup(const StudySetupInput& input) override;
  std::optional<QuizSetup> show_quiz_setup(const StudySetupInput& input) override;
  ExamQuestionOutcome run_exam_question(const ExamQuestionInput& input) override;
  QuizQuestionOutcome run_quiz_question(const QuizQuestionInput& input) override;
  bool show_answer_page(const AnswerPage& page) override;
  void show_exam_notice(const ExamNotice& notice) override;
  void show_exam_summary(const ExamSummaryDialogInput& input) override;
  // The rows' labels, one a line, as the call's text. A press of a disabled button fails the test.
  RemoteDecksChoice show_remote_decks(const RemoteDecksInput& input) override;
  // The wait's title and text as the call; then as answer_cancellable_wait and wait_runner say. The work's
  // texts go to shown_statuses(), its gauge values to gauge_values().
  WorkEnd run_beside_window(const WorkWait& wait, WorkJob job) override;
  bool open_url_in_browser(std::string_view url) override;
  bool copy_text_to_clipboard(std::string_view text) override;

 private:
  class PortClipboard final : public Clipboard {
   public:
    explicit PortClipboard(ScriptedUiPort& port) : port_(port) {}
    bool put_text(std::string_view text) override { return port_.copy_text_to_clipboard(text); }

   private:
    ScriptedUiPort& port_;
  };

  class DialogScope;

  // Records `call`, after checking that the watched cell is not borrowed.
  void record(UiCall call);

  AppStateCell watched_{};
  std::atomic<bool> behind_a_dialog_{false};
  std::vector<UiCall> calls_{};
  PortClipboard clipboard_{*this};
  std::vector<std::string> statuses_{};
  std::vector<std::uint32_t> gauge_values_{};
  std::deque<bool> yes_no_{};
  std::deque<YesNoCancel> yes_no_cancel_{};
  std::deque<std::optional<std::string>> texts_{};
  std::deque<std::optional<std::filesystem::path>> files_{};
  std::deque<SessionSummaryScript> summaries_{};
  std::deque<std::optional<CardEditorResult>> editors_{};
  std::deque<std::vector<BatchEntry>> batches_{};
  std::deque<DuplicatePromptChoice> duplicates_{};
  std::deque<OptionsScript> options_{};
  std::deque<DeckPropertiesScript> deck_properties_{};
  std::deque<DashboardScript> dashboards_{};
  std::deque<std::vector<ExamSetupFields>> exam_setups_{};
  std::deque<std::vector<QuizSetupFields>> quiz_setups_{};
  std::deque<ExamQuestionScript> exam_questions_{};
  std::deque<QuizQuestionScript> quiz_questions_{};
  std::deque<bool> answer_pages_{};
  std::vector<PageAudioPlan> page_audio_plans_{};
  std::deque<int> exam_summaries_{};
  std::deque<RemoteDecksScript> remote_decks_{};
  std::deque<bool> cancellable_waits_{};
  std::vector<std::optional<std::size_t>> remote_selections_{};
};

enum class ScreenCallKind {
  Refresh,
  RefreshAfterChange,
  RefreshAndFocus,
  FocusedControl,
  Focus,
  UpdateCardMenuState,
  UpdateCardButtons,
  FilterList,
  SetStatusBarText,
  SetStatusLine,
  FocusedFlagButton,
  FocusFlagButton,
  FocusedFeedback,
  FocusFeedback,
  WindowTexts,
  CloseFrame,
  NoDeckScreen,
  ShowFrame,
};

struct ScreenCall {
  ScreenCallKind kind = ScreenCallKind::Refresh;
  ReadyFocus focus = ReadyFocus::Keep;          // RefreshAndFocus, Focus
  std::string text{};                           // SetStatusBarText, SetStatusLine, NoDeckScreen
  FlagRefocus flag_button = FlagRefocus::Keep;  // FocusFlagButton
  FeedbackFocus feedback{};                     // FocusFeedback
  bool text_changed = false;                    // FilterList

  friend bool operator==(const ScreenCall&, const ScreenCall&) = default;
};

// Records every call; the focus questions answer the fields below, which a test sets.
class RecordingScreenPort final : public ScreenPort {
 public:
  ReadyFocus focused = ReadyFocus::Keep;
  FlagRefocus focused_flag = FlagRefocus::Keep;
  FeedbackFocus focused_feedback{};
  bool frame_visible = true;
  // The model of the last draw_card_menus.
  std::optional<ReadyScreenModel> menus;
  // The texts of the last draw_window_texts.
  std::optional<MainWindowTexts> texts;

  const std::vector<ScreenCall>& calls() const { return calls_; }
  // The model drawn last (not by draw_card_menus); none before the first.
  const ReadyScreenModel* drawn() const { return last_.get(); }

  void draw_ready_screen(const ReadyScreenModel& model) override {
    remember(model);
    calls_.push_back({ScreenCallKind::Refresh});
  }
  void draw_ready_screen_after_change(const ReadyScreenModel& model) override {
    remember(model);
    calls_.push_back({ScreenCallKind::RefreshAfterChange});
  }
  void draw_ready_screen_and_focus(const ReadyScreenModel& model, ReadyFocus focus) override {
    remember(model);
    calls_.push_back({ScreenCallKind::RefreshAndFocus, focus});
  }
  void draw_card_list_filter(const ReadyScreenModel& model, bool text_changed) override {
    remember(model);
    calls_.push_back({.kind = ScreenCallKind::FilterList, .text_changed = text_changed});
  }
  void draw_card_selection(const ReadyScreenModel& model) override {
    remember(model);
    calls_.push_back({ScreenCallKind::UpdateCardButtons});
  }
  void draw_card_menus(const ReadyScreenModel& model) override {
    menus = model;
    calls_.push_back({ScreenCallKind::UpdateCardMenuState});
  }
  std::shared_ptr<const ReadyScreenModel> last_drawn_model() override { return last_; }
  bool main_frame_visible() override { return frame_visible; }
  ReadyFocus focused_ready_control() override {
    calls_.push_back({ScreenCallKind::FocusedControl});
    return focused;
  }
  void focus_ready_control(ReadyFocus focus) override { calls_.push_back({ScreenCallKind::Focus, focus}); }
  void set_status_bar_text(std::string_view text) override {
    calls_.push_back({ScreenCallKind::SetStatusBarText, ReadyFocus::Keep, std::string(text)});
  }
  void set_status_line(std::string_view text) override {
    calls_.push_back({ScreenCallKind::SetStatusLine, ReadyFocus::Keep, std::string(text)});
  }
  FlagRefocus focused_flag_button() override {
    calls_.push_back({ScreenCallKind::FocusedFlagButton});
    return focused_flag;
  }
  void focus_flag_button(FlagRefocus button) override {
    calls_.push_back({.kind = ScreenCallKind::FocusFlagButton, .flag_button = button});
  }
  FeedbackFocus focused_feedback_control() override {
    calls_.push_back({ScreenCallKind::FocusedFeedback});
    return focused_feedback;
  }
  void focus_feedback_control(FeedbackFocus focus) override {
    calls_.push_back({.kind = ScreenCallKind::FocusFeedback, .feedback = focus});
  }
  void draw_window_texts(const MainWindowTexts& drawn) override {
    texts = drawn;
    calls_.push_back({ScreenCallKind::WindowTexts});
  }
  MainWindowPost main_window_poster() override {
    return [posted = posted_](std::function<void()> closure) {
      std::lock_guard lock(posted->mutex);
      posted->closures.push_back(std::move(closure));
    };
  }
  // Runs the closures posted so far, as the GUI thread's event loop would; how many ran.
  std::size_t run_posted() {
    std::vector<std::function<void()>> closures;
    {
      std::lock_guard lock(posted_->mutex);
      closures.swap(posted_->closures);
    }
    for (auto& closure : closures) closure();
    return closures.size();
  }
  void close_main_frame() override { calls_.push_back({ScreenCallKind::CloseFrame}); }
  void show_no_deck_screen(std::string_view text) override {
    calls_.push_back({.kind = ScreenCallKind::NoDeckScreen, .text = std::string(text)});
  }
  void show_main_frame() override { calls_.push_back({ScreenCallKind::ShowFrame}); }

 private:
  void remember(const ReadyScreenModel& model) { last_ = std::make_shared<const ReadyScreenModel>(model); }

  struct Posted {
    std::mutex mutex;
    std::vector<std::function<void()>> closures;
  };

  std::vector<ScreenCall> calls_{};
  std::shared_ptr<const ReadyScreenModel> last_;
  std::shared_ptr<Posted> posted_ = std::make_shared<Posted>();
};

}  // namespace brelin::test
