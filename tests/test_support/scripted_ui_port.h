// ScriptedUiPort and RecordingScreenPort: the doubles of the two window interfaces, for flow tests without
// a display.
//
// ScriptedUiPort answers each modal call from a queue of answers of that call's kind, in order, and records
// every call (kind, title, text, style, chooser) in `calls()`. A call without a queued answer fails the
// running test and gets the answer of a cancelled window; answers left over when the port is destroyed fail
// it too, so a test notices a question its flow never asked. The card editor and batch follow the same
// wx-free rules as the real dialogs: a scripted editor result that the dialog could not return fails the
// test, and scripted batch entries go through CardBatch (the flow's callback adds the cards; an add that
// fails is recorded as the dialog's "Could not add card" error box).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
};

// One modal call as the user would have seen it.
struct UiCall {
  UiCallKind kind = UiCallKind::Message;
  // The window's title (caption).
  std::string title{};
  // The message, question, entry prompt, report text, summary text as shown, the edited card's prompt, or
  // the duplicate group's prompt.
  std::string text{};
  // Message boxes only.
  std::optional<MessageStyle> style{};
  // File choosers only.
  std::optional<FileChooserRequest> chooser{};

  friend bool operator==(const UiCall&, const UiCall&) = default;
};

// The user's actions in the session summary dialog: Save Report presses, then how the dialog ends.
struct SessionSummaryScript {
  int save_report_presses = 0;
  bool continued = true;
};

// One card typed into the batch dialog and confirmed with Add.
struct BatchEntry {
  std::string prompt{};
  std::string response{};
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
  void answer_card_editor(std::optional<CardEditorResult> result) { editors_.push_back(std::move(result)); }
  void answer_card_batch(std::vector<BatchEntry> entries) { batches_.push_back(std::move(entries)); }
  void answer_duplicate_prompt(DuplicatePromptChoice choice) { duplicates_.push_back(std::move(choice)); }

  // Every later modal call fails the test while `cell` is borrowed, as the real port ends the program then.
  void forbid_borrows_of(AppStateCell cell) { watched_ = std::move(cell); }

  const std::vector<UiCall>& calls() const { return calls_; }
  // The status lines the batch dialog and the summary's Save Report showed, in order.
  const std::vector<std::string>& shown_statuses() const { return statuses_; }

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

 private:
  // Records `call`, after checking that the watched cell is not borrowed.
  void record(UiCall call);

  AppStateCell watched_{};
  std::vector<UiCall> calls_{};
  std::vector<std::string> statuses_{};
  std::deque<bool> yes_no_{};
  std::deque<YesNoCancel> yes_no_cancel_{};
  std::deque<std::optional<std::string>> texts_{};
  std::deque<std::optional<std::filesystem::path>> files_{};
  std::deque<SessionSummaryScript> summaries_{};
  std::deque<std::optional<CardEditorResult>> editors_{};
  std::deque<std::vector<BatchEntry>> batches_{};
  std::deque<DuplicatePromptChoice> duplicates_{};
};

enum class ScreenCallKind {
  Refresh,
  RefreshAfterChange,
  RefreshAndFocus,
  RecountDueCards,
  FocusedControl,
  Focus,
  UpdateCardMenuState,
  UpdateCardButtons,
  FilterList,
  SetStatusBarText,
  FocusedFlagButton,
  FocusFlagButton,
  FocusedFeedback,
  FocusFeedback,
  ApplyLabels,
  BuildRecentDecks,
  CloseFrame,
  NoDeckScreen,
  ShowFrame,
};

struct ScreenCall {
  ScreenCallKind kind = ScreenCallKind::Refresh;
  ReadyFocus focus = ReadyFocus::Keep;          // RefreshAndFocus, Focus
  std::string text{};                           // SetStatusBarText, NoDeckScreen
  FlagRefocus flag_button = FlagRefocus::Keep;  // FocusFlagButton
  FeedbackFocus feedback{};                     // FocusFeedback
  Language language = Language::English;        // ApplyLabels, BuildRecentDecks
  std::filesystem::path path{};                 // BuildRecentDecks: the open deck
  bool text_changed = false;                    // FilterList

  friend bool operator==(const ScreenCall&, const ScreenCall&) = default;
};

// Records every call; the focus questions answer the fields below, which a test sets.
class RecordingScreenPort final : public ScreenPort {
 public:
  ReadyFocus focused = ReadyFocus::Keep;
  FlagRefocus focused_flag = FlagRefocus::Keep;
  FeedbackFocus focused_feedback{};

  const std::vector<ScreenCall>& calls() const { return calls_; }

  void refresh_ready_screen() override { calls_.push_back({ScreenCallKind::Refresh}); }
  void refresh_ready_screen_after_change() override {
    calls_.push_back({ScreenCallKind::RefreshAfterChange});
  }
  void refresh_ready_screen_and_focus(ReadyFocus focus) override {
    calls_.push_back({ScreenCallKind::RefreshAndFocus, focus});
  }
  void recount_due_cards() override { calls_.push_back({ScreenCallKind::RecountDueCards}); }
  ReadyFocus focused_ready_control() override {
    calls_.push_back({ScreenCallKind::FocusedControl});
    return focused;
  }
  void focus_ready_control(ReadyFocus focus) override { calls_.push_back({ScreenCallKind::Focus, focus}); }
  void update_card_menu_state() override { calls_.push_back({ScreenCallKind::UpdateCardMenuState}); }
  void update_ready_card_buttons() override { calls_.push_back({ScreenCallKind::UpdateCardButtons}); }
  void apply_ready_list_filter(bool text_changed) override {
    calls_.push_back({.kind = ScreenCallKind::FilterList, .text_changed = text_changed});
  }
  void set_status_bar_text(std::string_view text) override {
    calls_.push_back({ScreenCallKind::SetStatusBarText, ReadyFocus::Keep, std::string(text)});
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
  void apply_main_frame_labels(Language language) override {
    calls_.push_back({.kind = ScreenCallKind::ApplyLabels, .language = language});
  }
  void build_recent_decks_menu(Language language, const std::filesystem::path& open_deck) override {
    calls_.push_back({.kind = ScreenCallKind::BuildRecentDecks, .language = language, .path = open_deck});
  }
  void close_main_frame() override { calls_.push_back({ScreenCallKind::CloseFrame}); }
  void show_no_deck_screen(std::string_view text) override {
    calls_.push_back({.kind = ScreenCallKind::NoDeckScreen, .text = std::string(text)});
  }
  void show_main_frame() override { calls_.push_back({ScreenCallKind::ShowFrame}); }

 private:
  std::vector<ScreenCall> calls_{};
};

}  // namespace brelin::test
