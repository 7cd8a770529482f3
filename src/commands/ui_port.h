// UiPort: every modal interaction of the program goes through this one interface.
//
// The command flows (frame_menu, the study pass, the card commands, start-up's deck choice ...) never create
// a window themselves: they build a plain request record (dialogs/*.h, translated texts inside) and ask the
// port, which shows it modally on the main window and returns a plain value. The wx implementation
// (frame/wx_ui_port.h) shows the real dialogs; the tests use ScriptedUiPort (tests/test_support), which
// answers from a script and records every title and text, so the flows run without a display.
//
// Contract for every method:
// - Called on the GUI thread only, with NO borrow of the application state or tray cell held: timers and
//   CallAfter closures run inside the modal loop and take their own borrows. The wx implementation ends the
//   program when a borrow is held as a modal loop starts.
// - Blocks until the window has closed; the window is created for the call and destroyed before it returns.
// - Never fails: a cancelled or closed window is an ordinary answer (false, Cancel, none).
// - Texts are shown exactly as given (titles, messages, labels come translated from the builders).
//
// Adding a dialog: write its wx-free record and builders in dialogs/<name>.h (input, result, texts, rules),
// the thin wx dialog in dialogs/<name>_dialog.h, add one pure virtual `show_<name>` here that takes the input
// record and returns the result record, forward it in WxUiPort (after the borrow check) and answer it in
// ScriptedUiPort (a queue of answers, driving the same wx-free rules the dialog follows).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/card_batch.h"
#include "dialogs/card_editor.h"
#include "dialogs/deck_properties_editor.h"
#include "dialogs/duplicate_prompt.h"
#include "dialogs/exam_pages.h"
#include "dialogs/exam_setup.h"
#include "dialogs/file_choosers.h"
#include "dialogs/learning_dashboard.h"
#include "dialogs/message_boxes.h"
#include "dialogs/options.h"
#include "dialogs/remote_decks.h"
#include "dialogs/report_texts.h"
#include "dialogs/work_wait.h"
#include "settings/language.h"

namespace brelin {

class UiPort {
 public:
  virtual ~UiPort() = default;

  // An information or error box with an OK button.
  virtual void show_message(const MessageBoxRequest& box) = 0;

  // Yes and No with the question icon: true only for Yes; No, Escape and the close box give false.
  virtual bool ask_yes_no(const QuestionRequest& question) = 0;

  // Yes, No and Cancel with the warning icon; the close box gives Cancel.
  virtual YesNoCancel ask_yes_no_cancel(const QuestionRequest& question) = 0;

  // A text entry box: the text as typed after OK (possibly empty), none after Cancel or the close box.
  virtual std::optional<std::string> ask_text(const TextEntryRequest& entry) = 0;

  // A file chooser: the chosen path, none when cancelled or closed.
  virtual std::optional<std::filesystem::path> choose_file(const FileChooserRequest& chooser) = 0;

  // The read-only report dialog; returns when it has closed.
  virtual void show_text_report(const TextReport& report) = 0;

  // The summary that closes a study pass, with its Save Report button (the input's callback). True when the
  // user went on (Continue, Enter, Escape, the close box); false only when the modal loop ended otherwise.
  virtual bool show_session_summary(const SessionSummaryInput& input) = 0;

  // The card editor: the texts after Save, none after Cancel, Escape or the close box.
  virtual std::optional<CardEditorResult> show_card_editor(const CardEditorInput& input) = 0;

  // The card batch dialog; cards are added through the input's callback while it is open.
  virtual CardBatchOutcome show_card_batch(const CardBatchInput& input) = 0;

  // One group of cards sharing a prompt: keep one card, skip the group, or Cancel (also Escape and the close
  // box) to stop resolving.
  virtual DuplicatePromptChoice show_duplicate_prompt(const DuplicatePromptInput& input) = 0;

  // The Options dialog: the values after OK, none after Cancel, Escape or the close box. "Delete Old
  // Backups" runs the input's callback while it is open.
  virtual std::optional<OptionsDialogResult> show_options(const OptionsDialogInput& input) = 0;

  // The deck properties editor, over the voices listed as it opens (the voice program's time limit
  // applies): the draft after Save, none after Cancel, Escape or the close box.
  virtual std::optional<DeckPropertiesDraft> show_deck_properties_editor(
      const DeckPropertiesInput& input) = 0;

  // The learning dashboard; Save Report runs the input's callback, Copy puts the report on the clipboard.
  // Returns when it has closed.
  virtual void show_learning_dashboard(const DashboardDialogInput& input) = 0;

