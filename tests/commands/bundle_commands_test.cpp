/*
 * Runs the commands that export, back up and restore a whole deck on real files in a temporary
 * folder, and checks both the recorded dialogs and the files left behind. A test opens a deck of
 * three cards, queues the answers to the dialogs in the order they will be asked, and then calls
 * run(), since the command takes its answers while it runs. Bundles to restore are made in a
 * source folder apart from the program's decks, with another number of cards, so the card count
 * tells which deck is open. Failures come from a file system that refuses chosen calls, or from a
 * plain file put where a folder is needed.
 */
#include "commands/bundle_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/session_starts.h"
#include "backups/deck_bundle.h"
#include "backups/full_deck_backups.h"
#include "commands/flow_fixtures.h"
#include "engine/deck_paths.h"
#include "settings/credential_store.h"
#include "settings/translations.h"
#include "test_support/failing_file_system.h"
#include "test_support/killed_restore.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The real file system, except the calls a test chooses to fail by call and path.
class ChosenFailuresFileSystem final : public FileSystem {
 public:
  // Asked before the real call, so a refused call leaves the disk untouched. Only create_new_file
  // and read_whole_file ask it; a predicate that waits for another FsCall has no effect until that
  // method asks too.
  std::function<bool(FsCall, const std::filesystem::path&)> fails = [](FsCall, const auto&) { return false; };

  Result<FileHandle, IoError> create_new_file(const std::filesystem::path& path) override {
    if (fails(FsCall::CreateNewFile, path)) return Err{refusal()};
    return real().create_new_file(path);
  }
  Result<FileHandle, IoError> open_for_reading(const std::filesystem::path& path) override {
    return real().open_for_reading(path);
  }
  Result<FileHandle, IoError> open_for_appending(const std::filesystem::path& path) override {
    return real().open_for_appending(path);
  }
  Result<FileHandle, IoError> open_folder(const std::filesystem::path& path) override {
    return real().open_folder(path);
  }
  Result<std::size_t, IoError> write_some(FileHandle& file, std::string_view bytes) override {
    return real().write_some(file, bytes);
  }
  Result<std::size_t, IoError> read_some(FileHandle& file, std::span<char> buffer) override {
    return real().read_some(file, buffer);
  }
  Result<void, IoError> sync(FileHandle& file) override { return real().sync(file); }
  Result<void, IoError> sync_file_system(FileHandle& file) override { return real().sync_file_system(file); }
  Result<void, IoError> rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return real().rename(from, to);
  }
  Result<void, IoError> sync_folder(const std::filesystem::path& folder) override {
    return real().sync_folder(folder);
  }
  Result<void, IoError> remove_file(const std::filesystem::path& path) override {
    return real().remove_file(path);
  }
  Result<void, IoError> remove_tree(const std::filesystem::path& folder) override {
    return real().remove_tree(folder);
  }
  Result<void, IoError> create_folders(const std::filesystem::path& folder) override {
    return real().create_folders(folder);
  }
  Result<FileKind, IoError> file_kind(const std::filesystem::path& path, FollowLinks follow) override {
    return real().file_kind(path, follow);
  }
  Result<std::vector<std::filesystem::path>, IoError> list_folder(
      const std::filesystem::path& folder) override {
    return real().list_folder(folder);
  }
  Result<std::string, IoError> read_whole_file(const std::filesystem::path& path,
                                               std::size_t max_bytes) override {
    if (fails(FsCall::ReadWholeFile, path)) return Err{refusal()};
    return real().read_whole_file(path, max_bytes);
  }
  Result<std::optional<char>, IoError> last_byte(const std::filesystem::path& path) override {
    return real().last_byte(path);
  }

 private:
  static FileSystem& real() { return system_file_system(); }
  // The text reaches the user's message, where the test of a restored deck that does not open
  // looks for "refused by the test".
  static IoError refusal() { return IoError{IoErrorKind::PermissionDenied, "refused by the test"}; }
};

class BundleCommandsTest : public FlowTest {
 protected:
  // These three only put paths together. The folders come into being when a deck is written or a
  // command makes them, and some tests put a plain file at backups() instead.
  std::filesystem::path decks() const { return dir_ / "program" / "decks"; }
  std::filesystem::path backups() const { return dir_ / "program" / "backups"; }
  std::filesystem::path open_deck() const { return decks() / "deck.brelin-deck"; }

