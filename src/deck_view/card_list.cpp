/*
 * Copies the ready view's rows, selection, filter labels and filter text into the wx controls. The
 * selection, label and text steps first compare with what the control shows and leave it alone
 * when nothing differs.
 */
#include "deck_view/card_list.h"

#include <optional>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/textctrl.h>

namespace brelin {
namespace {

void select_row(VirtualCardList& control, std::optional<std::size_t> row) {
  const int current = control.GetSelection();
  if (row && static_cast<int>(*row) == current) return;
  // The old row is dropped even when no new one is wanted, so an empty `row` clears the selection.
  if (current != wxNOT_FOUND) control.Deselect(current);
  if (row) control.SetSelection(static_cast<int>(*row));
}

}  // namespace

void fill_ready_list(const MainFrame& frame, const std::shared_ptr<const ReadyScreenModel>& model) {
  VirtualCardList* control = frame.list_ready_cards.get();
  if (control == nullptr || model == nullptr || !model->ready) return;
  const ReadyViewModel& view = *model->ready;
  // The rows go in before the selection, which is an index into them. The texts pointer reaches
  // into the same rows and is good only while they live.
  control->set_rows(CardListRows(view.rows.share(), &view.rows->texts));
  select_row(*control, view.selected_row);
}

void update_card_filter_choice_labels(wxChoice& choice, const std::vector<std::string>& labels) {
  // Comparing the counts first keeps GetString from being asked for a row the control does not
  // have.
  bool same = choice.GetCount() == labels.size();
  for (unsigned int row = 0; same && row < labels.size(); ++row) {
    same = choice.GetString(row).utf8_string() == labels[row];
  }
  if (same) return;
  // Clear also loses the selection, so it is read beforehand and set again if the new list still
  // has that row.
  const int selected = choice.GetSelection();
  choice.Clear();
  for (const std::string& label : labels) choice.Append(wxString::FromUTF8(label));
  if (selected != wxNOT_FOUND && static_cast<unsigned int>(selected) < choice.GetCount()) {
    choice.SetSelection(selected);
  }
}

void select_current_filter(const MainFrame& frame, std::size_t index) {
  wxChoice* choice = frame.choice_ready_card_filter.get();
  if (choice == nullptr) return;
  const int wanted = static_cast<int>(index);
  if (choice->GetSelection() != wanted) choice->SetSelection(wanted);
}

void sync_filter_text_control(const MainFrame& frame, const std::string& text) {
  wxTextCtrl* control = frame.text_ready_card_filter.get();
  if (control == nullptr) return;
  const wxString wanted = wxString::FromUTF8(text);
  // ChangeValue sends no text event, unlike SetValue. Skipping an equal text also leaves the
  // insertion point where the user has it.
  if (control->GetValue() != wanted) control->ChangeValue(wanted);
}

}  // namespace brelin
