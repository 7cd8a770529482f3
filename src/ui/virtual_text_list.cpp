/*
 * Keeps the row texts in a vector and lets the list control ask for each one as it draws it.
 * set_rows stores the vector, then announces its length; from then on OnGetItemText answers out of
 * it. The selection lives in the control itself, so the selection methods query or set item states
 * there and check rows against the vector.
 */
#include "ui/virtual_text_list.h"

#include <utility>

namespace brelin {

wxIMPLEMENT_DYNAMIC_CLASS(VirtualTextList, wxListCtrl);

VirtualTextList::VirtualTextList() { Bind(wxEVT_SIZE, &VirtualTextList::fit_column, this); }

void VirtualTextList::set_rows(std::vector<wxString> rows) {
  rows_ = std::move(rows);
  if (GetColumnCount() == 0) InsertColumn(0, wxString());
  SetColumnWidth(0, GetClientSize().GetWidth());
  // Announced only after rows_ is replaced, because the control may request any row below this
  // count.
  SetItemCount(static_cast<long>(rows_.size()));
  Refresh();
}

std::optional<std::size_t> VirtualTextList::selected_row() const {
  const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // GetNextItem gives -1 when nothing is selected.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::nullopt;
  return static_cast<std::size_t>(row);
}

void VirtualTextList::select_row(std::size_t row) {
  if (row >= rows_.size()) return;
  const long item = static_cast<long>(row);
  SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  EnsureVisible(item);
}

wxString VirtualTextList::OnGetItemText(long item, long) const {
  return item >= 0 && static_cast<std::size_t>(item) < rows_.size() ? rows_[static_cast<std::size_t>(item)]
                                                                    : wxString();
}

// The one column takes the whole width, so long titles are cut at the window's edge instead of scrolling.
void VirtualTextList::fit_column(wxSizeEvent& event) {
  if (GetColumnCount() > 0) SetColumnWidth(0, GetClientSize().GetWidth());
  event.Skip();
}

}  // namespace brelin