  // The open deck: three cards in the decks folder beside the program.
  void open_program_deck() {
    // The services have to point at fs_ before the deck is opened, as reopen_deck gets them as an
    // argument. No failure is chosen yet at this time, so the opening goes through; tests choose
    // theirs afterwards.
    services_.fs = &fs_;
    write_file_in_new_folders(open_deck(), numbered_deck(3));
    install(must_open(reopen_deck(open_deck(), Language::English, quiet_options(), services_)));
  }

  // A bundle of a deck named `name` with `cards` cards, with its review database when `with_history`.
  std::filesystem::path make_bundle(const std::string& name, int cards, bool with_history) {
    const std::filesystem::path source = dir_ / "source" / name;
    // Opening the deck makes the review database that a bundle with history takes in. The opened
    // deck is dropped at the end of the statement, before the bundle is written.
    write_file_in_new_folders(source, numbered_deck(cards));
    (void)must_open(reopen_deck(source, Language::English, quiet_options(), services_));
    const std::filesystem::path bundle = dir_ / "incoming" / (name + ".zip");
    // An empty optional leaves the study history out, so the bundle holds the deck file without a
    // database.
    std::optional<BundleReviewDatabase> db;
    if (with_history)
      db = BundleReviewDatabase{review_db_path_for_deck(source), review_db_path_for_deck(source)};
    auto written = write_deck_bundle(source, bundle, db);
    // Throws because the ASSERT macros return without a value and so cannot be used in a function
    // that returns a path.
    if (!written) throw std::runtime_error(file_op_error_text(written.error()));
    return bundle;
  }

  void run(void (*command)(const AppStateCell&, UiPort&, ScreenPort&, const SettingsStorage&)) {
    command(cell_, ui_, screen_, settings_);
  }

  // Counts the cards of the deck in memory. Tests that care about the file on disk compare its
  // bytes with numbered_deck() as well.
  std::size_t open_card_count() { return cell_->borrow()->deck.cards().size(); }
  // Whether a pass over every card starts on the open deck.
  bool studyable() {
    // This has a side effect: the pass it starts stays in the state. One test uses that to have a
    // pass running before a restore; the others ask it last.
    auto state = cell_->borrow_mut();
    force_start_session(*state);
    return state->session.has_value();
  }

  // Fails reading the open deck file at the given readings (counted from 1) once armed.
  void fail_deck_reads(std::set<int> readings) {
    // The count lives in the lambda and starts at 0 with each arming. Calls of another kind or for
    // another path return before `++seen` and are not counted. With {1} the first reading fails
    // and the second passes; with {1, 2} both fail. Arm it after open_program_deck(), whose own
    // reading would otherwise be counted.
    fs_.fails = [this, readings, seen = 0](FsCall call, const std::filesystem::path& path) mutable {
      if (call != FsCall::ReadWholeFile || path != open_deck()) return false;
      return readings.contains(++seen);
    };
  }