  // ---- Exams and quizzes ----

  // The Start Exam / Start Quiz dialog: the setup after Start (refused values keep it open), none after
  // Cancel, Escape or the close box.
  virtual std::optional<ExamSetup> show_exam_setup(const StudySetupInput& input) = 0;
  virtual std::optional<QuizSetup> show_quiz_setup(const StudySetupInput& input) = 0;

  // One question. A timed exam's question ends by itself with TimedOut when the input's timer runs out.
  virtual ExamQuestionOutcome run_exam_question(const ExamQuestionInput& input) = 0;
  virtual QuizQuestionOutcome run_quiz_question(const QuizQuestionInput& input) = 0;

  // An exam grading page or an answer review page: true when it ended through its right button (Yes, or
  // Next when shown).
  virtual bool show_answer_page(const AnswerPage& page) = 0;

  // "Time Is Out" or "Exam Finished".
  virtual void show_exam_notice(const ExamNotice& notice) = 0;

  // The exam or quiz summary with Save Report (the input's callback); returns when closed.
  virtual void show_exam_summary(const ExamSummaryDialogInput& input) = 0;

  // ---- Synchronisation ----

  // The Remote Sync Decks dialog: the action of the button that ended it, with the selected row.
  virtual RemoteDecksChoice show_remote_decks(const RemoteDecksInput& input) = 0;

  // The default browser on `url`, not waited for; true when it was started (platform/web_browser.h).
  virtual bool open_url_in_browser(std::string_view url) = 0;

  // `text` on the clipboard, kept after the program ends; true when the clipboard took it
  // (platform/clipboard.h).
  virtual bool copy_text_to_clipboard(std::string_view text) = 0;

  // ---- Work beside the window ----

  // Runs `job` on a worker thread behind a modal dialog: the wait's title, and its text over a gauge that
  // follows what the job shows (or pulses), with Cancel when the wait is cancellable (Escape presses it).
  // Finished once the job has returned: what it wrote is then visible to the caller. Cancelled at once when
  // the user pressed Cancel: the job is left to end on its own, so it must own everything it uses, and what
  // it gives is not looked at. The dialog's close box presses Cancel (without Cancel it has none); Quit and
  // the window's close box are refused meanwhile. The job touches neither the application state nor a
  // window. Flows go through the typed forms (commands/work_beside_window.h, wait_for_sync_request).
  virtual WorkEnd run_beside_window(const WorkWait& wait, WorkJob job) = 0;

 protected:
  UiPort() = default;
  UiPort(const UiPort&) = default;
  UiPort& operator=(const UiPort&) = default;
};

// ---- The boxes and choosers under the names the flows use ----

inline void show_info_message(UiPort& ui, std::string title, std::string text) {
  ui.show_message({MessageStyle::Information, std::move(title), std::move(text)});
}

inline void show_error_message(UiPort& ui, std::string title, std::string text) {
  ui.show_message({MessageStyle::Error, std::move(title), std::move(text)});
}

// The question with its own default button (dialogs/message_boxes.h): true only for Yes.
inline bool ask_yes_no(UiPort& ui, Question question, std::string title, std::string text) {
  return ui.ask_yes_no(question_box(question, std::move(title), std::move(text)));
}

inline void show_about_box(UiPort& ui, Language language) { ui.show_message(about_box(language)); }

inline void show_card_details_dialog(UiPort& ui, Language language, std::string text) {
  ui.show_text_report(card_details_report(language, std::move(text)));
}

inline std::optional<std::filesystem::path> choose_deck_file_to_open(
    UiPort& ui, Language language, const std::filesystem::path& start_folder, std::string file_name) {
  return ui.choose_file(deck_file_to_open_chooser(language, start_folder, std::move(file_name)));
}

inline bool confirm_create_missing_deck(UiPort& ui, Language language,
                                        const std::filesystem::path& deck_path) {
  return ui.ask_yes_no(create_missing_deck_question(language, deck_path));
}

// `title` translated by the caller: "Export full deck" or "Export full deck with study history".
inline std::optional<std::filesystem::path> choose_bundle_export_path(
    UiPort& ui, Language language, const std::filesystem::path& start_folder, std::string file_name,
    std::string title) {
  return ui.choose_file(
      bundle_export_chooser(language, start_folder, std::move(file_name), std::move(title)));
}

inline std::optional<std::filesystem::path> choose_bundle_to_restore(
    UiPort& ui, Language language, const std::filesystem::path& start_folder) {
  return ui.choose_file(bundle_to_restore_chooser(language, start_folder));
}

}  // namespace brelin
