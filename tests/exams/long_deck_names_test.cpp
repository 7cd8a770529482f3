// Every file name the program derives from a deck's name fits a file name (255 bytes), whatever the length
// of the deck's stem: reports, backups, temporary files, the review database and the audio folder. Names of
// ordinary length stay exactly as they always were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backups/deck_backups.h"
#include "backups/full_deck_backups.h"
#include "backups/review_db_backups.h"
#include "engine/deck_paths.h"
#include "exams/report_files.h"
#include "platform/file_ops.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin {
namespace {

namespace fs = std::filesystem;

using test::kTestNow;
constexpr long kLongestProcessId = 4194304;   // the kernel's largest pid_max
constexpr std::size_t kNameMax = 255;

struct DerivedName {
  std::string what;
  std::string name;
};

// Every name derived from the deck at `deck` (a path in `folder`), as the program makes them.
std::vector<DerivedName> derived_names(const fs::path& folder, const fs::path& deck) {
  const fs::path review_db = review_db_path_for_deck(deck);
  const ReportFile report = build_exam_report(Language::English, deck, review_db, kTestNow, kTestNow, "",
                                              FixedProgramLocation(folder / "brelin"));
  std::vector<DerivedName> names = {
      {"deck backup", numbered_backup_path(deck, folder, 999999).filename().string()},
      {"review database backup", review_db_backup_path(review_db, folder).filename().string()},
      {"automatic full-deck backup", automatic_backup_file_name(deck, deck.string())},
      {"export", default_export_file_name(deck, kTestNow)},
      {"export with history", default_export_with_history_file_name(deck, kTestNow)},
      {"full-deck backup", unique_backup_file_name(deck, folder, kTestNow).stem().string() + "-10000.zip"},
      {"report", report.name_stem + "-" + report.stamp + "-10000.txt"},
  };
  for (const fs::path& target : {deck, review_db, fs::path(folder / names[0].name)}) {
    names.push_back({"temporary file of " + target.filename().string(),
                     temporary_file_path(target, kLongestProcessId, 999).filename().string() + "-journal"});
  }
  if (deck_review_names_fit(deck, kNameMax)) {
    names.push_back({"review database journal", review_db.filename().string() + "-journal"});
  }
  return names;
}

TEST(LongDeckNames, EveryDerivedNameFitsAndStaysApart) {
  test::TempDir dir;
  for (const std::size_t stem_length :
       {1, 8, 100, 194, 195, 200, 216, 228, 229, 230, 231, 232, 243, 250, 255}) {
    const std::string stem(stem_length, 'd');
    const std::string other = std::string(stem_length - 1, 'd') + "e";
    const fs::path deck = dir / (stem + ".brelin-deck");
    const auto names = derived_names(dir.path(), deck);
    const auto other_names = derived_names(dir.path(), dir / (other + ".brelin-deck"));
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(std::to_string(stem_length) + " bytes, " + names[i].what);
      EXPECT_LE(names[i].name.size(), kNameMax) << names[i].name;
      EXPECT_NE(names[i].name, other_names[i].name);
      // The file system takes it.
      test::write_file_bytes(dir / names[i].name, "");
      EXPECT_TRUE(fs::exists(dir / names[i].name));
      fs::remove(dir / names[i].name);
    }
    EXPECT_EQ(deck_review_names_fit(deck, kNameMax), stem_length <= 231) << stem_length;
  }
}

// The names of ordinary decks do not change: files on disk carry them.
TEST(LongDeckNames, OrdinaryNamesAreUnchanged) {
  test::TempDir dir;
  const fs::path deck = dir / (std::string(200, 'd') + ".brelin-deck");
  const std::string stem(200, 'd');
  EXPECT_EQ(numbered_backup_path(deck, dir.path(), 42).filename(), "000042-" + stem + ".brelin-deck");
  EXPECT_EQ(temporary_file_path(deck, 812, 3).filename(), "." + stem + ".brelin-deck.812.3.tmp");
  EXPECT_EQ(default_export_file_name(deck, kTestNow), stem + "-2023-11-14-22-13.zip");
  EXPECT_EQ(review_db_path_for_deck(deck).filename(), stem + ".reviews.sqlite3");
  EXPECT_TRUE(review_db_backup_path(review_db_path_for_deck(deck), dir.path())
                  .filename()
                  .string()
                  .ends_with("-" + stem + ".reviews.sqlite3"));
}

// A second report in the same minute takes the next number; its temporary file fits too.
TEST(LongDeckNames, ReportsOfALongDeckAreSavedTwiceInAMinute) {
  test::TempDir dir;
  const fs::path deck = dir / (std::string(243, 'r') + ".brelin-deck");
  const ReportFile report =
      build_exam_report(Language::English, deck, review_db_path_for_deck(deck), kTestNow, kTestNow, "summary",
                        FixedProgramLocation(dir / "brelin"));
  auto first = save_new_report_file(report);
  ASSERT_TRUE(first) << report_file_error_text(first.error());
  auto second = save_new_report_file(report);
  ASSERT_TRUE(second) << report_file_error_text(second.error());
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(second->filename().string().ends_with("-2.txt")) << *second;
  EXPECT_EQ(test::read_file_bytes(*second), report.text);
}

}  // namespace
}  // namespace brelin