  ChosenFailuresFileSystem fs_;
  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

UiCall work_progress(std::string title, std::string text) {
  return UiCall{.kind = UiCallKind::Wait, .title = std::move(title), .text = std::move(text)};
}

// ---- Progress ----

// Each command's work runs behind the progress dialog, whose gauge rises to the end.
TEST_F(BundleCommandsTest, EachCommandsGaugeRisesToTheEnd) {
  using Command = void (*)(const AppStateCell&, UiPort&, ScreenPort&, const SettingsStorage&);
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // The audio files give the bundle more to write than the deck file alone; the test wants at
  // least three gauge values from each command.
  for (int file = 0; file < 6; ++file) {
    write_file_in_new_folders(decks() / "deck" / (std::to_string(file) + ".opus"), "audio");
  }
  struct Case {
    const char* name;
    Command command;
    std::optional<std::filesystem::path> chosen;  // the chooser's answer, for a command that asks
  };
  // The cases work on the same open deck, one after the other. The restore comes last because it
  // replaces that deck with the bundle's.
  const std::vector<Case> cases{
      {"export", export_deck_bundle_command, dir_ / "out" / "plain.zip"},
      {"export with history", export_deck_bundle_with_study_history_command, dir_ / "out" / "history.zip"},
      {"backup", write_deck_bundle_backup_command, std::nullopt},
      {"restore", restore_deck_bundle_command, bundle}};
  for (const auto& [name, command, chosen] : cases) {
    SCOPED_TRACE(name);
    // Answers are queued just for the commands that ask: the backup has neither a chooser nor a
    // question.
    if (chosen) ui_.answer_file(*chosen);
    if (command == restore_deck_bundle_command) ui_.answer_yes_no(true);
    // The port keeps the gauge values of all the runs, so the values of this case begin where the
    // list ended before it.
    const std::size_t before = ui_.gauge_values().size();
    run(command);
    const std::vector<std::uint32_t> values(ui_.gauge_values().begin() + before, ui_.gauge_values().end());
    ASSERT_GE(values.size(), 3u);
    // Equal neighbours count as sorted, so the gauge may stand still but not fall. A first value
    // under 1000 rules out a gauge that is full from the start.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_LT(values.front(), 1000u);
    EXPECT_EQ(values.back(), 1000u);
    EXPECT_EQ(ui_.calls().back().style, MessageStyle::Information);
  }
}

// ---- Export and backup ----

TEST_F(BundleCommandsTest, ExportsWriteTheChosenPathAndSayHowManyFiles) {
  struct Case {
    const char* name;
    bool with_history;
    std::string typed;
    std::string written;
    std::string title;
    std::string default_name;
    std::string message_end;
  };
  // A name without an extension gets ".zip", and one with another extension is kept as typed. One
  // file is the deck alone; with history the review database makes it two.
  const std::vector<Case> cases{
      {"plain, no extension typed", false, "mine", "mine.zip", "Export full deck",
       default_export_file_name("deck.brelin-deck", kTestNow), "\n\nFiles included: 1"},
      {"history, other extension kept", true, "mine.bundle", "mine.bundle",
       "Export full deck with study history",
       default_export_with_history_file_name("deck.brelin-deck", kTestNow),
       "\n\nFiles included: 2\n\nThis archive includes the review database."},
  };
  open_program_deck();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.answer_file(dir_ / "out" / c.typed);
    run(c.with_history ? export_deck_bundle_with_study_history_command : export_deck_bundle_command);
    // The last three calls are the chooser, the progress dialog and the message. Counting from the
    // end keeps the calls of the case before out of the way.
    const FileChooserRequest& chooser = *ui_.calls().end()[-3].chooser;
    EXPECT_EQ(ui_.calls().end()[-2], work_progress(c.title, "Writing the deck bundle."));
    EXPECT_EQ(chooser.title, c.title);
    EXPECT_EQ(chooser.start_folder, backups());
    EXPECT_EQ(chooser.file_name, c.default_name);
    const auto written = dir_ / "out" / c.written;
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    EXPECT_EQ(ui_.calls().back(),
              box(MessageStyle::Information, "Deck Exported",
                  std::string(c.with_history ? "Exported the full deck bundle with study history to:\n\n"
                                             : "Exported the full deck bundle to:\n\n") +
                      written.string() + c.message_end));
  }
}

// The chooser only saw the name as typed; the ".zip" added afterwards may name a file it never asked about.
TEST_F(BundleCommandsTest, AnExportWhoseAddedExtensionNamesAnExistingFileAsksFirst) {
  open_program_deck();
  const auto existing = dir_ / "out" / "mine.zip";
  write_file_in_new_folders(existing, "an earlier bundle");
  ui_.answer_file(dir_ / "out" / "mine");
  ui_.answer_yes_no(false);
  run(export_deck_bundle_command);
  // No Wait call follows the question, so after a No the writing did not even begin.
  EXPECT_EQ(ui_kinds(), (std::vector{UiCallKind::FileChooser, UiCallKind::YesNo}));
  EXPECT_TRUE(ui_.calls().back().default_no);
  EXPECT_THAT(ui_.calls().back().text, HasSubstr(existing.string()));
  EXPECT_EQ(read_file_bytes(existing), "an earlier bundle");

  ui_.answer_file(dir_ / "out" / "mine");
  ui_.answer_yes_no(true);
  run(export_deck_bundle_command);
  EXPECT_EQ(ui_.calls().back().title, "Deck Exported");
  EXPECT_NE(read_file_bytes(existing), "an earlier bundle");
}

