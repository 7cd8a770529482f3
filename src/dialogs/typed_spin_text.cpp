/*
 * Takes over how GTK reads and writes a spin button's text, through the "input" and "output"
 * signals. Both handlers share one TypedSpinText on the heap: reading notes a refusal there, and
 * writing uses that note up.
 */
#include "dialogs/typed_spin_text.h"

#include <utility>

#include <gtk/gtk.h>

namespace brelin {
namespace {

struct TypedSpinText {
  SpinTextReader read;
  // Set by a refused text: the one output that follows must leave it on show.
  bool keep_shown_text = false;
};

// TRUE tells GTK that the text has been dealt with, even when refused: "abc" typed over 5 reports
// 5 again, so the value stays.
gint read_typed_text(GtkSpinButton* spin, gdouble* value, gpointer data) {
  auto* typed = static_cast<TypedSpinText*>(data);
  if (const std::optional<int> read = typed->read(gtk_entry_get_text(GTK_ENTRY(spin)))) {
    *value = *read;
    typed->keep_shown_text = false;
    return TRUE;
  }
  *value = gtk_adjustment_get_value(gtk_spin_button_get_adjustment(spin));
  typed->keep_shown_text = true;
  return TRUE;
}

gboolean write_value_text(GtkSpinButton*, gpointer data) {
  auto* typed = static_cast<TypedSpinText*>(data);
  if (!typed->keep_shown_text) return FALSE;  // GTK writes the value
  // Cleared after one use, so that a later change of the value is written again.
  typed->keep_shown_text = false;
  return TRUE;
}

void forget_typed_text(gpointer data, GClosure*) { delete static_cast<TypedSpinText*>(data); }

}  // namespace

void keep_refused_spin_text(wxSpinCtrl& spin, SpinTextReader read) {
  GtkWidget* widget = spin.GetHandle();
  if (widget == nullptr || !GTK_IS_SPIN_BUTTON(widget)) return;
  auto* typed = new TypedSpinText{std::move(read)};
  g_signal_connect_data(widget, "input", G_CALLBACK(read_typed_text), typed, forget_typed_text,
                        GConnectFlags{});
  // Only the "input" connection carries the destroy function; with it on both, the shared record
  // would be deleted twice.
  g_signal_connect(widget, "output", G_CALLBACK(write_value_text), typed);
}

}  // namespace brelin
