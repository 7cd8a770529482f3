// A one-column list of texts drawn on demand (a virtual report list with rows of one fixed height): opening
// it costs the same for ten rows as for ten thousand, where a list box measures and stores every label.
//
// Resources make it as a "wxListCtrl" with subclass="VirtualTextList" and the style
// wxLC_REPORT|wxLC_VIRTUAL|wxLC_SINGLE_SEL|wxLC_NO_HEADER. The list keeps its own copy of the texts.
// GUI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <wx/listctrl.h>

namespace brelin {

class VirtualTextList final : public wxListCtrl {
 public:
  VirtualTextList();

  // Replaces the rows and clears the selection.
  void set_rows(std::vector<wxString> rows);
  std::size_t row_count() const { return rows_.size(); }
  // The selected row, if any.
  std::optional<std::size_t> selected_row() const;
  // Selects and focuses `row` (a row past the end is ignored) and scrolls it into view.
  void select_row(std::size_t row);

 protected:
  wxString OnGetItemText(long item, long column) const override;

 private:
  void fit_column(wxSizeEvent& event);

  std::vector<wxString> rows_;

  wxDECLARE_DYNAMIC_CLASS(VirtualTextList);
};

}  // namespace brelin
