/*
 * Turns requests from the program's logic into modal wx dialogs on the main window and hands the
 * user's answers back as plain values. Message boxes, text entry and file choosing are built here,
 * while the larger dialogs belong to functions that receive the parent window and the input. A
 * registered hook asks the probe before a modal dialog opens and aborts the program if the shared
 * state is borrowed, so callers must give up their borrows before calling a method that shows one.
 * Opening a URL and copying text involve no dialog of this class and report success as a bool.
 */
#include "frame/wx_ui_port.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "audio/tone_files.h"

#include "audio/voice_list.h"
#include "common/text.h"
#include "dialogs/card_batch_dialog.h"
#include "dialogs/card_editor_dialog.h"
#include "dialogs/deck_properties_editor_dialog.h"
#include "dialogs/duplicate_prompt_dialog.h"
#include "dialogs/exam_dialogs.h"
#include "dialogs/learning_dashboard_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/remote_decks_dialog.h"
#include "dialogs/report_dialogs.h"
#include "dialogs/toolkit_boxes.h"
#include "dialogs/work_dialog.h"
#include "dialogs/wx_dialog_support.h"
#include "frame/wx_web_browser.h"
#include "platform/clipboard.h"

namespace brelin {
namespace {

// Reports on stderr rather than in a box: a box is modal too and would run into the same hook
// again.
[[noreturn]] void end_program_on_modal_borrow(const wxString& title) {
  const std::string message =
      "programming error: a modal dialog opened while the shared state is borrowed: " + utf8_text(title);
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

// A server's error body can reach a box whole (up to 512 MiB); the box shows its start, the reports keep all.
int show_message_dialog(wxWindow* parent, Language language, const std::string& title,
                        const std::string& text, long style) {
  return show_translated_message_box(parent, language, title, shorten_text(text), style);
}

// The exam's tones, with the bell standing in when a tone cannot be played.
void play_exam_tone(NotificationTone tone) {
  play_tone_file(notification_tone(tone), [] { wxBell(); });
}

std::filesystem::path path_of(const wxString& text) {
  // File names are bytes on Linux: take them in the file-name encoding, not as UTF-8 text.
  return std::filesystem::path(std::string(text.fn_str()));
}

}  // namespace

// Timers and CallAfter closures run inside every modal loop and take their own borrows, so a borrow held
// across ShowModal would end the program at some later tick; this makes it end at the cause.
class WxUiPort::ModalBorrowCheck final : public wxModalDialogHook {
 public:
  // From Register on, wx calls Enter for modal dialogs; the base class's destructor takes the hook
  // out again, so the check lasts exactly as long as this object. The probe is stored before that,
  // so Enter finds it in place.
  explicit ModalBorrowCheck(BorrowProbe probe) : probe_(std::move(probe)) { Register(); }

 protected:
  int Enter(wxDialog* dialog) override {
    // An empty probe has to be tested first, because calling an empty std::function throws. A null
    // dialog is reported with an empty title.
    if (probe_ && probe_()) end_program_on_modal_borrow(dialog != nullptr ? dialog->GetTitle() : wxString());
    // wxID_NONE lets the dialog open as usual; wx would take another value as the dialog's result
    // and not show it.
    return wxID_NONE;
  }

