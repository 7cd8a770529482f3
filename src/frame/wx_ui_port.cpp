#include "frame/wx_ui_port.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "common/text.h"
#include "dialogs/audio_generation_progress_dialog.h"
#include "dialogs/card_batch_dialog.h"
#include "dialogs/card_editor_dialog.h"
#include "dialogs/duplicate_prompt_dialog.h"
#include "dialogs/report_dialogs.h"
#include "dialogs/wx_dialog_support.h"

namespace brelin {
namespace {

[[noreturn]] void end_program_on_modal_borrow(const wxString& title) {
  const std::string message =
      "programming error: a modal dialog opened while the shared state is borrowed: " + utf8_text(title);
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

// A server's error body can reach a box whole (up to 512 MiB); the box shows its start, the reports keep all.
int show_message_dialog(wxWindow* parent, const std::string& title, const std::string& text, long style) {
  wxMessageDialog dialog(parent, wx_text(shorten_text(text)), wx_text(title), style);
  return dialog.ShowModal();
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
  explicit ModalBorrowCheck(BorrowProbe probe) : probe_(std::move(probe)) { Register(); }

 protected:
  int Enter(wxDialog* dialog) override {
    if (probe_ && probe_()) end_program_on_modal_borrow(dialog != nullptr ? dialog->GetTitle() : wxString());
    return wxID_NONE;
  }

 private:
  BorrowProbe probe_;
};

WxUiPort::WxUiPort(wxWindow* parent, BorrowProbe probe)
    : parent_(parent), borrow_check_(std::make_unique<ModalBorrowCheck>(std::move(probe))) {}

WxUiPort::~WxUiPort() = default;

long message_box_style(MessageStyle style) {
  return style == MessageStyle::Error ? (wxOK | wxICON_ERROR) : (wxOK | wxICON_INFORMATION);
}

long file_chooser_style(FileChooserMode mode) {
  switch (mode) {
    case FileChooserMode::OpenOrNew:
      return wxFD_SAVE;
    case FileChooserMode::Open:
      return wxFD_OPEN;
    case FileChooserMode::SaveWithOverwritePrompt:
      return wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  }
  return wxFD_OPEN;
}

void WxUiPort::show_message(const MessageBoxRequest& box) {
  show_message_dialog(parent(), box.title, box.text, message_box_style(box.style));
}

bool WxUiPort::ask_yes_no(const QuestionRequest& question) {
  return show_message_dialog(parent(), question.title, question.text, wxYES_NO | wxICON_QUESTION) == wxID_YES;
}

YesNoCancel WxUiPort::ask_yes_no_cancel(const QuestionRequest& question) {
  switch (show_message_dialog(parent(), question.title, question.text,
                              wxYES_NO | wxCANCEL | wxICON_EXCLAMATION)) {
    case wxID_YES:
      return YesNoCancel::Yes;
    case wxID_NO:
      return YesNoCancel::No;
    default:
      return YesNoCancel::Cancel;
  }
}

std::optional<std::string> WxUiPort::ask_text(const TextEntryRequest& entry) {
  wxTextEntryDialog dialog(parent(), wx_text(entry.prompt), wx_text(entry.title), wxString());
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return utf8_text(dialog.GetValue());
}

std::optional<std::filesystem::path> WxUiPort::choose_file(const FileChooserRequest& chooser) {
  const wxString folder = wx_text(start_folder_text(chooser.start_folder).value_or(""));
  wxFileDialog dialog(parent(), wx_text(chooser.title), folder, wx_text(chooser.file_name),
                      wx_text(chooser.filter), file_chooser_style(chooser.mode));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return path_of(dialog.GetPath());
}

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

AudioGenerationProgressResult WxUiPort::run_audio_generation_progress(Language language,
                                                                      AudioGenerationRun run) {
  const WorkerActivity::Scope running(workers_);
  return show_audio_generation_progress_dialog(parent(), language, std::move(run));
}

}  // namespace brelin