// A backup written in the same minute keeps its name: the export is suggested the next number, and a chosen
// backup name is replaced only after a question of its own whose default is No.
TEST_F(BundleCommandsTest, AnExportNeverTakesABackupsNameWithoutAskingFirst) {
  open_program_deck();
  // Run for its entry in the backup index: the question below is asked because the file is listed
  // there.
  run(write_deck_bundle_backup_command);
  const auto backup = backups() / ("deck-" + backup_time_stamp(kTestNow) + ".zip");
  // An export of the same deck may have the same bytes: the backup gets its own, the index still naming it.
  const std::string backup_bytes = "the backup";
  write_file_bytes(backup, backup_bytes);
  // Cancelling the chooser is enough here, as just the suggested name is looked at. The plain name
  // is taken by the backup, so the suggestion ends in "-2".
  ui_.answer_file(std::nullopt);
  run(export_deck_bundle_command);
  EXPECT_EQ(ui_.calls().back().chooser->file_name, "deck-" + backup_time_stamp(kTestNow) + "-2.zip");

  struct Case {
    const char* name;
    std::filesystem::path chosen;
    bool yes;
    bool replaced;
  };
  // Lies in the same folder as the backup but is in no index, which shows that the listing decides
  // about the question and not the folder.
  const auto unlisted = backups() / "earlier-export.zip";
  write_file_bytes(unlisted, "an earlier export");
  // The stem has lost its ".zip", the export adds it again, and so the second case arrives at the
  // backup's path and must get the same question. The Yes case stands last because it overwrites
  // the bytes that the others expect to find.
  const std::vector<Case> cases{
      {"listed backup, No", backup, false, false},
      {"listed backup, typed without extension", backups() / backup.stem(), false, false},
      {"listed backup, Yes", backup, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t first = ui_.calls().size();
    ui_.answer_file(c.chosen);
    ui_.answer_yes_no(c.yes);
    run(export_deck_bundle_command);
    ASSERT_GE(ui_.calls().size(), first + 2);
    EXPECT_EQ(ui_.calls()[first + 1],
              default_no_question("Replace Backup?",
                                  "The file " + backup.string() +
                                      " is a backup listed in Brelin's backup index. Replacing it loses that "
                                      "backup. Do you want to replace it?"));
    // After a No the question itself is the last call and the bytes are the ones written above;
    // after a Yes the file holds the new export.
    EXPECT_EQ(read_file_bytes(backup) != backup_bytes, c.replaced);
    EXPECT_EQ(ui_.calls().back().title, c.replaced ? "Deck Exported" : "Replace Backup?");
  }

  // A file no index lists was asked about by the chooser alone.
  const std::size_t first = ui_.calls().size();
  // No answer to a question is queued, and the kinds of the calls show that none was asked between
  // the chooser and the progress dialog.
  ui_.answer_file(unlisted);
  run(export_deck_bundle_command);
  const std::vector<UiCallKind> kinds = ui_kinds();
  EXPECT_EQ(std::vector(kinds.begin() + static_cast<std::ptrdiff_t>(first), kinds.end()),
            (std::vector{UiCallKind::FileChooser, UiCallKind::Wait, UiCallKind::Message}));
  EXPECT_NE(read_file_bytes(unlisted), "an earlier export");
}

TEST_F(BundleCommandsTest, AnExportThatCannotBeWrittenShowsItsErrorAndLeavesNothing) {
  open_program_deck();
  // A plain file where the path needs a folder makes the real file system fail, with no need for
  // fs_. The error comes after the progress dialog, as the third call.
  write_file_bytes(dir_ / "blocker", "a file where a folder should be");
  ui_.answer_file(dir_ / "blocker" / "out.zip");
  run(export_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 3u);
  EXPECT_EQ(ui_.calls()[2].title, "Could not export full deck");
  EXPECT_THAT(ui_.calls()[2].text, StartsWith("Brelin could not export the full deck bundle"));
  EXPECT_THAT(ui_.calls()[2].text, HasSubstr((dir_ / "blocker" / "out.zip").string()));
}

TEST_F(BundleCommandsTest, CancellingTheExportChooserWritesNothing) {
  open_program_deck();
  ui_.answer_file(std::nullopt);
  run(export_deck_bundle_command);
  EXPECT_EQ(ui_kinds(), std::vector{UiCallKind::FileChooser});
  // is_empty throws for a path that does not exist, so this also shows that the backups folder is
  // there after a cancelled export, ready as the chooser's start folder.
  EXPECT_TRUE(std::filesystem::is_empty(backups()));
}

TEST_F(BundleCommandsTest, TheManualBackupLandsInTheBackupsFolder) {
  open_program_deck();
  run(write_deck_bundle_backup_command);
  const auto expected = backups() / ("deck-" + backup_time_stamp(kTestNow) + ".zip");
  EXPECT_TRUE(std::filesystem::is_regular_file(expected));
  // Compares the whole list of calls: the manual backup shows its progress and its message and
  // asks nothing.
  EXPECT_EQ(ui_.calls(), (std::vector{work_progress("Full deck backup", "Writing the deck bundle."),
                                      box(MessageStyle::Information, "Full Deck Backup Written",
                                          "Wrote the full compressed deck backup to:\n\n" +
                                              expected.string() + "\n\nFiles included: 1")}));
}

TEST_F(BundleCommandsTest, AManualBackupThatCannotBeWrittenSaysSo) {
  open_program_deck();
  // Puts a plain file at the path of the backups folder, after the deck is open and before the
  // command needs the folder.
  write_file_in_new_folders(backups(), "not a folder");
  run(write_deck_bundle_backup_command);
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1].title, "Could not write full deck backup");
  EXPECT_EQ(ui_.calls()[1].style, MessageStyle::Error);
}

