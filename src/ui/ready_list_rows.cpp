#include "ui/ready_list_rows.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include <gtk/gtk.h>
#include <wx/arrstr.h>
#include <wx/listbox.h>

#include "app/ready_rows.h"

namespace brelin {
namespace {

// The texts last written to the list, kept on the control itself (which owns and deletes them): reading
// every row back out of GTK costs more than the rest of a refresh.
struct WrittenRows : wxClientData {
  std::vector<std::string> rows;
  // The list's best size when this code first wrote to it (empty, at start-up). wx would measure the text of
  // every row for it after each change (a third of a second for 50,000 rows), and the widest card text would
  // then set the window's least width; the list takes its width from the window instead.
  wxSize rowless_best_size;
};

std::vector<std::string> read_rows(wxListBox& list) {
  std::vector<std::string> rows;
  const unsigned int count = list.GetCount();
  rows.reserve(count);
  for (unsigned int row = 0; row < count; ++row) rows.push_back(list.GetString(row).utf8_string());
  return rows;
}

// What this code keeps on the list, made on the first write (at start-up, while the list is empty).
WrittenRows& written_rows(wxListBox& list) {
  if (auto* kept = dynamic_cast<WrittenRows*>(list.GetClientObject())) return *kept;
  auto* kept = new WrittenRows;
  kept->rowless_best_size = list.GetBestSize();
  kept->rows = read_rows(list);
  list.SetClientObject(kept);
  return *kept;
}

// The rows the list shows: the kept texts, read back from the control when a change made elsewhere left
// them a different length.
std::vector<std::string>& shown_rows(wxListBox& list) {
  WrittenRows& kept = written_rows(list);
  if (kept.rows.size() != list.GetCount()) kept.rows = read_rows(list);
  return kept.rows;
}

// Parts the list's tree view from its rows while they are replaced: attached, GTK's view handles every
// inserted row on its own (a tenth of the start-up at 50,000 cards); set back, it takes the rows in at once.
// wx's selection events stay off meanwhile, as they do while wx clears the list.
class RowsDetachedFromView {
 public:
  explicit RowsDetachedFromView(wxListBox& list)
      : list_(list), model_(list.m_treeview != nullptr ? gtk_tree_view_get_model(list.m_treeview) : nullptr) {
    if (model_ == nullptr) return;
    g_object_ref(model_);
    list_.GTKDisableEvents();
    gtk_tree_view_set_model(list_.m_treeview, nullptr);
  }
  ~RowsDetachedFromView() {
    if (model_ == nullptr) return;
    gtk_tree_view_set_model(list_.m_treeview, model_);
    list_.GTKEnableEvents();
    g_object_unref(model_);
  }
  RowsDetachedFromView(const RowsDetachedFromView&) = delete;
  RowsDetachedFromView& operator=(const RowsDetachedFromView&) = delete;

 private:
  wxListBox& list_;
  GtkTreeModel* model_;
};

void keep_rowless_best_size(wxListBox& list) { list.CacheBestSize(written_rows(list).rowless_best_size); }

void replace_rows(wxListBox& list, std::vector<std::string> rows) {
  WrittenRows& kept = written_rows(list);
  wxArrayString texts;
  texts.reserve(rows.size());
  for (const std::string& row : rows) texts.push_back(wxString::FromUTF8(row));
  list.Freeze();
  {
    const RowsDetachedFromView detached(list);
    list.Clear();
    list.Append(texts);
  }
  list.Thaw();
  kept.rows = std::move(rows);
  keep_rowless_best_size(list);
}

}  // namespace

void update_ready_list_rows(const MainFrame& frame, std::vector<std::string> rows) {
  wxListBox* list = frame.list_ready_cards.get();
  if (list == nullptr) return;
  std::vector<std::string>& shown = shown_rows(*list);
  ListRowsUpdate update = plan_list_rows_update(shown, std::move(rows));
  std::visit(
      [list, &shown](auto& step) {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, AppendRow>) {
          list->Append(wxString::FromUTF8(step.text));
          shown.push_back(std::move(step.text));
          keep_rowless_best_size(*list);
        } else if constexpr (std::is_same_v<Step, RemoveRow>) {
          list->Delete(static_cast<unsigned int>(step.index));
          shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(step.index));
          keep_rowless_best_size(*list);
        } else if constexpr (std::is_same_v<Step, ReplaceAll>) {
          replace_rows(*list, std::move(step.rows));
        }
      },
      update);
}

void replace_ready_list_rows(const MainFrame& frame, std::vector<std::string> rows) {
  if (wxListBox* list = frame.list_ready_cards.get()) replace_rows(*list, std::move(rows));
}

}  // namespace brelin
