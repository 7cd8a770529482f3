#include "ui/ready_list_rows.h"

#include <type_traits>
#include <variant>

#include <wx/arrstr.h>
#include <wx/listbox.h>

#include "app/ready_rows.h"

namespace brelin {
namespace {

std::vector<std::string> current_rows(wxListBox& list) {
  std::vector<std::string> rows;
  const unsigned int count = list.GetCount();
  rows.reserve(count);
  for (unsigned int row = 0; row < count; ++row) rows.push_back(list.GetString(row).utf8_string());
  return rows;
}

void replace_rows(wxListBox& list, const std::vector<std::string>& rows) {
  wxArrayString texts;
  texts.reserve(rows.size());
  for (const std::string& row : rows) texts.push_back(wxString::FromUTF8(row));
  list.Freeze();
  list.Clear();
  list.Append(texts);
  list.Thaw();
}

}  // namespace

void update_ready_list_rows(const MainFrame& frame, std::vector<std::string> rows) {
  wxListBox* list = frame.list_ready_cards.get();
  if (list == nullptr) return;
  const ListRowsUpdate update = plan_list_rows_update(current_rows(*list), std::move(rows));
  std::visit(
      [list](const auto& step) {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, AppendRow>) {
          list->Append(wxString::FromUTF8(step.text));
        } else if constexpr (std::is_same_v<Step, RemoveRow>) {
          list->Delete(static_cast<unsigned int>(step.index));
        } else if constexpr (std::is_same_v<Step, ReplaceAll>) {
          replace_rows(*list, step.rows);
        }
      },
      update);
}

void replace_ready_list_rows(const MainFrame& frame, const std::vector<std::string>& rows) {
  if (wxListBox* list = frame.list_ready_cards.get()) replace_rows(*list, rows);
}

}  // namespace brelin
