#include "ui/wrapping_label.h"

#include <algorithm>
#include <memory>

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/tokenzr.h>

namespace brelin {
namespace {

// Small enough for any window, large enough to keep a word or two on a line.
constexpr int kLeastWidth = 120;

GtkLabel* gtk_label_of(wxStaticText& label) {
  GtkWidget* widget = label.GetHandle();
  return widget != nullptr && GTK_IS_LABEL(widget) ? GTK_LABEL(widget) : nullptr;
}

void lay_out_parent_later(wxWindow& window) {
  // Not from inside the size event that asked for it; a destroyed window drops the call.
  window.CallAfter([&window] {
    if (wxWindow* parent = window.GetParent()) parent->Layout();
  });
}

// The lines one paragraph takes when its words are set greedily into `width` pixels.
int wrapped_line_count(const wxDC& dc, const wxString& paragraph, int width) {
  int lines = 1;
  int used = 0;
  const int space = dc.GetTextExtent(" ").x;
  wxStringTokenizer words(paragraph, " ", wxTOKEN_STRTOK);
  while (words.HasMoreTokens()) {
    const int word = dc.GetTextExtent(words.GetNextToken()).x;
    if (used > 0 && used + space + word > width) {
      ++lines;
      used = 0;
    }
    if (used > 0) used += space;
    // A word wider than the line is broken over as many lines as it needs.
    lines += std::max(0, (used + word - 1) / std::max(1, width));
    used = (used + word) % std::max(1, width);
  }
  return lines;
}

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// The height the label's text takes when broken into lines of `width` pixels. Measured on a copy of its
// layout: GTK's own height-for-width answer never falls below the size wx last requested for the widget, so
// a label once tall would stay tall.
int wrapped_height(GtkLabel& label, int width) {
  const std::unique_ptr<PangoLayout, GObjectUnref> layout(pango_layout_copy(gtk_label_get_layout(&label)));
  pango_layout_set_width(layout.get(), width * PANGO_SCALE);
  int text_width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &text_width, &height);
  return height;
}

}  // namespace

bool fit_text_to_lines(wxTextCtrl& text, int most_lines) {
  // The text view's own margins and the scrolled window's frame take some of the width.
  constexpr int kInnerMargin = 16;
  const int width = text.GetClientSize().x - kInnerMargin;
  if (width <= 0) return false;
  wxClientDC dc(&text);
  dc.SetFont(text.GetFont());
  int lines = 0;
  wxStringTokenizer paragraphs(text.GetValue(), "\n", wxTOKEN_RET_EMPTY_ALL);
  while (paragraphs.HasMoreTokens() && lines < most_lines) {
    lines += wrapped_line_count(dc, paragraphs.GetNextToken(), width);
  }
  lines = std::clamp(lines, 1, most_lines);
  const int frame = text.GetSize().y - text.GetClientSize().y;
  const wxSize wanted(-1, lines * dc.GetCharHeight() + frame + kInnerMargin);
  if (text.GetMinSize() == wanted) return false;
  text.SetMinSize(wanted);
  return true;
}

bool fit_wrapped_label(wxStaticText& label) {
  GtkLabel* gtk = gtk_label_of(label);
  const int width = label.GetSize().x;
  if (gtk == nullptr || width < kLeastWidth) return false;
  const wxSize wanted(kLeastWidth, wrapped_height(*gtk, width));
  if (label.GetMinSize() == wanted) return false;
  label.SetMinSize(wanted);
  return true;
}

void wrap_text_to_width(wxTextCtrl& text, int most_lines) {
  text.Bind(wxEVT_SIZE, [&text, most_lines](wxSizeEvent& event) {
    event.Skip();
    if (fit_text_to_lines(text, most_lines)) lay_out_parent_later(text);
  });
}

void wrap_label_to_width(wxStaticText& label) {
  if (GtkLabel* gtk = gtk_label_of(label)) {
    gtk_label_set_line_wrap(gtk, TRUE);
    // A long path has no spaces; it still breaks rather than running out of the window.
    gtk_label_set_line_wrap_mode(gtk, PANGO_WRAP_WORD_CHAR);
  }
  label.SetMinSize(wxSize(kLeastWidth, label.GetBestSize().y));
  label.Bind(wxEVT_SIZE, [&label](wxSizeEvent& event) {
    event.Skip();
    if (fit_wrapped_label(label)) lay_out_parent_later(label);
  });
}

}  // namespace brelin
