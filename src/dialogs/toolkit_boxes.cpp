/*
 * Puts translated labels on message boxes and file choosers, and lets a question be answered by a
 * bare letter. show_translated_message_box ties the parts together: it labels the buttons,
 * collects the letters from the same translations and queues an idle source that hooks the key
 * handler to the GTK box once the modal loop runs. The letters live on that function's stack, so
 * neither the source nor the handler may use them after it returns. The file chooser functions
 * find their buttons by GTK response.
 */
#include "dialogs/toolkit_boxes.h"

#include <utility>
#include <vector>

#include <glib.h>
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
  // Each type is checked before its cast; nullptr makes relabel do nothing and
  // file_chooser_accept_label return an empty string.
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

// The mnemonic letters of a question's buttons and the GTK responses they give.
struct BoxMnemonics {
  // The box rather than its GTK widget, which does not exist yet when this record is filled.
  wxMessageDialog* box = nullptr;
  // A letter of 0 stands for a label without a mnemonic.
  std::vector<std::pair<gunichar, int>> letters{};
  bool attached = false;
};

// GTK answers Alt+letter through the mnemonic; the letter alone answers here, as keyboard users expect.
gboolean answer_plain_mnemonic(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  const auto* mnemonics = static_cast<const BoxMnemonics*>(data);
  // Shift is taken out so that Shift+Y counts as plain Y, and the lock keys are not in GTK's
  // default mask. A key with Control or Alt is left to GTK.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask() & ~GDK_SHIFT_MASK;
  if (modifiers != 0) return FALSE;
  // Lower-cased just as mnemonic_letter does, so the two can be compared directly.
  const gunichar typed = g_unichar_tolower(gdk_keyval_to_unicode(event->keyval));
  for (const auto& [letter, response] : mnemonics->letters) {
    // A key without a character, such as an arrow, also gives 0; without the first test it would
    // match a button that has no mnemonic.
    if (letter != 0 && letter == typed) {
      gtk_dialog_response(GTK_DIALOG(widget), response);
      return TRUE;
    }
  }
  return FALSE;
}

// wx builds the GTK box inside ShowModal; this runs first thing in its modal loop.
gboolean attach_plain_mnemonics(gpointer data) {
  auto* mnemonics = static_cast<BoxMnemonics*>(data);
  // Set before the widget is checked, since it records that the source has run, not that the
  // handler was connected.
  mnemonics->attached = true;
  GtkWidget* widget = mnemonics->box->GetHandle();
  if (widget != nullptr && GTK_IS_DIALOG(widget)) {
    g_signal_connect(widget, "key-press-event", G_CALLBACK(answer_plain_mnemonic), mnemonics);
  }
  // GLib drops the source here, after which its id must not be removed again.
  return G_SOURCE_REMOVE;
}

BoxMnemonics question_mnemonics(wxMessageDialog& box, Language language, long style) {
  BoxMnemonics mnemonics{&box};
  // A box without Yes and No gets no letters, so the key handler lets every key through.
  if ((style & wxYES_NO) == 0) return mnemonics;
  mnemonics.letters = {{mnemonic_letter(translate_message(language, "&Yes")), GTK_RESPONSE_YES},
                       {mnemonic_letter(translate_message(language, "&No")), GTK_RESPONSE_NO}};
  if ((style & wxCANCEL) != 0) {
    mnemonics.letters.emplace_back(mnemonic_letter(translate_message(language, "&Cancel")),
                                   GTK_RESPONSE_CANCEL);
  }
  return mnemonics;
}

}  // namespace

char32_t mnemonic_letter(std::string_view label) {
  const std::size_t marker = label.find('&');
  // Only the first '&' counts: "Save &Report" gives 'r', while "OK" and a label that ends in its
  // first '&' give 0.
  if (marker == std::string_view::npos || marker + 1 >= label.size()) return 0;
  // GLib reads up to a terminating zero, which a string_view need not have, so the rest is copied.
  const std::string rest(label.substr(marker + 1));
  // g_utf8_get_char has no defined result for invalid UTF-8, hence the check before it.
  if (!g_utf8_validate(rest.c_str(), -1, nullptr)) return 0;
  return g_unichar_tolower(g_utf8_get_char(rest.c_str()));
}

void label_message_box_buttons(wxMessageDialog& box, Language language) {
  box.SetYesNoCancelLabels(translated(language, "&Yes"), translated(language, "&No"),
                           translated(language, "&Cancel"));
  box.SetOKLabel(translated(language, "OK"));
}

int show_translated_message_box(wxWindow* parent, Language language, std::string_view title,
                                std::string_view text, long style) {
  wxMessageDialog box(parent, wx_text(text), wx_text(title), style);
  label_message_box_buttons(box, language);
  BoxMnemonics mnemonics = question_mnemonics(box, language, style);
  // The high priority puts the source ahead of ordinary events, so the handler is in place before
  // the first key press is dealt with.
  const guint source = g_idle_add_full(G_PRIORITY_HIGH, attach_plain_mnemonics, &mnemonics, nullptr);
  const int answer = box.ShowModal();
  // A box answered without its modal loop (a test's hook) never ran the source.
  if (!mnemonics.attached) g_source_remove(source);
  return answer;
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
  // The label string belongs to the button, so the caller gets a copy.
  return label != nullptr ? std::string(label) : std::string();
}

}  // namespace brelin