// ---- Restore ----

TEST_F(BundleCommandsTest, RestoringOverTheOpenDeckAsksBacksUpAndOpensTheRestoredDeck) {
  // The bundle has the open deck's name but two cards instead of three, so the card count and the
  // file's bytes both tell whether the restore took place.
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  ui_.answer_file(bundle);
  ui_.answer_yes_no(true);
  run(restore_deck_bundle_command);

  ASSERT_EQ(ui_.calls().size(), 4u);
  EXPECT_EQ(ui_.calls()[0].chooser->start_folder, backups());
  // The two files are the deck and its review database. The question is compared in full, with No
  // as its default, because a Yes overwrites files.
  EXPECT_EQ(ui_.calls()[1],
            default_no_question(
                "Restore Full Deck?",
                "Restore this full deck bundle?\n\nBundle:\n" + bundle.string() +
                    "\n\nDeck file: deck.brelin-deck\nCards: 2\nAudio files: 0\nFiles: 2\nStudy history: "
                    "included\n\nExisting files in the decks directory will be overwritten. Brelin will "
                    "write a full compressed backup of the current deck before restoring."));
  EXPECT_EQ(ui_.calls()[2], work_progress("Restoring Full Deck", "Restoring the deck bundle."));
  EXPECT_EQ(ui_.calls()[3].title, "Full Deck Restored");
  EXPECT_THAT(
      ui_.calls()[3].text,
      StartsWith("Restored the full deck bundle into:\n\n" + open_deck().string() +
                 "\n\nCards: 2\nAudio files: 0\nStudy history: included\n\nBackup of overwritten deck: " +
                 backups().string()));
  EXPECT_EQ(open_card_count(), 2u);
  EXPECT_EQ(read_file_bytes(open_deck()), numbered_deck(2));
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::WindowTexts, ScreenCallKind::RefreshAfterChange}));
}

// Deck Y is open; a restore of deck X was killed during its moves. Restoring X again finishes that restore
// first, so the reopened deck holds the second bundle's deck and study history alone.
TEST_F(BundleCommandsTest, ARestoreKilledEarlierIsNeverFollowedOverALaterOne) {
  const auto first = make_bundle("x.brelin-deck", 5, true);
  {
    // The review is the mark by which the first bundle's history is known later. The block closes
    // the store before the bundle is written a second time, now with the review in its database.
    auto store = open_review_store(review_db_path_for_deck(dir_ / "source" / "x.brelin-deck"));
    ASSERT_TRUE(store);
    ASSERT_TRUE(record_review(*store, "first bundle", PromptGuess::ProbablyKnow, RecallFeedback::Good, 1));
  }
  ASSERT_TRUE(
      write_deck_bundle(dir_ / "source" / "x.brelin-deck", first,
                        BundleReviewDatabase{review_db_path_for_deck(dir_ / "source" / "x.brelin-deck"),
                                             review_db_path_for_deck(dir_ / "source" / "x.brelin-deck")}));
  // Both bundles are made under the same name in the same folder, so the first is moved out of the
  // way. Removing the source folder gives the second bundle a new database without the review.
  std::filesystem::rename(first, dir_ / "first.zip");
  std::filesystem::remove_all(dir_ / "source");
  const auto second = make_bundle("x.brelin-deck", 2, true);
  open_program_deck();
  ASSERT_TRUE(leave_killed_restore(dir_ / "first.zip", decks(), backups(), 0));

  ui_.answer_file(second);
  ui_.answer_yes_no(true);
  run(restore_deck_bundle_command);
  // The five calls are the chooser, the progress of finishing the earlier restore, the question,
  // the progress of the new restore, and the message.
  ASSERT_EQ(ui_.calls().size(), 5u);
  // The earlier restore is finished before the question, behind the progress dialog.
  EXPECT_EQ(ui_.calls()[1], work_progress("Restoring Full Deck", "Restoring the deck bundle."));
  EXPECT_EQ(ui_.calls()[4].title, "Full Deck Restored");
  EXPECT_EQ(open_card_count(), 2u);
  // Opens the deck once more from disk. If the earlier restore could still be followed, the five
  // cards or the review of the first bundle would show up here.
  const auto restored = decks() / "x.brelin-deck";
  (void)must_open(reopen_deck(restored, Language::English, quiet_options(), services_));
  EXPECT_EQ(read_file_bytes(restored), numbered_deck(2));
  auto store = open_review_store(review_db_path_for_deck(restored));
  ASSERT_TRUE(store);
  EXPECT_EQ(load_review_history(*store, "first bundle").value().size(), 0u);
}

