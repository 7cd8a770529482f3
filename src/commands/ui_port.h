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
// ScriptedUiPort (a queue of answers, driving the same wx-free rules the dialog follows). Still to come, one
// each: options, deck properties, remote decks, exam setup/question/grade/summary/timeout,
// quiz setup/question/summary, learning dashboard, and the progress dialog of sync.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "audio/audio_generation_progress.h"
#include "dialogs/card_batch.h"
#include "dialogs/card_editor.h"
#include "dialogs/duplicate_prompt.h"
#include "dialogs/file_choosers.h"
#include "dialogs/message_boxes.h"
#include "dialogs/report_texts.h"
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

  // The "Generate Audio" progress dialog over the running voice program; returns when the run has ended,
  // with its summary or failure text. Takes over the run. Quit and the window's close box are refused
  // meanwhile.
  virtual AudioGenerationProgressResult run_audio_generation_progress(Language language,
                                                                      AudioGenerationRun run) = 0;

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

inline bool ask_yes_no(UiPort& ui, std::string title, std::string text) {
  return ui.ask_yes_no({std::move(title), std::move(text)});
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
