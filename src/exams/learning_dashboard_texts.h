// The learning dashboard as text: titled sections of plain sentences in the interface language, rendered
// from a finished LearningDashboardModel, and the joined form that is copied and saved as the report body.
// Pure functions of their arguments; any thread may call them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "exams/learning_dashboard_model.h"
#include "settings/language.h"

namespace brelin {

// One titled section; the body's lines are joined by "\n", with no line feed after the last.
struct DashboardSection {
  std::string title;
  std::string body;

  friend bool operator==(const DashboardSection&, const DashboardSection&) = default;
};

// The sections in their fixed order: "Summary", "Standard and reversed cards" (only when the model has
// reverse statistics), "Cards", "Distribution", "Recall and calibration", "Workload forecast",
// "Diagnostics", "Study activity"; so 8 sections, or 7 for a deck without reverse items. Titles and
// sentences are translated into `language`; numbers use a full stop as decimal mark in every language.
// Never fails; the caller owns the list.
std::vector<DashboardSection> render_learning_dashboard_text(Language language,
                                                             const LearningDashboardModel& model);

// Each section as "## ", its title, two line feeds and its body.
std::vector<std::string> format_dashboard_sections(std::span<const DashboardSection> sections);

// The formatted sections joined with one blank line between them and no line feed at the end: the report
// body that the dashboard copies and saves. No sections give the empty text.
std::string join_dashboard_sections(std::span<const DashboardSection> sections);

}  // namespace brelin