// The names in `folder`, sorted; the open database's write-ahead log files count like any other file.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives the names in no set order, so they are sorted to let two listings be
  // compared. Folders inside are named but not entered.
  std::sort(names.begin(), names.end());
  return names;
}

// A restore of deck X killed after writing its journal, before its first move: the question about deck X is
// asked once that restore is finished, which makes the files the new restore will overwrite.
TEST_F(BundleCommandsTest, TheRestoreQuestionIsWorkedOutAfterAnEarlierRestoreOfTheDeckIsFinished) {
  const auto first = make_bundle("x.brelin-deck", 5, true);
  std::filesystem::rename(first, dir_ / "first.zip");
  std::filesystem::remove_all(dir_ / "source");
  const auto second = make_bundle("x.brelin-deck", 2, true);
  open_program_deck();
  ASSERT_TRUE(leave_killed_restore(dir_ / "first.zip", decks(), backups(), 0));
  // Takes back the moves that the killed restore had already made. The journal and its staging
  // folder differ just in their extension, so the folder's path comes from the journal's, and
  // whichever of the two files is in the decks folder goes back into it.
  for (const auto& item : std::filesystem::directory_iterator(decks())) {
    if (item.path().extension() != ".journal") continue;
    const auto staging = std::filesystem::path(item.path()).replace_extension(".tmp");
    for (const char* moved : {"x.brelin-deck", "x.reviews.sqlite3"})
      if (std::filesystem::exists(decks() / moved)) std::filesystem::rename(decks() / moved, staging / moved);
  }
  // The point of the setup: with no deck X in place, a question worked out too early would find
  // nothing to overwrite and leave out the sentence looked for below.
  ASSERT_FALSE(std::filesystem::exists(decks() / "x.brelin-deck"));

  ui_.answer_file(second);
  ui_.answer_yes_no(true);
  run(restore_deck_bundle_command);
  // Found by its kind and not by position, as the progress of the earlier restore also stands in
  // the list of calls.
  const auto question = std::find_if(ui_.calls().begin(), ui_.calls().end(),
                                     [](const UiCall& call) { return call.kind == UiCallKind::YesNo; });
  ASSERT_NE(question, ui_.calls().end());
  EXPECT_THAT(question->text, HasSubstr("Existing files in the decks directory will be overwritten."));
  EXPECT_EQ(ui_.calls().back().title, "Full Deck Restored");
  EXPECT_EQ(read_file_bytes(decks() / "x.brelin-deck"), numbered_deck(2));
}

// A deck whose audio folder is a link is never restored over: the restore would write wherever it leads.
TEST_F(BundleCommandsTest, ARestoreOverALinkedAudioFolderIsRefusedBeforeTheQuestion) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  write_file_in_new_folders(dir_ / "elsewhere" / "a.wav", "outside");
  // The audio folder of deck.brelin-deck is `deck` beside it. The listing is taken after the link
  // is made, so the link counts as one of the names that must still be there.
  std::filesystem::create_directory_symlink(dir_ / "elsewhere", decks() / "deck");
  const auto names_before = folder_names(decks());
  ui_.answer_file(bundle);
  run(restore_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1].title, "Could not restore full deck");
  const std::string refusal =
      "The deck's audio folder is a link, which a restore would write through to wherever it leads. Brelin "
      "restores no deck whose audio folder is a link.";
  EXPECT_THAT(ui_.calls()[1].text, HasSubstr(refusal));
  // A text that comes back unchanged has no translation, so both languages need an entry for this
  // refusal. Changing its wording means changing the translations with it.
  for (const Language language : {Language::Spanish, Language::Galician})
    EXPECT_NE(translated_text(language, refusal), refusal);
  EXPECT_EQ(read_file_bytes(open_deck()), numbered_deck(3));
  EXPECT_EQ(folder_names(decks()), names_before);
  EXPECT_EQ(read_file_bytes(dir_ / "elsewhere" / "a.wav"), "outside");
}

