/*
 * Takes what the dashboard needs out of the application state in one borrow, builds the report
 * once, then gives the dialog the sections and a save callback. The callback owns the report and
 * remembers the file it went to, so saving needs no further borrow. A saved report therefore holds
 * the figures of the moment of gathering, however long the dialog stays open.
 */
#include "commands/learning_dashboard_command.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/learning_dashboard_data.h"
#include "platform/clock.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// What the saver keeps between presses: the report and, once saved, its file.
struct DashboardReportFile {
  ReportFile report;
  std::optional<std::filesystem::path> saved_path;
};

// The path is kept only after a successful creation, so a failed first press leaves the next one
// to create again. A failed rewrite keeps the path, and the next press aims at the same file.
Result<std::filesystem::path, ReportFileError> save_dashboard_report(DashboardReportFile& file,
                                                                     FileSystem& fs) {
  if (!file.saved_path) {
    auto created = save_new_report_file(file.report, fs);
    if (created) file.saved_path = *created;
    return created;
  }
  auto written = write_file_atomically(*file.saved_path, file.report.text, fs);
  if (!written) return fail(ReportFileError{*file.saved_path, std::move(written).error()});
  return *file.saved_path;
}

}  // namespace

SaveDashboardReport learning_dashboard_report_saver(Language language, ReportFile report, FileSystem& fs) {
  // Shared ownership lets copies of the callback see one saved path; with a copy each, a second
  // one would create another file. `fs` is held by reference and must outlive the callback.
  auto file = std::make_shared<DashboardReportFile>(DashboardReportFile{std::move(report), std::nullopt});
  return [language, file, &fs]() -> DashboardSaveOutcome {
    auto saved = save_dashboard_report(*file, fs);
    if (saved) return {report_saved_text(language, ReportKind::LearningDashboard, *saved), std::nullopt};
    std::string text = report_not_saved_text(language, ReportKind::LearningDashboard, saved.error());
    return {text,
            MessageBoxRequest{MessageStyle::Error, translate_message(language, "Learning Dashboard"), text}};
  };
}

void learning_dashboard_command(const AppStateCell& cell, UiPort& ui, ScreenPort& /*screen*/,
                                const SettingsStorage& /*settings*/) {
  DashboardDialogInput input;
  std::filesystem::path deck_path;
  std::filesystem::path review_db_path;
  std::int64_t generated_at = 0;
  AppServices services;
  Result<std::vector<DashboardSection>, std::string> dashboard = std::vector<DashboardSection>{};
  {
    auto state = cell->borrow_mut();
    input.language = state->language;
    deck_path = state->deck_path;
    review_db_path = state->review_db_path;
    services = state->services;
    generated_at = unix_seconds_or_zero(*services.clock);
    dashboard = gather_learning_dashboard(*state);
  }
  if (!dashboard) {
    return show_error_message(ui, translate_message(input.language, "Could not show learning dashboard"),
                              std::move(dashboard).error());
  }
  // The sections move into the input first and the report is joined from there, so dialog and file
  // come from the same data.
  input.sections = std::move(*dashboard);
  ReportFile report = build_learning_dashboard_report(input.language, deck_path, review_db_path,
                                                      join_dashboard_sections(input.sections), generated_at,
                                                      *services.program);
  input.save_report = learning_dashboard_report_saver(input.language, std::move(report), *services.fs);
  ui.show_learning_dashboard(input);
}

}  // namespace brelin
