// Plain-text reports in the folder "reports" beside the program: exam, quiz, study-session and learning-
// dashboard reports, each named after its deck and the UTC minute it describes.
//
// Building a report only forms its text and name; saving creates a new file under the first free name
// ("{stem}-{stamp}.txt", then "-2" up to "-10000" before ".txt") with exclusive creation, so an earlier
// report is never replaced, and then writes the text through write_file_atomically. Any thread may call
// these; saving blocks on the file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/program_location.h"
#include "settings/language.h"

namespace brelin {

enum class ReportKind { Exam, Quiz, StudySession, LearningDashboard };

// A report ready to be saved. The file is "{name_stem}-{stamp}.txt" in `folder`, or the first free name
// with a number before ".txt". `text` is written exactly: UTF-8, LF line breaks, no byte-order mark.
struct ReportFile {
  std::filesystem::path folder;
  std::string name_stem;
  std::string stamp;
  std::string text;
};

// Why a report could not be saved: the report path concerned and the underlying failure, whose text is
// the {error} of the "Could not save ... report" messages.
struct ReportFileError {
  std::filesystem::path path;
  FileOpError cause;
};

const std::string& report_file_error_text(const ReportFileError& error);

// The exam, quiz and study-session reports: the kind's template with both paths as absolute path texts
// and both times as UTC time stamps, then `summary` exactly as its dialog shows it. The name stem is the
// slug followed by "-exam", "-quiz" or nothing; the file's stamp is `finished_at`.
ReportFile build_exam_report(Language language, const std::filesystem::path& deck_path,
                             const std::filesystem::path& review_db_path, std::int64_t started_at,
                             std::int64_t finished_at, std::string_view summary,
                             const ProgramLocation& location = system_program_location());
ReportFile build_quiz_report(Language language, const std::filesystem::path& deck_path,
                             const std::filesystem::path& review_db_path, std::int64_t started_at,
                             std::int64_t finished_at, std::string_view summary,
                             const ProgramLocation& location = system_program_location());
ReportFile build_study_session_report(Language language, const std::filesystem::path& deck_path,
                                      const std::filesystem::path& review_db_path, std::int64_t started_at,
                                      std::int64_t finished_at, std::string_view summary,
                                      const ProgramLocation& location = system_program_location());
// The learning dashboard's report, named "{slug}-learning-dashboard" and stamped with `generated_at`.
ReportFile build_learning_dashboard_report(Language language, const std::filesystem::path& deck_path,
                                           const std::filesystem::path& review_db_path,
                                           std::string_view dashboard, std::int64_t generated_at,
                                           const ProgramLocation& location = system_program_location());

// Creates `folder` when missing and then the first free report file, empty, by exclusive creation; the
// caller owns the new file. A name counts as taken whenever anything (a folder too) stands there.
// Errors: "could not create directory <folder>: ...", "could not create report file <path>: ..." for any
// failure but "already exists", and, when even "-10000" exists, "could not create report file <path>:
// every report name of this minute is taken" (kind AlreadyExists); nothing is replaced.
[[nodiscard]] Result<std::filesystem::path, ReportFileError> choose_report_file_path(
    const std::filesystem::path& folder, std::string_view name_stem, std::string_view stamp,
    FileSystem& fs = system_file_system());

// Saves the report as a new file (choose_report_file_path, then write_file_atomically) and gives its path.
// On a write failure the new file is removed again and the error names it. A later save of the same report
// (the learning dashboard's Save button) replaces that file with write_file_atomically.
[[nodiscard]] Result<std::filesystem::path, ReportFileError> save_new_report_file(
    const ReportFile& report, FileSystem& fs = system_file_system());

// The save outcome for a dialog's status label: "Saved exam report: {path}" and its siblings, or "Could
// not save exam report to {path}: {error}..." and its siblings, in `language`.
std::string report_saved_text(Language language, ReportKind kind, const std::filesystem::path& path);
std::string report_not_saved_text(Language language, ReportKind kind, const ReportFileError& error);

}  // namespace brelin
