// The learning dashboard command, driven through the scripted port.
#include "commands/learning_dashboard_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/learning_dashboard_data.h"
#include "commands/flow_fixtures.h"
#include "platform/file_ops.h"
#include "settings/credential_store.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the dashboard command with scripted dialog answers and looks at the report files it leaves
// in the program's reports folder.
class LearningDashboardCommandTest : public FlowTest {
 protected:
  void run() { learning_dashboard_command(cell_, ui_, screen_, settings_); }
  std::filesystem::path reports_dir() const { return dir_ / "program" / "reports"; }
  // Gives the entries in no fixed order, so a test should rely on a position only when it has
  // first checked that there is one file.
  std::vector<std::filesystem::path> reports() const {
    std::vector<std::filesystem::path> found;
    // The folder may not exist until a report is saved, and directory_iterator throws on a missing
    // folder.
    if (!std::filesystem::exists(reports_dir())) return found;
    for (const auto& entry : std::filesystem::directory_iterator(reports_dir()))
      found.push_back(entry.path());
    return found;
  }

  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

TEST_F(LearningDashboardCommandTest, TheSectionsAreShownAndClosingWritesNothing) {
  open_cell(2);
  // The answer is queued before the command runs because the dialog call takes it at once. With no
  // presses given, the dialog just closes.
  ui_.answer_learning_dashboard();
  run();
  ASSERT_EQ(ui_kinds(), std::vector{UiCallKind::LearningDashboard});
  const UiCall& shown = ui_.calls()[0];
  EXPECT_EQ(shown.title, "Learning Dashboard");
  EXPECT_THAT(shown.text, StartsWith("## Summary\n\n"));
  EXPECT_THAT(shown.text, HasSubstr("\n\n## Cards\n\n"));
  EXPECT_THAT(shown.text, HasSubstr("\n\n## Study activity\n\n"));
  EXPECT_THAT(shown.text, Not(HasSubstr("## Standard and reversed cards")));  // no reverse cards
  // Showing the dashboard draws nothing on the main screen.
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
  EXPECT_TRUE(reports().empty());
}

TEST_F(LearningDashboardCommandTest, SavingTwiceWritesOneReportWithTheHeaderAboveTheSections) {
  open_cell(2);
  // Two presses of save in one dialog must end in one file, and both status lines must name it.
  ui_.answer_learning_dashboard({.save_report_presses = 2, .copy_presses = 1});
  run();
  const auto saved = reports();
  ASSERT_EQ(saved.size(), 1u);
  const std::string text = read_file_bytes(saved[0]);
  EXPECT_THAT(text, StartsWith("Learning dashboard report\n\nDeck: "));
  EXPECT_THAT(text, HasSubstr("\n\n## Summary\n\n"));
  const std::string saved_line = "Saved learning dashboard report: " + path_display_text(saved[0]);
  EXPECT_EQ(ui_.shown_statuses(),
            (std::vector<std::string>{saved_line, saved_line,
                                      "Copied learning dashboard report to the clipboard."}));
  const std::vector<std::string> copied = ui_.clipboard_texts();
  ASSERT_EQ(copied.size(), 1u);
  // The clipboard gets the sections alone. The file holds the same text below a header with the
  // title and the deck.
  EXPECT_THAT(copied[0], StartsWith("## Summary\n\n"));
  EXPECT_THAT(text, HasSubstr(copied[0]));
}

TEST_F(LearningDashboardCommandTest, AReportIsNeverReplacedWhenEveryNameIsTaken) {
  open_cell(2);
  // Built here only for its name_stem and stamp, so the body text does not matter. The language,
  // paths and kTestNow must match what the command uses, or the files made below would not have
  // the names it tries.
  const ReportFile report =
      build_learning_dashboard_report(Language::English, deck_path(), db_path(), "body", kTestNow, program_);
  std::filesystem::create_directories(reports_dir());
  // Takes the plain name first and then the numbered ones: n = 1 adds nothing, n = 2 adds -2 and
  // the last adds -10000. A name left free would let the save succeed.
  for (int n = 1; n <= 10000; ++n) {
    const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
    std::ofstream(reports_dir() / (report.name_stem + "-" + report.stamp + suffix + ".txt")) << "old";
  }
  ui_.answer_learning_dashboard({.save_report_presses = 1});
  run();
  // The error box follows the dashboard record, and its text is also the dialog's status line, so
  // the two must stay the same string.
  ASSERT_EQ(ui_kinds(), (std::vector{UiCallKind::LearningDashboard, UiCallKind::Message}));
  EXPECT_EQ(ui_.calls()[1].style, MessageStyle::Error);
  EXPECT_THAT(ui_.calls()[1].text, StartsWith("Could not save learning dashboard report to "));
  EXPECT_THAT(ui_.calls()[1].text, HasSubstr("every report name of this minute is taken"));
  EXPECT_EQ(ui_.shown_statuses(), std::vector{ui_.calls()[1].text});
}

// A failed copy is told in the dialog's status line and makes no report file as a substitute.
TEST_F(LearningDashboardCommandTest, WithoutAClipboardOnlyTheStatusSaysSo) {
  open_cell(2);
  ui_.clipboard_works = false;
  ui_.answer_learning_dashboard({.copy_presses = 1});
  run();
  EXPECT_EQ(ui_.shown_statuses(),
            std::vector<std::string>{"Could not copy learning dashboard report to the clipboard."});
  EXPECT_TRUE(reports().empty());
}

TEST_F(LearningDashboardCommandTest, AFailedGatheringShowsItsTextAndNoReport) {
  open_cell(2);
  break_table("review_events");
  // The same gathering is run directly first to learn the error text, which the command must then
  // show unchanged. The table stays broken, so both runs fail alike.
  const std::string error = gather_learning_dashboard(*cell_->borrow_mut()).error();
  // Makes sure the failure comes from the broken table before its text is used as the expected
  // one.
  ASSERT_THAT(error, HasSubstr("review_events"));
  run();
  // No dashboard answer was queued, since a failed gathering ends in the error box and the dialog
  // does not open.
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Error, "Could not show learning dashboard", error)});
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

// Checks the Spanish wording directly, without a state or a port.
TEST(LearningDashboardTexts, Translated) {
  EXPECT_EQ(learning_dashboard_texts(Language::Spanish).title, "Panel de aprendizaje");
  EXPECT_EQ(learning_dashboard_texts(Language::Spanish).status, "Resumen del aprendizaje del mazo.");
}

}  // namespace
}  // namespace brelin::test
