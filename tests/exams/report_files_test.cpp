/*
 * Checks how a report is named, framed, saved and described to the user. The build functions turn
 * deck path, times and body into a ReportFile with folder, name stem, minute stamp and text,
 * without needing the deck to exist. save_new_report_file then creates the folder and writes the
 * text under the first free name, adding a number when the minute's plain name is taken. Failures
 * come back with the report path and a cause, from which the error texts are made.
 */
#include "exams/report_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backups/deck_bundle.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/folder_names.h"
#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

// 2026-05-26 10:34:06 UTC.
constexpr std::int64_t kFinishedAt = 1779791646;
// 246 seconds are 4 minutes and 6 seconds, so the start falls on 10:30:00.
constexpr std::int64_t kStartedAt = kFinishedAt - 246;

TEST(ReportDeckSlug, UsesTheStemWithUnsafeCharactersReplaced) {
  struct Case {
    const char* name;
    std::filesystem::path deck;
    std::string expected;
  };
  // Each unsuitable character becomes one underscore, so "a:b?c" gives "a_b_c". White space is cut
  // at both ends, including non-ASCII spaces, but kept inside. Where no usable name is left, or
  // the name is not UTF-8, the slug falls back to "deck".
  const Case cases[] = {
      {"plain name", "decks/Espa\xC3\xB1ol.brelin-deck", "Espa\xC3\xB1ol"},
      {"colon and question mark", "/d/a:b?c.brelin-deck", "a_b_c"},
      {"white space around", "/d/ \xE2\x80\x83spaced out\t.brelin-deck", "spaced out"},
      {"only spaces", "/d/   .brelin-deck", "deck"},
      {"only the last extension goes", "/d/my.deck.brelin-deck", "my.deck"},
      {"no file name", "/", "deck"},
      {"empty path", "", "deck"},
      {"not UTF-8", "/d/bad\xFF.brelin-deck", "deck"},
  };
  for (const Case& c : cases) EXPECT_EQ(deck_file_slug(c.deck, 0), c.expected) << c.name;
}

// Members are initialised in the order declared, so dir must stay first: the other paths are built
// from it. Reports belong beside the program, not beside the deck, and their folder does not exist
// until a test or a save makes it.
class ReportFiles : public ::testing::Test {
 protected:
  TempDir dir;
  FixedProgramLocation program{dir / "bin" / "brelin"};
  std::filesystem::path deck = dir / "decks" / "Espa\xC3\xB1ol.brelin-deck";
  std::filesystem::path review_db = dir / "decks" / "Espa\xC3\xB1ol.reviews.sqlite3";
  std::filesystem::path reports = dir / "bin" / "reports";

  // The times are fixed, so repeated calls give the same stem and stamp and their saves compete
  // for one name.
  ReportFile exam_report(std::string summary = "Exam summary\n\nbody") const {
    return build_exam_report(Language::English, deck, review_db, kStartedAt, kFinishedAt, summary, program);
  }
};

TEST_F(ReportFiles, ExamReportFramesTheSummaryAndNamesTheFileByDeckKindAndMinute) {
  const ReportFile report = exam_report();
  EXPECT_EQ(report.folder, reports);
  EXPECT_EQ(report.name_stem, "Espa\xC3\xB1ol-exam");
  EXPECT_EQ(report.stamp, "2026-05-26-10-34");
  EXPECT_EQ(report.text, "Exam report\n\nDeck: " + deck.string() +
                             "\nReview database: " + review_db.string() +
                             "\nStarted: 2026-05-26 10:30:00 UTC\nFinished: 2026-05-26 10:34:06 UTC\n\nExam "
                             "summary\n\nbody");
}

TEST_F(ReportFiles, EachKindHasItsStemTemplateAndStampTime) {
  struct Case {
    const char* name;
    ReportFile report;
    std::string stem;
    std::string stamp;
    std::string first_line;
  };
  // The stamp comes from the end of the session. The study session starts at 23:58:20 and ends at
  // 23:59:59, and its file says 23-59. Its stem has no kind added, and the Spanish dashboard keeps
  // an English file name under a translated heading.
  const Case cases[] = {
      {"quiz", build_quiz_report(Language::English, deck, review_db, kStartedAt, kFinishedAt, "s", program),
       "Espa\xC3\xB1ol-quiz", "2026-05-26-10-34", "Quiz report"},
      {"study session ends on the last second of a year",
       build_study_session_report(Language::English, deck, review_db, 1767225500, 1767225599, "s", program),
       "Espa\xC3\xB1ol", "2025-12-31-23-59", "Study session report"},
      {"learning dashboard",
       build_learning_dashboard_report(Language::Spanish, deck, review_db, "## Summary", kFinishedAt,
                                       program),
       "Espa\xC3\xB1ol-learning-dashboard", "2026-05-26-10-34", "Informe del panel de aprendizaje"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.report.folder, reports) << c.name;
    EXPECT_EQ(c.report.name_stem, c.stem) << c.name;
    EXPECT_EQ(c.report.stamp, c.stamp) << c.name;
    EXPECT_EQ(c.report.text.substr(0, c.report.text.find('\n')), c.first_line) << c.name;
  }
}

