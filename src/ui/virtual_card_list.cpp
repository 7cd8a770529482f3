#include "ui/virtual_card_list.h"

#include <algorithm>
#include <utility>

#include <wx/settings.h>

#include "common/text.h"

namespace brelin {

wxIMPLEMENT_DYNAMIC_CLASS(VirtualCardList, wxListCtrl);

VirtualCardList::VirtualCardList() {
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    fit_column();
    event.Skip();
  });
  Bind(wxEVT_LIST_ITEM_SELECTED, &VirtualCardList::user_selected, this);
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &VirtualCardList::user_activated, this);
  Bind(wxEVT_CHAR, &VirtualCardList::arrow_without_current_row, this);
  Bind(wxEVT_LEFT_DOWN, &VirtualCardList::press_below_rows, this);
}

void VirtualCardList::set_rows(CardListRows rows) {
  // A redraw mostly brings the same texts again; only new texts are measured.
  const bool same_texts = rows_ != nullptr && rows != nullptr && (rows_ == rows || *rows_ == *rows);
  rows_ = std::move(rows);
  if (!same_texts) widest_row_ = widest_row_width();
  if (GetColumnCount() == 0) InsertColumn(0, wxString());
  SetItemCount(static_cast<long>(GetCount()));
  fit_column();
  Refresh();
}

void VirtualCardList::Clear() { set_rows(nullptr); }

unsigned int VirtualCardList::GetCount() const {
  return rows_ == nullptr ? 0U : static_cast<unsigned int>(rows_->size());
}

wxString VirtualCardList::GetString(unsigned int row) const {
  return row < GetCount() ? wxString::FromUTF8((*rows_)[row]) : wxString();
}

int VirtualCardList::GetSelection() const {
  const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return row >= 0 && row < static_cast<long>(GetCount()) ? static_cast<int>(row) : wxNOT_FOUND;
}

bool VirtualCardList::IsSelected(int row) const {
  return row >= 0 && static_cast<unsigned int>(row) < GetCount() &&
         GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

void VirtualCardList::SetSelection(int row) {
  selecting_from_code_ = true;
  if (row == wxNOT_FOUND) {
    if (const int selected = GetSelection(); selected != wxNOT_FOUND) Deselect(selected);
  } else if (row >= 0 && static_cast<unsigned int>(row) < GetCount()) {
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
  }
  selecting_from_code_ = false;
}

void VirtualCardList::Deselect(int row) {
  if (row < 0 || static_cast<unsigned int>(row) >= GetCount()) return;
  selecting_from_code_ = true;
  SetItemState(row, 0, wxLIST_STATE_SELECTED);
  selecting_from_code_ = false;
}

int VirtualCardList::HitTest(const wxPoint& point) const {
  int flags = 0;
  const long row = wxListCtrl::HitTest(point, flags);
  return row >= 0 && (flags & wxLIST_HITTEST_ONITEM) != 0 ? static_cast<int>(row) : wxNOT_FOUND;
}

bool VirtualCardList::shows(const wxObject* object) const {
  if (object == this) return true;
  const auto* window = wxDynamicCast(object, wxWindow);
  return window != nullptr && window->GetParent() == this;
}

bool VirtualCardList::SetFont(const wxFont& font) {
  const bool changed = wxListCtrl::SetFont(font);
  ascii_widths_.fill(0);
  other_widths_.clear();
  widest_row_ = widest_row_width();
  fit_column();
  return changed;
}

wxString VirtualCardList::OnGetItemText(long item, long) const {
  return item >= 0 ? GetString(static_cast<unsigned int>(item)) : wxString();
}

// A list box without rows: room for a scroll bar and a few letters, three rows high.
wxSize VirtualCardList::DoGetBestClientSize() const {
  return wxSize(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 3 * GetCharWidth(),
                3 * (GetCharHeight() + 4));
}

// The one column is as wide as the list, or as the widest row with a margin for the cell's padding.
void VirtualCardList::fit_column() {
  if (GetColumnCount() == 0) return;
  const int width =
      std::max(GetClientSize().GetWidth(), widest_row_ > 0 ? widest_row_ + 2 * GetCharWidth() : 0);
  if (GetColumnWidth(0) != width) SetColumnWidth(0, width);
}

// The widest row, each taken as the sum of its characters' widths: never narrower than the drawn text but
// for kerning, which the margin covers, and one pass over the bytes instead of a text layout per row.
int VirtualCardList::widest_row_width() {
  if (rows_ == nullptr) return 0;
  int widest = 0;
  for (const std::string& row : *rows_) {
    int width = 0;
    for (std::size_t offset = 0; offset < row.size();) {
      const auto byte = static_cast<unsigned char>(row[offset]);
      if (byte < 0x80) {
        width += character_width(byte);
        ++offset;
        continue;
      }
      const DecodedChar decoded = decode_utf8_at(row, offset);
      width += character_width(decoded.code_point);
      offset += decoded.length;
    }
    widest = std::max(widest, width);
  }
  return widest;
}

int VirtualCardList::character_width(char32_t character) {
  int* width = character < ascii_widths_.size() ? &ascii_widths_[character] : &other_widths_[character];
  if (*width == 0) {
    std::string text;
    append_utf8(text, character);
    *width = std::max(1, GetTextExtent(wxString::FromUTF8(text)).GetWidth());
  }
  return *width;
}

void VirtualCardList::user_selected(wxListEvent& event) {
  event.Skip();
  if (!selecting_from_code_) send_list_box_event(wxEVT_LISTBOX, event.GetIndex());
}

void VirtualCardList::user_activated(wxListEvent& event) {
  event.Skip();
  send_list_box_event(wxEVT_LISTBOX_DCLICK, event.GetIndex());
}

// A left press on no row would make the toolkit clear every row's highlight without a deselection event,
// while the program's selection stays: the press only takes the focus, so row and selection agree.
void VirtualCardList::press_below_rows(wxMouseEvent& event) {
  if (HitTest(event.GetPosition()) != wxNOT_FOUND) {
    event.Skip();
    return;
  }
  SetFocus();
}

// The list moves from its current row; with none yet (a fresh fill without a selection) an arrow key selects
// the first row, as a list box does.
void VirtualCardList::arrow_without_current_row(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_UP:
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEDOWN:
    case WXK_PAGEUP:
      if (GetCount() > 0 && GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) < 0) {
        SetSelection(0);
        send_list_box_event(wxEVT_LISTBOX, 0);
        return;
      }
      break;
    default:
      break;
  }
  event.Skip();
}

void VirtualCardList::send_list_box_event(wxEventType type, long row) {
  if (row < 0 || row >= static_cast<long>(GetCount())) return;
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetInt(static_cast<int>(row));
  event.SetString(GetString(static_cast<unsigned int>(row)));
  HandleWindowEvent(event);
}

}  // namespace brelin