TEST_F(BundleCommandsTest, AnsweringNoOrCancellingChangesNothing) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // Two runs in one test: the first ends at the cancelled chooser, the second at the No. The list
  // of kinds has no Wait, so neither got as far as the work.
  ui_.answer_file(std::nullopt);
  run(restore_deck_bundle_command);
  ui_.answer_file(bundle);
  ui_.answer_yes_no(false);
  run(restore_deck_bundle_command);
  EXPECT_EQ(ui_kinds(), (std::vector{UiCallKind::FileChooser, UiCallKind::FileChooser, UiCallKind::YesNo}));
  EXPECT_EQ(read_file_bytes(open_deck()), numbered_deck(3));
  EXPECT_EQ(open_card_count(), 3u);
  EXPECT_TRUE(screen_.calls().empty());
}

TEST_F(BundleCommandsTest, ARefusedBundleChangesNothingAndTheDeckStaysStudyable) {
  open_program_deck();
  const auto before = read_file_bytes(open_deck());
  // Besides the deck's bytes the names in the folder are compared, so a journal or staging folder
  // left by the refused restore would be noticed. studyable() comes last, since it starts a pass.
  const auto names_before = folder_names(decks());
  const auto garbage = dir_ / "incoming" / "garbage.zip";
  write_file_in_new_folders(garbage, "this is no archive");
  ui_.answer_file(garbage);
  run(restore_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1].title, "Could not restore full deck");
  EXPECT_THAT(ui_.calls()[1].text,
              StartsWith("Brelin could not restore the full deck bundle from:\n\n" + garbage.string()));
  EXPECT_EQ(read_file_bytes(open_deck()), before);
  EXPECT_EQ(folder_names(decks()), names_before);
  EXPECT_TRUE(studyable());
}

TEST_F(BundleCommandsTest, WithoutABackupsFolderTheRestoreRefusesBeforeAnyChange) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // The restore needs this folder for the backup of the current deck, so it has to stop before the
  // question. The chooser gets an empty start folder, as there is no backups folder to show.
  write_file_bytes(backups(), "a file where the backups folder belongs");
  ui_.answer_file(bundle);
  run(restore_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[0].chooser->start_folder, std::filesystem::path{});
  EXPECT_EQ(ui_.calls()[1].title, "Could not restore full deck");
  EXPECT_THAT(ui_.calls()[1].text, HasSubstr("could not create backup directory " + backups().string()));
  EXPECT_EQ(read_file_bytes(open_deck()), numbered_deck(3));
  EXPECT_EQ(open_card_count(), 3u);
}

TEST_F(BundleCommandsTest, ARunningPassEndsWithItsSummaryBeforeTheRestore) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // Asked here for its side effect, the running pass.
  ASSERT_TRUE(studyable());
  ui_.answer_file(bundle);
  ui_.answer_yes_no(true);
  ui_.answer_session_summary();
  run(restore_deck_bundle_command);
  // The summary comes after the Yes and before the progress dialog: the pass is ended once the
  // restore is agreed to, and before its work starts.
  EXPECT_EQ(ui_kinds(), (std::vector{UiCallKind::FileChooser, UiCallKind::YesNo, UiCallKind::SessionSummary,
                                     UiCallKind::Wait, UiCallKind::Message}));
  EXPECT_FALSE(cell_->borrow()->session);
  EXPECT_EQ(open_card_count(), 2u);
}