 private:
  BorrowProbe probe_;
};

WxUiPort::WxUiPort(wxWindow* parent, BorrowProbe probe, ButtonLanguage language)
    : parent_(parent),
      borrow_check_(std::make_unique<ModalBorrowCheck>(std::move(probe))),
      language_(std::move(language)) {}

// Defaulted here and not in the header because the unique_ptr needs the complete ModalBorrowCheck
// to delete it, and that class is defined only in this file.
WxUiPort::~WxUiPort() = default;

// A style other than Error counts as information. The bits add up to 4 + 512 = 516 for an error
// and 4 + 2048 = 2052 otherwise.
long message_box_style(MessageStyle style) {
  return style == MessageStyle::Error ? (wxOK | wxICON_ERROR) : (wxOK | wxICON_INFORMATION);
}

long file_chooser_style(FileChooserMode mode) {
  switch (mode) {
    case FileChooserMode::OpenOrNew:
      // A save chooser accepts a name that does not exist yet, which an open chooser may refuse.
      return wxFD_SAVE;
    case FileChooserMode::Open:
      return wxFD_OPEN;
    case FileChooserMode::SaveWithOverwritePrompt:
      return wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  }
  // Reached by a value that no case names; it is treated as Open.
  return wxFD_OPEN;
}

// The result is dropped because both styles offer only an OK button.
void WxUiPort::show_message(const MessageBoxRequest& box) {
  show_message_dialog(parent(), language(), box.title, box.text, message_box_style(box.style));
}

// Only wxID_YES gives true; a box that ends in another way counts as no.
bool WxUiPort::ask_yes_no(const QuestionRequest& question) {
  return show_message_dialog(parent(), language(), question.title, question.text,
                             yes_no_question_style(question)) == wxID_YES;
}

YesNoCancel WxUiPort::ask_yes_no_cancel(const QuestionRequest& question) {
  // With wxNO_DEFAULT the No button is preselected, so a bare Enter declines; 0 adds no flag and
  // leaves Yes preselected.
  const long default_no = question.default_no ? wxNO_DEFAULT : 0;
  switch (show_message_dialog(parent(), language(), question.title, question.text,
                              wxYES_NO | wxCANCEL | wxICON_EXCLAMATION | default_no)) {
    case wxID_YES:
      return YesNoCancel::Yes;
    case wxID_NO:
      return YesNoCancel::No;
    // A box closed without choosing Yes or No lands here as well, so callers see it as Cancel.
    default:
      return YesNoCancel::Cancel;
  }
}

std::optional<std::string> WxUiPort::ask_text(const TextEntryRequest& entry) {
  wxTextEntryDialog dialog(parent(), wx_text(entry.prompt), wx_text(entry.title), wxString());
  label_ok_cancel_buttons(dialog, language());
  // None means the user did not confirm. OK on an empty field still gives an empty string, so
  // callers can tell the two apart.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return utf8_text(dialog.GetValue());
}

std::optional<std::filesystem::path> WxUiPort::choose_file(const FileChooserRequest& chooser) {
  // Without a start folder an empty string is passed, which leaves the first folder to wx.
  const wxString folder = wx_text(start_folder_text(chooser.start_folder).value_or(""));
  wxFileDialog dialog(parent(), wx_text(chooser.title), folder, wx_text(chooser.file_name),
                      wx_text(chooser.filter), file_chooser_style(chooser.mode));
  // These labels come from the request and not from language(), so the caller picks their wording.
  label_file_chooser_buttons(dialog, chooser.accept_label, chooser.cancel_label);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return path_of(dialog.GetPath());
}

// Like most methods below, this only adds the parent and passes the input through. parent() is
// read at each call, so a destroyed main window yields null and not a dangling pointer.
void WxUiPort::show_text_report(const TextReport& report) { show_text_report_dialog(parent(), report); }

bool WxUiPort::show_session_summary(const SessionSummaryInput& input) {
  return show_session_summary_dialog(parent(), input);
}

std::optional<CardEditorResult> WxUiPort::show_card_editor(const CardEditorInput& input) {
  return show_card_editor_dialog(parent(), input);
}

CardBatchOutcome WxUiPort::show_card_batch(const CardBatchInput& input) {
  return show_card_batch_dialog(parent(), input);
}

DuplicatePromptChoice WxUiPort::show_duplicate_prompt(const DuplicatePromptInput& input) {
  return show_duplicate_prompt_dialog(parent(), input);
}

std::optional<OptionsDialogResult> WxUiPort::show_options(const OptionsDialogInput& input) {
  return show_options_dialog(parent(), input);
}

std::optional<DeckPropertiesDraft> WxUiPort::show_deck_properties_editor(const DeckPropertiesInput& input) {
  // Taken as the dialog opens; each run of the voice program is cut off after its time limit.
  const auto voices = list_voices();
  // list_voices has returned before the dialog function starts, so the GUI thread is held until
  // then and a slow voice program delays the opening. The local list stays alive until the dialog
  // function returns.
  return show_deck_properties_editor_dialog(parent(), input, voices);
}

void WxUiPort::show_learning_dashboard(const DashboardDialogInput& input) {
  show_learning_dashboard_dialog(parent(), input, system_clipboard());
}

std::optional<ExamSetup> WxUiPort::show_exam_setup(const StudySetupInput& input) {
  return show_exam_setup_dialog(parent(), input);
}

std::optional<QuizSetup> WxUiPort::show_quiz_setup(const StudySetupInput& input) {
  return show_quiz_setup_dialog(parent(), input);
}

ExamQuestionOutcome WxUiPort::run_exam_question(const ExamQuestionInput& input) {
  // The tone player is handed in as a function, so the dialog's tones get the bell fallback
  // without the dialog knowing of it.
  return run_exam_question_dialog(parent(), input, play_exam_tone);
}

QuizQuestionOutcome WxUiPort::run_quiz_question(const QuizQuestionInput& input) {
  return run_quiz_question_dialog(parent(), input);
}

bool WxUiPort::show_answer_page(const AnswerPage& page) { return show_answer_page_dialog(parent(), page); }

void WxUiPort::show_exam_notice(const ExamNotice& notice) {
  show_exam_notice_dialog(parent(), notice, play_exam_tone);
}

void WxUiPort::show_exam_summary(const ExamSummaryDialogInput& input) {
  show_exam_summary_dialog(parent(), input);
}

RemoteDecksChoice WxUiPort::show_remote_decks(const RemoteDecksInput& input) {
  return show_remote_decks_dialog(parent(), input);
}

// launch takes a std::string, so the view is copied; a URL holding a NUL is turned down there and
// gives false.
bool WxUiPort::open_url_in_browser(std::string_view url) { return wx_web_browser().launch(std::string(url)); }

bool WxUiPort::copy_text_to_clipboard(std::string_view text) { return system_clipboard().put_text(text); }

WorkEnd WxUiPort::run_beside_window(const WorkWait& wait, WorkJob job) {
  // Marks a worker as running until this method returns, also when the dialog function throws. The
  // object needs its name: an unnamed temporary would end the mark before the dialog opened.
  const WorkerActivity::Scope running(workers_);
  return run_work_dialog(parent(), wait, std::move(job));
}

}  // namespace brelin
