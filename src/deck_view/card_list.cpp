#include "deck_view/card_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "app/shown_items.h"
#include "deck_view/ready_view_steps.h"
#include "ui/ready_list_rows.h"

namespace brelin {
namespace {

// Sets the flag for the life of the guard.
class ListRefreshGuard {
 public:
  explicit ListRefreshGuard(const AppState& state) : state_(state) { state_.list_refresh_in_progress = true; }
  ~ListRefreshGuard() { state_.list_refresh_in_progress = false; }
  ListRefreshGuard(const ListRefreshGuard&) = delete;
  ListRefreshGuard& operator=(const ListRefreshGuard&) = delete;

 private:
  const AppState& state_;
};

// The row of the selected key among `shown`, if its item is shown.
std::optional<int> selected_row(const AppState& state, const ReadyList& list) {
  if (!state.selected_item_key) return std::nullopt;
  const auto item = std::find_if(list.items.begin(), list.items.end(), [&](const StudyItem& candidate) {
    return candidate.key == *state.selected_item_key;
  });
  if (item == list.items.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(item - list.items.begin());
  const auto row = std::find(list.shown.begin(), list.shown.end(), index);
  if (row == list.shown.end()) return std::nullopt;
  return static_cast<int>(row - list.shown.begin());
}

void select_row(wxListBox& control, std::optional<int> row) {
  const int current = control.GetSelection();
  if (row && *row == current) return;
  if (current != wxNOT_FOUND) control.Deselect(current);
  if (row) control.SetSelection(*row);
}

// Gives the list a least size of its own while it is still empty (its first fill, at start-up): with both
// sides set, layouts take the list's width from the window, and wx never measures the text of every row for
// a best size.
void fix_least_size_while_empty(wxListBox& control) {
  const wxSize least = control.GetMinSize();
  if (control.GetCount() != 0 || (least.x != wxDefaultCoord && least.y != wxDefaultCoord)) return;
  const wxSize best = control.GetBestSize();
  control.SetMinSize(
      wxSize(least.x == wxDefaultCoord ? best.x : least.x, least.y == wxDefaultCoord ? best.y : least.y));
}

void store_shown_items(const AppState& state, const std::vector<std::size_t>& shown) {
  *state.shown_items.borrow_mut() = shown;
}

// The filter choice's labels with `counts`, and the current filter selected in it.
void relabel_filter_choice(const MainFrame& frame, const AppState& state,
                           const std::optional<ReadyFilterCounts>& counts) {
  wxChoice* choice = frame.choice_ready_card_filter.get();
  if (choice == nullptr) return;
  update_card_filter_choice_labels(*choice, state.language, counts);
  select_current_filter(frame, state);
}

// Stores the list's rows as the shown items and refills the list control with the least change.
void fill_rebuilt_list(const MainFrame& frame, const AppState& state, const ReadyList& list) {
  store_shown_items(state, list.shown);
  fill_ready_list(frame, state, list, false);
}

}  // namespace

void fill_ready_list(const MainFrame& frame, const AppState& state, const ReadyList& list, bool replace_all) {
  ListRefreshGuard guard(state);
  if (wxListBox* control = frame.list_ready_cards.get()) fix_least_size_while_empty(*control);
  std::vector<std::string> rows = ready_list_row_texts(list, state.language);
  if (replace_all) {
    replace_ready_list_rows(frame, std::move(rows));
  } else {
    update_ready_list_rows(frame, std::move(rows));
  }
  if (wxListBox* control = frame.list_ready_cards.get()) select_row(*control, selected_row(state, list));
}

void rebuild_ready_items(const MainFrame& frame, const AppState& state) {
  auto list = compute_ready_list(state, false);
  if (list) {
    fill_rebuilt_list(frame, state, *list);
    return;
  }
  fill_rebuilt_list(frame, state, compute_fallback_ready_list(state));
}

void ready_view::rebuild_ready_items(const MainFrame& frame, const AppState& state,
                                     const ReadyViewData& data) {
  if (data.list) {
    fill_rebuilt_list(frame, state, *data.list);
    return;
  }
  fill_rebuilt_list(frame, state, compute_fallback_ready_list(state));
}

void update_card_filter_choice_labels(wxChoice& choice, Language language,
                                      const std::optional<ReadyFilterCounts>& counts) {
  const std::vector<std::string> labels = collect_filter_choice_labels(language, counts);
  bool same = choice.GetCount() == labels.size();
  for (unsigned int row = 0; same && row < labels.size(); ++row) {
    same = choice.GetString(row).utf8_string() == labels[row];
  }
  if (same) return;
  const int selected = choice.GetSelection();
  choice.Clear();
  for (const std::string& label : labels) choice.Append(wxString::FromUTF8(label));
  if (selected != wxNOT_FOUND && static_cast<unsigned int>(selected) < choice.GetCount()) {
    choice.SetSelection(selected);
  }
}

void select_current_filter(const MainFrame& frame, const AppState& state) {
  wxChoice* choice = frame.choice_ready_card_filter.get();
  if (choice == nullptr) return;
  const int wanted = static_cast<int>(state.ready_card_filter);
  if (choice->GetSelection() != wanted) choice->SetSelection(wanted);
}

void update_filter_choice_counts(const MainFrame& frame, const AppState& state) {
  if (frame.choice_ready_card_filter.get() == nullptr) return;
  auto list = compute_ready_list(state, true);
  relabel_filter_choice(frame, state, list ? list->filter_counts : std::optional<ReadyFilterCounts>{});
}

void ready_view::update_filter_choice_counts(const MainFrame& frame, const AppState& state,
                                             const ReadyViewData& data) {
  relabel_filter_choice(frame, state,
                        data.list ? data.list->filter_counts : std::optional<ReadyFilterCounts>{});
}

void sync_filter_text_control(const MainFrame& frame, const AppState& state) {
  wxTextCtrl* text = frame.text_ready_card_filter.get();
  if (text == nullptr) return;
  const wxString wanted = wxString::FromUTF8(state.filter_text);
  if (text->GetValue() != wanted) text->ChangeValue(wanted);
}

}  // namespace brelin
