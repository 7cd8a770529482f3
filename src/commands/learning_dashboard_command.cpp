#include "commands/learning_dashboard_command.h"

#include <string>
#include <vector>

#include "app/learning_dashboard_data.h"
#include "settings/translations.h"

namespace brelin {

TextReport learning_dashboard_text_report(Language language, std::span<const DashboardSection> sections) {
  return {translate_message(language, "Learning Dashboard"),
          translate_message(language, "Deck learning summary."), translate_message(language, "Close"),
          join_dashboard_sections(sections)};
}

void learning_dashboard_command(const AppStateCell& cell, UiPort& ui, ScreenPort& /*screen*/) {
  Language language;
  Result<std::vector<DashboardSection>, std::string> dashboard = std::vector<DashboardSection>{};
  {
    auto state = cell->borrow();
    language = state->language;
    dashboard = gather_learning_dashboard(*state);
  }
  if (!dashboard) {
    return show_error_message(ui, translate_message(language, "Could not show learning dashboard"),
                              std::move(dashboard).error());
  }
  ui.show_text_report(learning_dashboard_text_report(language, *dashboard));
}

}  // namespace brelin
