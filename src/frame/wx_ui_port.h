// WxUiPort: the UiPort of the running program, showing the real wx dialogs on the main window.
//
// Message boxes are wxMessageDialog boxes (information wxOK|wxICON_INFORMATION, error wxOK|wxICON_ERROR,
// question wxYES_NO|wxICON_QUESTION, Yes/No/Cancel wxYES_NO|wxCANCEL|wxICON_EXCLAMATION), text entry a
// wxTextEntryDialog, file choosers wxFileDialog (FileChooserMode::OpenOrNew as a save chooser without the
// overwrite question), and the card and report dialogs those of src/dialogs.
//
// Borrow check: while a WxUiPort exists, every modal dialog of the program (its own and any other, through
// wx's modal dialog hook) first asks the port's BorrowProbe; when a borrow of the shared state is held, the
// program ends at once with "programming error: a modal dialog opened while the shared state is borrowed:
// <dialog title>", instead of failing later in a timer that runs inside the modal loop.
//
// Ownership: the port keeps a weak reference to the parent (dialogs get no parent once it is destroyed) and
// owns its probe. One port at a time; create and destroy it on the GUI thread. Every method runs on the GUI
// thread only.
#pragma once

#include <functional>
#include <memory>

#include <wx/weakref.h>
#include <wx/window.h>

#include "commands/ui_port.h"
#include "commands/worker_activity.h"

namespace brelin {

// True while a borrow of the shared state is held. An empty probe checks nothing (before the state exists).
using BorrowProbe = std::function<bool()>;

// The interface language the toolkit's own buttons (Yes, No, OK, Cancel, Open) are labelled in; asked as each
// box opens, with no borrow held. Empty: English.
using ButtonLanguage = std::function<Language()>;

// A probe over any cells with `is_borrowed()` (SharedCell); the cells must outlive the probe.
template <class... Cells>
BorrowProbe borrow_probe_of(const Cells&... cells) {
  return [&cells...] { return (cells.is_borrowed() || ...); };
}

class WxUiPort final : public UiPort {
 public:
  WxUiPort(wxWindow* parent, BorrowProbe probe, ButtonLanguage language = {});
  ~WxUiPort() override;
  WxUiPort(const WxUiPort&) = delete;
  WxUiPort& operator=(const WxUiPort&) = delete;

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
  RemoteDecksChoice show_remote_decks(const RemoteDecksInput& input) override;
  bool open_url_in_browser(std::string_view url) override;
  bool copy_text_to_clipboard(std::string_view text) override;
  WorkEnd run_beside_window(const WorkWait& wait, WorkJob job) override;

  // Running while a worker's progress dialog of this port is up.
  const WorkerActivity& workers() const { return workers_; }

 private:
  class ModalBorrowCheck;

  wxWindow* parent() const { return parent_.get(); }
  Language language() const { return language_ ? language_() : Language::English; }

  wxWeakRef<wxWindow> parent_;
  std::unique_ptr<ModalBorrowCheck> borrow_check_;
  ButtonLanguage language_;
  WorkerActivity workers_;
};

// The wxMessageDialog style of a message box: 2052 (information) or 516 (error).
long message_box_style(MessageStyle style);

// The wxFileDialog style of a chooser mode.
long file_chooser_style(FileChooserMode mode);

}  // namespace brelin