// When the restore or the restored deck's opening fails after the open deck's database was detached, the
// program must not go on with the in-memory placeholder.
TEST_F(BundleCommandsTest, AFailedRestoreReopensThePreviousDeck) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // Matches new files exactly one folder below decks(), such as decks/name.tmp/file, where the
  // restore unpacks. The backup goes to program/backups, whose parent is not decks(), so it is
  // still written and the failure comes after it.
  fs_.fails = [this](FsCall call, const std::filesystem::path& path) {
    return call == FsCall::CreateNewFile && path.parent_path().parent_path() == decks();
  };
  ui_.answer_file(bundle);
  ui_.answer_yes_no(true);
  run(restore_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 4u);
  EXPECT_EQ(ui_.calls()[3].title, "Could not restore full deck");
  EXPECT_EQ(open_card_count(), 3u);
  // The screen is drawn again although the restore failed, because the previous deck was opened
  // anew. The pass that starts afterwards shows that a real review store is attached again.
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::WindowTexts, ScreenCallKind::RefreshAfterChange}));
  EXPECT_TRUE(studyable());
}

TEST_F(BundleCommandsTest, WhenNeitherDeckOpensTheUserIsAskedForADeckAsAtStartUp) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  const auto other = decks() / "other.brelin-deck";
  open_program_deck();
  write_file_bytes(other, numbered_deck(1));
  // The first condition stops the restore while it unpacks, the second keeps the previous deck
  // from being read again. The other deck's path matches neither, so it can be opened when the
  // user chooses it.
  fs_.fails = [this](FsCall call, const std::filesystem::path& path) {
    return (call == FsCall::CreateNewFile && path.parent_path().parent_path() == decks()) ||
           (call == FsCall::ReadWholeFile && path == open_deck());
  };
  ui_.answer_file(bundle);
  ui_.answer_yes_no(true);
  ui_.answer_yes_no(true);  // "No Deck Is Open": choose a deck
  ui_.answer_file(other);
  run(restore_deck_bundle_command);
  // The six calls are the chooser, the question, the progress, the error, the question about
  // having no deck, and the second chooser.
  ASSERT_EQ(ui_.calls().size(), 6u);
  EXPECT_EQ(ui_.calls()[3].title, "Could not restore full deck");
  EXPECT_EQ(ui_.calls()[4].title, "No Deck Is Open");
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::NoDeckScreen, ScreenCallKind::WindowTexts,
                                         ScreenCallKind::RefreshAfterChange}));
  EXPECT_EQ(cell_->borrow()->deck_path, other);
}

// The restored deck is the open deck's file: its first reading fails, the second (the previous deck
// reopened) passes or fails as the test says.
TEST_F(BundleCommandsTest, ARestoredDeckThatDoesNotOpenBringsThePreviousDeckBack) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // Armed after the deck is open, so reading 1 is the first one made by the command.
  fail_deck_reads({1});
  ui_.answer_file(bundle);
  ui_.answer_yes_no(true);
  run(restore_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 4u);
  EXPECT_EQ(ui_.calls()[3].title, "Could not open deck");
  EXPECT_EQ(
      ui_.calls()[3].text,
      "Could not read deck file " + open_deck().string() +
          ": refused by the test\n\nNo deck data were loaded. Check that the file exists, that you have "
          "permission to read it, and that it is not locked by another program.");
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::WindowTexts, ScreenCallKind::RefreshAfterChange}));
  EXPECT_EQ(open_card_count(), 2u);  // the deck file itself was restored
  EXPECT_TRUE(studyable());
}

TEST_F(BundleCommandsTest, WhenTheRestoredAndThePreviousDeckFailTheUserMayQuit) {
  const auto bundle = make_bundle("deck.brelin-deck", 2, true);
  open_program_deck();
  // Reading 1 is the restored deck and reading 2 the attempt to go back to the previous one. With
  // both refused, no deck is left to open.
  fail_deck_reads({1, 2});
  ui_.answer_file(bundle);
  ui_.answer_yes_no(true);
  ui_.answer_yes_no(false);  // "No Deck Is Open": quit
  run(restore_deck_bundle_command);
  ASSERT_EQ(ui_.calls().size(), 5u);
  EXPECT_EQ(ui_.calls()[3].title, "Could not open deck");
  EXPECT_EQ(ui_.calls()[4].title, "No Deck Is Open");
  // A No to the question closes the frame straight from the screen without a deck, and no refresh
  // comes in between.
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::NoDeckScreen, ScreenCallKind::CloseFrame}));
  // The empty stand-in store is still in place while the window closes: the tick must not count it.
  EXPECT_TRUE(cell_->borrow_mut()->review_store_is_placeholder);
}

}  // namespace
}  // namespace brelin::test
