#include "ui/window_fit.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace brelin {
namespace {

// The title bar and borders a window manager adds around the client area; wx cannot know them before the
// window is mapped.
constexpr int kFrameAllowance = 48;
// The least height of a scrolled area: a few rows stay visible on any screen.
constexpr int kLeastScrolledHeight = 120;

wxRect work_area_of(const wxWindow& window) {
  const wxWindow* anchor = window.GetParent() != nullptr ? window.GetParent() : &window;
  const int index = wxDisplay::GetFromWindow(anchor);
  return wxDisplay(index == wxNOT_FOUND ? 0U : static_cast<unsigned>(index)).GetClientArea();
}

}  // namespace

void fit_to_display(wxTopLevelWindow& window, const wxWindow& content) {
  const wxSize size = window.GetSize();
  const wxSize frame = size - window.GetClientSize();
  const wxSize needed = content.GetSizer() != nullptr ? content.GetSizer()->GetMinSize() + frame : size;
  const wxRect area = work_area_of(window);
  const wxSize fitted(std::min(std::max(size.x, needed.x), area.width),
                      std::min(std::max(size.y, needed.y), area.height - kFrameAllowance));
  if (fitted != size) window.SetSize(fitted);
}

void scroll_rows_visibly(wxScrolledWindow& area, int step) {
  area.SetScrollRate(0, step);
  // As wide as its rows and the scroll bar beside them: a bar that appears must not cover the rows' right
  // end.
  const int rows_width = area.GetSizer() != nullptr ? area.GetSizer()->GetMinSize().x : 0;
  const int bar_width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &area);
  area.SetMinSize(wxSize(rows_width > 0 ? rows_width + std::max(bar_width, 0) : -1, kLeastScrolledHeight));
  if (GtkWidget* widget = area.GetHandle(); widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
  }
}

void keep_least_size(wxWindow& control, const wxSize& least) {
  control.InvalidateBestSize();
  const wxSize needed = control.GetBestSize();
  control.SetMinSize(wxSize(std::max(least.x, needed.x), std::max(least.y, needed.y)));
}

}  // namespace brelin
