// The card list of the main window: a one-column report list that draws only the rows on screen, so that
// filling it costs the same for 200,000 cards as for ten, where a list box lays out and stores every row.
//
// It shares the texts it is given (UTF-8, never copied) and makes its column as wide as the widest row, so a
// long row scrolls sideways instead of being cut. Towards the program it behaves as the list box it
// replaces: the calls below keep the list box's names, a row chosen by the user (key or mouse) sends
// wxEVT_LISTBOX with the row, an activated row (double click, Enter) wxEVT_LISTBOX_DCLICK, and selecting
// from code sends nothing.
//
// Resources make it as a "wxListCtrl" with subclass="VirtualCardList" and the style
// wxLC_REPORT|wxLC_VIRTUAL|wxLC_SINGLE_SEL|wxLC_NO_HEADER. GUI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/listctrl.h>

namespace brelin {

using CardListRows = std::shared_ptr<const std::vector<std::string>>;

class VirtualCardList final : public wxListCtrl {
 public:
  VirtualCardList();

  // Shows `rows` (null: none). The selected row stays selected while it still exists.
  void set_rows(CardListRows rows);
  // Removes every row.
  void Clear();
  // The rows shown; null when none were ever given or after Clear.
  const CardListRows& rows() const { return rows_; }

  unsigned int GetCount() const;
  wxString GetString(unsigned int row) const;
  // The selected row, or wxNOT_FOUND.
  int GetSelection() const;
  bool IsSelected(int row) const;
  // Selects `row` (wxNOT_FOUND: no row), makes it the current row and scrolls it into view; no event.
  void SetSelection(int row);
  void Deselect(int row);
  // The row at `point` (client coordinates), or wxNOT_FOUND.
  int HitTest(const wxPoint& point) const;
  using wxListCtrl::HitTest;

  // Whether `object` is this list or the window inside it that takes its mouse and keys (events such as the
  // context menu come from that one).
  bool shows(const wxObject* object) const;

  bool SetFont(const wxFont& font) override;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  // The rows never widen the window: the list takes its width and height from the layout.
  wxSize DoGetBestClientSize() const override;

 private:
  void fit_column();
  int widest_row_width();
  int character_width(char32_t character);
  void user_selected(wxListEvent& event);
  void user_activated(wxListEvent& event);
  void arrow_without_current_row(wxKeyEvent& event);
  void press_below_rows(wxMouseEvent& event);
  void send_list_box_event(wxEventType type, long row);

  CardListRows rows_;
  int widest_row_ = 0;
  bool selecting_from_code_ = false;
  // Each character's width in the list's font, measured once (0: not yet).
  std::array<int, 128> ascii_widths_{};
  std::unordered_map<char32_t, int> other_widths_;

  wxDECLARE_DYNAMIC_CLASS(VirtualCardList);
};

}  // namespace brelin
