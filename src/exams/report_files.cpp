/*
 * Turns a finished session or a dashboard into report text plus the parts of a file name, and
 * later puts that text on disk. The build functions fill a text template and meet in new_report,
 * which touches no file. Saving then claims a name by creating an empty file and writes the text
 * over it. The name parts stay separate until the save because the number in the name is known
 * only once a free one is found. Wording and name suffix per report kind come from one table
 * indexed by ReportKind.
 */
#include "exams/report_files.h"

#include <array>
#include <utility>

#include "backups/deck_bundle.h"
#include "common/text.h"
#include "platform/absolute_path.h"
#include "settings/messages.h"
#include "settings/time_format.h"

namespace brelin {
namespace {

// The highest number tried. kLongestReportNumber is its printed form with the hyphen, so the two
// must change together; otherwise new_report reserves the wrong length for the name.
constexpr int kLastReportNumber = 10000;
constexpr std::string_view kLongestReportNumber = "-10000";
constexpr std::string_view kExtension = ".txt";

// What differs between the report kinds besides their text templates.
struct ReportKindTexts {
  // Follows the deck slug directly, so a suffix that isn't empty brings its own hyphen.
  std::string_view name_suffix;
  std::string (*saved)(Language, std::string_view path);
  std::string (*not_saved)(Language, std::string_view path, std::string_view error);
};

// Rows stand in the order of the ReportKind enumerators, Exam = 0 to LearningDashboard = 3. A new
// or moved enumerator needs its row at the same position, or reports get another kind's suffix and
// messages.
constexpr std::array<ReportKindTexts, 4> kReportKinds{{
    {"-exam", message_saved_exam_report, message_could_not_save_exam_report},
    {"-quiz", message_saved_quiz_report, message_could_not_save_quiz_report},
    {"", message_saved_study_session_report, message_could_not_save_review_report},
    {"-learning-dashboard", message_saved_learning_dashboard_report,
     message_could_not_save_learning_dashboard_report},
}};

// The index isn't checked, so `kind` must be one of the declared enumerators.
const ReportKindTexts& texts_of(ReportKind kind) { return kReportKinds[static_cast<std::size_t>(kind)]; }

using SessionReportTemplate = std::string (*)(Language, std::string_view deck_path,
                                              std::string_view review_db_path, std::string_view started_at,
                                              std::string_view finished_at, std::string_view summary);

// `stamp_time` is the finish time for session reports and the generation time for the dashboard.
ReportFile new_report(ReportKind kind, const std::filesystem::path& deck_path, std::int64_t stamp_time,
                      std::string text, const ProgramLocation& location) {
  const std::string_view suffix = texts_of(kind).name_suffix;
  std::string stamp = format_utc_file_stamp(stamp_time);
  // numbered_report_path adds "-<stamp>", at most "-10000" and ".txt".
  const std::size_t fixed =
      suffix.size() + 1 + stamp.size() + kLongestReportNumber.size() + kExtension.size();
  // deck_file_slug is given the length the rest of the name may need. For an exam that is 5 for
  // "-exam", 1 for the hyphen, 6 for "-10000" and 4 for ".txt", so 16 plus the stamp's length. The
  // stamp is measured before it is moved from here.
  return {app_relative_path("reports", location), deck_file_slug(deck_path, fixed) + std::string(suffix),
          std::move(stamp), std::move(text)};
}

ReportFile session_report(ReportKind kind, SessionReportTemplate text_template, Language language,
                          const std::filesystem::path& deck_path, const std::filesystem::path& review_db_path,
                          std::int64_t started_at, std::int64_t finished_at, std::string_view summary,
                          const ProgramLocation& location) {
  // The path and time texts are only needed during this call, as the template returns a string of
  // its own.
  std::string text =
      text_template(language, absolute_path_text(deck_path), absolute_path_text(review_db_path),
                    format_utc_timestamp(started_at), format_utc_timestamp(finished_at), summary);
  return new_report(kind, deck_path, finished_at, std::move(text), location);
}

// Number 1 adds nothing: stem "bio-exam" with stamp S gives "bio-exam-S.txt", and number 2 gives
// "bio-exam-S-2.txt". The names reported in errors are formed here too, so they match the ones
// tried.
std::filesystem::path numbered_report_path(const std::filesystem::path& folder, std::string_view name_stem,
                                           std::string_view stamp, int number) {
  std::string name(name_stem);
  name.append("-").append(stamp);
  if (number > 1) name.append("-").append(std::to_string(number));
  name.append(kExtension);
  return folder / name;
}

}  // namespace

// The reference points into `error` and must not be kept longer than it.
const std::string& report_file_error_text(const ReportFileError& error) { return error.cause.text; }

ReportFile build_exam_report(Language language, const std::filesystem::path& deck_path,
                             const std::filesystem::path& review_db_path, std::int64_t started_at,
                             std::int64_t finished_at, std::string_view summary,
                             const ProgramLocation& location) {
  return session_report(ReportKind::Exam, message_exam_report, language, deck_path, review_db_path,
                        started_at, finished_at, summary, location);
}

ReportFile build_quiz_report(Language language, const std::filesystem::path& deck_path,
                             const std::filesystem::path& review_db_path, std::int64_t started_at,
                             std::int64_t finished_at, std::string_view summary,
                             const ProgramLocation& location) {
  return session_report(ReportKind::Quiz, message_quiz_report, language, deck_path, review_db_path,
                        started_at, finished_at, summary, location);
}

ReportFile build_study_session_report(Language language, const std::filesystem::path& deck_path,
                                      const std::filesystem::path& review_db_path, std::int64_t started_at,
                                      std::int64_t finished_at, std::string_view summary,
                                      const ProgramLocation& location) {
  return session_report(ReportKind::StudySession, message_study_session_report, language, deck_path,
                        review_db_path, started_at, finished_at, summary, location);
}

// Doesn't pass through session_report because its template takes one time instead of a start and a
// finish; `generated_at` serves both the text and the stamp.
ReportFile build_learning_dashboard_report(Language language, const std::filesystem::path& deck_path,
                                           const std::filesystem::path& review_db_path,
                                           std::string_view dashboard, std::int64_t generated_at,
                                           const ProgramLocation& location) {
  std::string text = message_learning_dashboard_report(language, absolute_path_text(deck_path),
                                                       absolute_path_text(review_db_path),
                                                       format_utc_timestamp(generated_at), dashboard);
  return new_report(ReportKind::LearningDashboard, deck_path, generated_at, std::move(text), location);
}

Result<std::filesystem::path, ReportFileError> choose_report_file_path(const std::filesystem::path& folder,
                                                                       std::string_view name_stem,
                                                                       std::string_view stamp,
                                                                       FileSystem& fs) {
  auto created = fs.create_folders(folder);
  if (!created) {
    // No name has been tried at this point, so the error carries the first one that would have
    // been.
    return fail(
        ReportFileError{numbered_report_path(folder, name_stem, stamp, 1),
                        io_error_with_context("could not create directory", folder, created.error())});
  }
  // Creating the file is itself the test for a free name. Looking first and creating afterwards
  // would let two saves running at once settle on the same name.
  for (int number = 1; number <= kLastReportNumber; ++number) {
    std::filesystem::path candidate = numbered_report_path(folder, name_stem, stamp, number);
    auto file = fs.create_new_file(candidate);
    if (file) return candidate;
    // Only a taken name is a reason to try the next number. Any other failure ends the search at
    // once instead of being repeated for up to 10000 names.
    if (file.error().kind != IoErrorKind::AlreadyExists) {
      // The cause is formed before `candidate` is moved into the error, since its text needs the
      // path.
      FileOpError cause = io_error_with_context("could not create report file", candidate, file.error());
      return fail(ReportFileError{std::move(candidate), std::move(cause)});
    }
  }
  // Reached only after every number from 1 to 10000 was found taken.
  std::filesystem::path last = numbered_report_path(folder, name_stem, stamp, kLastReportNumber);
  FileOpError cause{IoErrorKind::AlreadyExists, "could not create report file " + path_display_text(last) +
                                                    ": every report name of this minute is taken"};
  return fail(ReportFileError{std::move(last), std::move(cause)});
}

Result<std::filesystem::path, ReportFileError> save_new_report_file(const ReportFile& report,
                                                                    FileSystem& fs) {
  auto path = choose_report_file_path(report.folder, report.name_stem, report.stamp, fs);
  if (!path) return fail(std::move(path).error());
  // The target already exists as the empty file created above, so this write replaces that file
  // and no earlier report.
  auto written = write_file_atomically(*path, report.text, fs);
  if (!written) {
    // The empty reservation must not pass for a report; the write failure is what the user needs to see.
    (void)fs.remove_file(*path);
    // `path` is moved from only now, after the removal has used it.
    return fail(ReportFileError{std::move(*path), std::move(written).error()});
  }
  return path;
}

std::string report_saved_text(Language language, ReportKind kind, const std::filesystem::path& path) {
  return texts_of(kind).saved(language, absolute_path_text(path));
}

std::string report_not_saved_text(Language language, ReportKind kind, const ReportFileError& error) {
  return texts_of(kind).not_saved(language, absolute_path_text(error.path), report_file_error_text(error));
}

}  // namespace brelin
