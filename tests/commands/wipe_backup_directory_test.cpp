// Wiping the backups folder from the menu, driven through the scripted port.
#include "commands/wipe_backup_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/flow_fixtures.h"

namespace brelin::test {
namespace {

class WipeBackupDirectoryTest : public FlowTest {
 protected:
  void SetUp() override {
    open_cell(1);
    // A known focus at the start lets the tests tell whether the command hands it back to the same
    // control.
    screen_.focused = ReadyFocus::TextFilter;
  }
  void run() { wipe_backup_directory_command(cell_, ui_, screen_); }
  std::string question_text() const {
    return "Delete every file and folder in the backup directory " + backup_dir().native() +
           "? This includes files that may not have been generated or tracked by Brelin. This cannot be undone.";
  }
  // The screen calls of a wipe that was confirmed: the focused control is read first, then given
  // the focus again, whether the wipe worked or failed.
  const std::vector<ScreenCall> focus_given_back{{ScreenCallKind::FocusedControl},
                                                 {ScreenCallKind::Focus, ReadyFocus::TextFilter}};
};

TEST_F(WipeBackupDirectoryTest, ANoAnswerDeletesNothingAndLeavesTheFocusAlone) {
  std::filesystem::create_directories(backup_dir());
  write_file_bytes(backup_dir() / "index.txt", "kept");
  ui_.answer_yes_no(false);
  run();
  EXPECT_EQ(ui_.calls(), std::vector{default_no_question("Wipe Backup Directory", question_text())});
  EXPECT_TRUE(std::filesystem::exists(backup_dir() / "index.txt"));
  // The focus is read before the question is asked, so that call appears even after a No. There
  // must be no Focus call after it.
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::FocusedControl});
}

TEST_F(WipeBackupDirectoryTest, EveryEntryGoesAndTheCountIsSingularOnlyForOne) {
  struct Case {
    std::vector<std::string> files;
    bool with_subfolder;
    std::string report;
  };
  // The count covers direct entries of the backup folder. In the last row two files and the folder
  // "staged" make 3; "deeper" and "a.zip" inside it go too but are not counted.
  const std::vector<Case> cases{
      {{}, false, "Deleted 0 files or folders from the backup directory."},
      {{"index.txt"}, false, "Deleted 1 file or folder from the backup directory."},
      {{"index.txt", "1.brelin-deck"}, true, "Deleted 3 files or folders from the backup directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Fresh ports for each case, so the call lists start empty and can be compared whole.
    ScriptedUiPort ui;
    RecordingScreenPort screen;
    screen.focused = ReadyFocus::TextFilter;
    // The folder is still there after the first case, which create_directories accepts without an
    // error.
    std::filesystem::create_directories(backup_dir());
    for (const std::string& name : c.files) write_file_bytes(backup_dir() / name, "x");
    if (c.with_subfolder) {
      std::filesystem::create_directories(backup_dir() / "staged" / "deeper");
      write_file_bytes(backup_dir() / "staged" / "deeper" / "a.zip", "x");
    }
    ui.answer_yes_no(true);
    wipe_backup_directory_command(cell_, ui, screen);
    // The first call is the question, the second the report. The size is asserted before the
    // second is read.
    ASSERT_EQ(ui.calls().size(), 2u);
    EXPECT_EQ(ui.calls()[1], box(MessageStyle::Information, "Wipe Backup Directory", c.report));
    // is_empty throws for a missing path, so this also shows that the wipe leaves the folder
    // itself in place.
    EXPECT_TRUE(std::filesystem::is_empty(backup_dir()));
    EXPECT_EQ(screen.calls(), focus_given_back);
  }
}

// No backup folder is created here. Its absence is reported as a successful wipe of 0 entries, not
// as an error.
TEST_F(WipeBackupDirectoryTest, AMissingFolderCountsAsEmpty) {
  ui_.answer_yes_no(true);
  run();
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Information, "Wipe Backup Directory",
                                    "Deleted 0 files or folders from the backup directory."));
  EXPECT_EQ(screen_.calls(), focus_given_back);
}

// A plain file stands at the folder's own path. The command must check for that after the Yes and
// before it deletes, so the file keeps its bytes.
TEST_F(WipeBackupDirectoryTest, AFileInPlaceOfTheFolderIsReportedAndKept) {
  write_file_in_new_folders(backup_dir(), "not a folder");
  ui_.answer_yes_no(true);
  run();
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Error, "Could Not Wipe Backup Directory",
                                    "backup path is not a directory: " + backup_dir().native()));
  EXPECT_EQ(read_file_bytes(backup_dir()), "not a folder");
  EXPECT_EQ(screen_.calls(), focus_given_back);
}

}  // namespace
}  // namespace brelin::test