TEST_F(ReportFiles, EverySaveWritesANewFileUnderTheNextFreeName) {
  const auto first = save_new_report_file(exam_report("first"));
  ASSERT_OK(first);
  EXPECT_EQ(*first, reports / "Espa\xC3\xB1ol-exam-2026-05-26-10-34.txt");
  // A folder takes up a name just as a file does. The second save gets number 2, and the third
  // must step over 3 to 4.
  std::filesystem::create_directory(reports / "Espa\xC3\xB1ol-exam-2026-05-26-10-34-3.txt");
  const auto second = save_new_report_file(exam_report("second"));
  const auto third = save_new_report_file(exam_report("third"));
  ASSERT_OK(second);
  ASSERT_OK(third);
  EXPECT_EQ(*second, reports / "Espa\xC3\xB1ol-exam-2026-05-26-10-34-2.txt");
  EXPECT_EQ(*third, reports / "Espa\xC3\xB1ol-exam-2026-05-26-10-34-4.txt");
  EXPECT_EQ(read_file_bytes(*first), exam_report("first").text);
  EXPECT_EQ(read_file_bytes(*third), exam_report("third").text);
  EXPECT_EQ(names_in(reports).size(), 4u);
}

TEST_F(ReportFiles, WhenEveryNameOfTheMinuteIsTakenNothingIsReplaced) {
  std::filesystem::create_directories(reports);
  // Takes the plain name and numbers 2 to 10000, the last one a save tries. The number in each
  // file shows later whether it was replaced.
  for (int number = 1; number <= 10000; ++number) {
    const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
    std::ofstream(reports / ("Espa\xC3\xB1ol-exam-2026-05-26-10-34" + suffix + ".txt")) << "old " << number;
  }
  const auto saved = save_new_report_file(exam_report());
  ASSERT_FALSE(saved);
  const std::filesystem::path last = reports / "Espa\xC3\xB1ol-exam-2026-05-26-10-34-10000.txt";
  // The error names the last path tried, not the first.
  EXPECT_EQ(saved.error().path, last);
  EXPECT_EQ(saved.error().cause.kind, IoErrorKind::AlreadyExists);
  EXPECT_EQ(report_file_error_text(saved.error()),
            "could not create report file " + last.string() + ": every report name of this minute is taken");
  EXPECT_EQ(read_file_bytes(last), "old 10000");
  EXPECT_EQ(names_in(reports).size(), 10000u);
}

TEST_F(ReportFiles, FailuresNameTheReportPathAndLeaveNoFileBehind) {
  const std::filesystem::path first = reports / "Espa\xC3\xB1ol-exam-2026-05-26-10-34.txt";
  const IoError denied{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"};
  const IoError full{IoErrorKind::StorageFull, "No space left on device (os error 28)"};
  struct Case {
    const char* name;
    FsCall call;
    IoError error;
    std::string expected_start;
  };
  const Case cases[] = {
      {"reports folder", FsCall::CreateFolders, denied,
       "could not create directory " + reports.string() + ": Permission denied (os error 13)"},
      {"report file", FsCall::CreateNewFile, denied,
       "could not create report file " + first.string() + ": Permission denied (os error 13)"},
      {"writing the text", FsCall::WriteSome, full, "could not write temporary file "},
  };
  for (const Case& c : cases) {
    FailingFileSystem fs;
    fs.fail_at(c.call, 1, c.error);
    const auto saved = save_new_report_file(exam_report(), fs);
    ASSERT_FALSE(saved) << c.name;
    EXPECT_EQ(saved.error().path, first) << c.name;
    // rfind with position 0 finds a match only at the start, so this is a prefix test. The write
    // error goes on to name a temporary file, which the test does not fix.
    EXPECT_EQ(report_file_error_text(saved.error()).rfind(c.expected_start, 0), 0u)
        << c.name << ": " << report_file_error_text(saved.error());
    EXPECT_EQ(saved.error().cause.kind, c.error.kind) << c.name;
    // The folder is missing after the first case, whose failure is in creating it. In the later
    // cases it may stay, but without any file, temporary or not.
    if (std::filesystem::exists(reports)) {
      EXPECT_TRUE(names_in(reports).empty()) << c.name;
    }
  }
}

TEST_F(ReportFiles, StatusTextsNameTheKindAndThePath) {
  const std::filesystem::path path = reports / "x.txt";
  EXPECT_EQ(report_saved_text(Language::English, ReportKind::Exam, path),
            "Saved exam report: " + path.string());
  EXPECT_EQ(report_saved_text(Language::English, ReportKind::StudySession, path),
            "Saved study session report: " + path.string());
  const ReportFileError error{path, {IoErrorKind::StorageFull, "disk full"}};
  // The cause's own message comes straight after the path, followed by advice shared by the kinds.
  // A study session is called "review report" here but "study session report" when saved.
  const std::string tail =
      ": disk full\n\nThe report was not saved. Check write permission, available disk space, and whether "
      "another "
      "program is locking the reports directory.";
  EXPECT_EQ(report_not_saved_text(Language::English, ReportKind::Quiz, error),
            "Could not save quiz report to " + path.string() + tail);
  EXPECT_EQ(report_not_saved_text(Language::English, ReportKind::StudySession, error),
            "Could not save review report to " + path.string() + tail);
  EXPECT_EQ(report_not_saved_text(Language::English, ReportKind::LearningDashboard, error),
            "Could not save learning dashboard report to " + path.string() + tail);
}

}  // namespace
}  // namespace brelin::test
