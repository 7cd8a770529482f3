#include "dialogs/toolkit_boxes.h"

#include <gtk/gtk.h>

#include "dialogs/wx_dialog_support.h"
#include "settings/translations.h"

namespace brelin {
namespace {

wxString translated(Language language, std::string_view english) {
  return wx_text(translate_message(language, english));
}

// wxFileDialog on GTK is a GtkFileChooserDialog whose buttons answer ACCEPT and CANCEL.
GtkWidget* chooser_button(wxFileDialog& dialog, int response) {
  GtkWidget* widget = dialog.GetHandle();
  if (widget == nullptr || !GTK_IS_DIALOG(widget)) return nullptr;
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), response);
  return button != nullptr && GTK_IS_BUTTON(button) ? button : nullptr;
}

void relabel(GtkWidget* button, const std::string& label) {
  if (button == nullptr || label.empty()) return;
  // The stock labels carry a mnemonic; the translated ones are plain, so no underscore may vanish.
  gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
  gtk_button_set_label(GTK_BUTTON(button), label.c_str());
}

}  // namespace

void label_message_box_buttons(wxMessageDialog& box, Language language) {
  box.SetYesNoCancelLabels(translated(language, "Yes"), translated(language, "No"),
                           translated(language, "Cancel"));
  box.SetOKCancelLabels(translated(language, "OK"), translated(language, "Cancel"));
}

int show_translated_message_box(wxWindow* parent, Language language, std::string_view title,
                                std::string_view text, long style) {
  wxMessageDialog box(parent, wx_text(text), wx_text(title), style);
  label_message_box_buttons(box, language);
  return box.ShowModal();
}

long yes_no_question_style(const QuestionRequest& question) {
  return wxYES_NO | wxICON_QUESTION | (question.default_no ? wxNO_DEFAULT : 0);
}

void label_ok_cancel_buttons(wxWindow& dialog, Language language) {
  if (wxWindow* ok = dialog.FindWindow(wxID_OK)) ok->SetLabel(translated(language, "OK"));
  if (wxWindow* cancel = dialog.FindWindow(wxID_CANCEL)) cancel->SetLabel(translated(language, "Cancel"));
}

void label_file_chooser_buttons(wxFileDialog& dialog, const std::string& accept, const std::string& cancel) {
  relabel(chooser_button(dialog, GTK_RESPONSE_ACCEPT), accept);
  relabel(chooser_button(dialog, GTK_RESPONSE_CANCEL), cancel);
}

std::string file_chooser_accept_label(wxFileDialog& dialog) {
  GtkWidget* button = chooser_button(dialog, GTK_RESPONSE_ACCEPT);
  const gchar* label = button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
  return label != nullptr ? std::string(label) : std::string();
}

}  // namespace brelin
