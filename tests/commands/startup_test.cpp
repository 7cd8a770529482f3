// The start-up flow without a window: the configured deck with its saved view, and the "No Deck Is Open"
// loop with its questions, the no-deck look it asks for and what it remembers.
#include "commands/startup.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/ready_list_order.h"
#include "commands/ready_screen_flows.h"
#include "settings/credential_store.h"
#include "test_support/scripted_ui_port.h"
#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

// The second card comes first when sorted by prompt, because "2" sorts before "t" after the common
// "What is ". Tests rely on this to tell the saved view's order from the order in the file.
constexpr std::string_view kTwoCards =
    "What is the capital of France?\n---\nParis\n===\nWhat is 2 + 2?\n---\n4\n";

class StartupFlowTest : public ::testing::Test {
 protected:
  // A review database path that is a folder: the deck reads, its database cannot open.
  void break_review_database(std::string_view deck_name) const {
    // Takes the deck's name without its extension, since the database of deck.brelin-deck is
    // deck.reviews.sqlite3. Missing parent folders are made on the way.
    std::filesystem::create_directories(dir_ / ("decks/" + std::string(deck_name) + ".reviews.sqlite3"));
  }
  // Reads brelin.ini from disk at each call, so it shows what a start has stored and not what the
  // start holds in memory. A file that fails to load gives no config.
  std::optional<AppConfig> read_config() const {
    auto loaded = load_settings(settings_);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }
  // The plain road: nothing is prepared ahead, and the deck is opened and checked within this
  // call. The config is read here, so a test has to write brelin.ini before calling it.
  std::optional<AppState> start() {
    StartupContext context{settings_, services_, Language::English, {}, read_config()};
    return open_startup_state(screen_, ui_, context);
  }
  // As the program starts: the configured deck's database checked on a thread of its own, and the deck
  // opened on another.
  std::optional<AppState> start_with_check_ahead() {
    const auto config = read_config();
    // Declared before the context, which keeps a pointer to it. Being destroyed after the context,
    // it is there for as long as the context can refer to it.
    OpeningAhead ahead;
    (void)start_configured_deck_check(ahead, config, services_);
    // The check, the context and the opening share one copy of the config, so they work on the
    // same deck. The check is started first, and what the opening thread produced is taken out of
    // `ahead` and handed to the start.
    StartupContext context{settings_, services_, Language::English, {}, config, &ahead};
    start_configured_deck_opening(context);
    return open_startup_state(screen_, ui_, context, ahead.take_opened());
  }
  // Gives the text of each no-deck look in the order shown, leaving out other screen calls such as
  // ShowFrame.
  std::vector<std::string> no_deck_texts() const {
    std::vector<std::string> texts;
    for (const ScreenCall& call : screen_.calls()) {
      if (call.kind == ScreenCallKind::NoDeckScreen) texts.push_back(call.text);
    }
    return texts;
  }

  // The order of these members counts. The program location, the services and the settings are
  // built from the ones above them, and services_ keeps the address of program_; members are
  // destroyed in reverse, so the folder goes last.
  TempDir dir_;
  FixedProgramLocation program_{dir_ / "brelin"};
  AppServices services_{&system_wall_clock(), &system_file_system(), &program_};
  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "brelin.ini", credentials_};
  ScriptedUiPort ui_;
  RecordingScreenPort screen_;
};

TEST_F(StartupFlowTest, TheConfiguredDeckOpensWithItsSavedViewAndNoQuestion) {
  dir_.write("decks/mine.brelin-deck", kTwoCards);
  dir_.write("brelin.ini", "[state]\nlast_open_deck = " + (dir_ / "decks/mine.brelin-deck").string() +
                               "\nready_card_sort = prompt-text\nready_card_sort_direction = descending\n");
  auto state = start();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->deck_path, dir_ / "decks/mine.brelin-deck");
  EXPECT_EQ(state->ready_card_sort, ReadyCardSort::PromptText);
  EXPECT_EQ(state->ready_card_sort_direction, SortDirection::Descending);
  EXPECT_EQ(compute_ready_list_order(*state).size(), 2u);
  // A start that works asks nothing and draws nothing itself; the first draw is left to the
  // window.
  EXPECT_TRUE(ui_.calls().empty());
  EXPECT_TRUE(screen_.calls().empty());
  // The default deck is not created on the side when the configured one can be opened.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "decks/deck.brelin-deck"));
}

// A journal of the deck that cannot be followed: the start (with its check ahead) opens the deck and leaves
// the box for the wired window, once its ready screen is drawn (tests/frame/startup_test.cpp).
TEST_F(StartupFlowTest, AnInterruptedRestoreThatCannotBeFinishedIsLeftForTheWiredWindowToTell) {
  using namespace std::string_literals;
  dir_.write("decks/mine.brelin-deck", kTwoCards);
  // The s suffix is needed: the journal contains zero bytes, and as a plain C string the text
  // would end at the first one.
  dir_.write("decks/.brelin-restore-9-0.journal", "brelin-restore-journal-1\0mine.brelin-deck\0\0f"s);
  dir_.write("brelin.ini", "[state]\nlast_open_deck = " + (dir_ / "decks/mine.brelin-deck").string() + "\n");
  auto state = start_with_check_ahead();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->deck.cards().size(), 2u);
  // The message travels in the state instead of a box, since at this point there is no finished
  // window to show it over.
  ASSERT_TRUE(state->opening_notice);
  EXPECT_TRUE(state->opening_notice->ends_with("No backup of the deck from before that restore is known."));
  EXPECT_TRUE(ui_.calls().empty());
  EXPECT_TRUE(screen_.calls().empty());
}

// The C library reads the time zone from the environment as the ZIP library converts each entry's time, so an
// opening that reads or writes a ZIP file is known before it starts, to keep it from the toolkit's start.
TEST_F(StartupFlowTest, AnOpeningThatReadsOrWritesAZipFileIsKnownBeforeItStarts) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string settings;
    bool interrupted_restore;
    bool uses_zip;
  };
  // The first two rows differ in the backup policy alone. The third has a journal, which makes the
  // opening count as one that uses a ZIP file.
  const Case cases[] = {
      {"backups off", "automatic_full_deck_backup_policy = off\n", false, false},
      {"a daily backup", "automatic_full_deck_backup_policy = daily\n", false, true},
      {"an interrupted restore", "", true, true},
  };
  dir_.write("decks/mine.brelin-deck", kTwoCards);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const auto journal = dir_ / "decks/.brelin-restore-9-0.journal";
    // Clears the journal of an earlier round, so that a row without an interrupted restore really
    // has none.
    std::filesystem::remove(journal);
    if (each.interrupted_restore)
      write_file_bytes(journal, "brelin-restore-journal-1\0mine.brelin-deck\0\0f"s);
    dir_.write("brelin.ini", "[settings]\n" + each.settings + "[state]\nlast_open_deck = " +
                                 (dir_ / "decks/mine.brelin-deck").string() + "\n");
    const auto config = read_config();
    ASSERT_TRUE(config);
    // The settings read from the file go in as well here, where start() passes empty ones, because
    // the backup policy under test is one of them.
    const StartupContext context{settings_, services_, Language::English, config->settings, config};
    EXPECT_EQ(configured_opening_uses_zip(context), each.uses_zip);
  }
}

// The card list is computed once at start-up, by the first draw: the opening leaves the selection to it.
TEST_F(StartupFlowTest, TheOpeningLeavesTheSelectionToTheFirstDrawWhichTakesTheSavedViewsTopRow) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  dir_.write("brelin.ini", "[state]\nready_card_sort = prompt-text\n");
  auto state = start_with_check_ahead();
  ASSERT_TRUE(state);
  // A key set here would mean that the opening had worked out the card list itself, and the first
  // draw would then do it a second time.
  EXPECT_FALSE(state->selected_item_key);
  // The state is moved into the cell, so from here on it has to be read through the cell.
  const AppStateCell cell = make_app_state_cell(std::move(*state));
  refresh_ready_screen_keeping_selection_shown(cell, screen_);
  EXPECT_EQ(cell->borrow()->selected_item_key, "card:2");  // "What is 2 + 2?" sorts first
  ASSERT_TRUE(screen_.drawn() && screen_.drawn()->ready);
  // Row 0 belongs to the second card of the file, so the row counts in the sorted view and not in
  // the deck.
  EXPECT_EQ(screen_.drawn()->ready->selected_row, 0u);
}

// The saved view decides the first selection: its top row, or nothing when it shows no card.
TEST_F(StartupFlowTest, TheFirstDrawSelectsTheSavedViewsTopRowOrNothing) {
  struct Case {
    const char* name;
    std::string_view deck;
    std::string_view ini;
    std::optional<std::string> key;
  };
  // The cards are Q2, Q1 and Q1. The duplicate-prompts filter hides card 1 and shows cards 2 and
  // 3, so the top row is card:2 although the file starts with another card.
  constexpr std::string_view kDuplicatedPrompt = "Q2\n---\nB\n===\nQ1\n---\nA\n===\nQ1\n---\nC\n";
  const Case cases[] = {
      {"an empty deck", "", "[state]\nready_card_sort = prompt-text\n", std::nullopt},
      {"a filter that shows no card", kTwoCards, "[state]\nready_card_filter = flagged\n", std::nullopt},
      {"a filter that hides the first card", kDuplicatedPrompt,
       "[state]\nready_card_filter = duplicate-prompts\n", "card:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("decks/deck.brelin-deck", c.deck);
    // Each row brings a different deck under the same name, so the database of the row before is
    // removed. Doing so is no error in the first round, when there is none.
    std::filesystem::remove(dir_ / "decks/deck.reviews.sqlite3");
    dir_.write("brelin.ini", c.ini);
    auto state = start_with_check_ahead();
    ASSERT_TRUE(state);
    const AppStateCell cell = make_app_state_cell(std::move(*state));
    refresh_ready_screen_keeping_selection_shown(cell, screen_);
    EXPECT_EQ(cell->borrow()->selected_item_key, c.key);
    ASSERT_TRUE(screen_.drawn() && screen_.drawn()->ready);
    // With nothing shown there must be no selected row at all; a 0 would point at a row that does
    // not exist.
    EXPECT_EQ(screen_.drawn()->ready->selected_row, c.key ? std::optional<std::size_t>(0) : std::nullopt);
  }
}

TEST_F(StartupFlowTest, AMissingLastDeckOpensTheDefaultDeckAndTheStatusNamesTheMissingOne) {
  const auto gone = dir_ / "decks/gone.brelin-deck";
  dir_.write("brelin.ini", "[state]\nlast_open_deck = " + gone.string() + "\n");
  const auto state = start();
  ASSERT_TRUE(state);
  // No deck file was written, so the default deck is made new by this start.
  EXPECT_EQ(state->deck_path, dir_ / "decks/deck.brelin-deck");
  // The user is told in the status line and not by a question, because the start can go on without
  // an answer.
  EXPECT_EQ(state->status_text,
            "The last open deck " + gone.string() + " was not found, so the default deck opened instead.");
  EXPECT_TRUE(ui_.calls().empty());
}

TEST_F(StartupFlowTest, TheLastOpenDeckFoundLeavesTheStatusAsTheOpeningSetIt) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  // The configured deck is the default deck itself. Its being opened must not be mistaken for the
  // fallback, which would add the message about a deck that was not found.
  dir_.write("brelin.ini", "[state]\nlast_open_deck = " + (dir_ / "decks/deck.brelin-deck").string() + "\n");
  const auto state = start();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status_text, "");
}

TEST_F(StartupFlowTest, ABrokenDeckAsksNoDeckIsOpenAndNoQuitsWithoutWriting) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database("deck");
  // One answer is enough: No ends the loop, and start() then returns no state, which stands for
  // quitting.
  ui_.answer_yes_no(false);
  EXPECT_FALSE(start());
  ASSERT_EQ(ui_.calls().size(), 1U);
  EXPECT_EQ(ui_.calls()[0].title, "No Deck Is Open");
  EXPECT_TRUE(
      ui_.calls()[0].text.starts_with("Brelin could not finish startup.\n\nNo deck is currently open.\n\n"));
  // The reason names the database and not just the deck, since the deck file itself can be read
  // here.
  EXPECT_NE(ui_.calls()[0].text.find("Review database: " + (dir_ / "decks/deck.reviews.sqlite3").string()),
            std::string::npos);
  EXPECT_TRUE(ui_.calls()[0].text.ends_with("Choose Yes to open a deck, or No to quit Brelin."));
  // The no-deck look before the frame shows, then again before each question.
  ASSERT_EQ(screen_.calls().size(), 3U);
  EXPECT_EQ(screen_.calls()[1].kind, ScreenCallKind::ShowFrame);
  // Together with ShowFrame in between this accounts for the three screen calls: the look, the
  // frame, and the look again for the single question.
  EXPECT_EQ(no_deck_texts().size(), 2U);
  EXPECT_TRUE(no_deck_texts()[0].starts_with("Unable to start review.")) << no_deck_texts()[0];
  // No brelin.ini existed before, so its absence shows that a start given up on stores nothing.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "brelin.ini"));
}

// The window's texts come from the settings the start holds: the loop's deck is in them as in the file.
TEST_F(StartupFlowTest, TheDeckTheLoopRemembersIsInTheSettingsTheStartHolds) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database("deck");
  std::string ini = "[state]\n";
  // Eight recent decks are stored already, so adding the chosen one makes nine. Both lists must
  // come back to eight, and by dropping the same entry.
  for (int i = 1; i <= 8; ++i) ini += "recent_deck = /d/" + std::to_string(i) + ".brelin-deck\n";
  dir_.write("brelin.ini", ini);
  const auto chosen = dir_ / "decks/new.brelin-deck";
  ui_.answer_yes_no(true);
  ui_.answer_file(chosen);
  // The chosen file does not exist yet, so a second question asks whether to create it.
  ui_.answer_yes_no(true);
  // Built here and not through start(), because the test looks into the context after the start
  // has changed it.
  StartupContext context{settings_, services_, Language::English, {}, read_config()};
  ASSERT_TRUE(open_startup_state(screen_, ui_, context));
  const auto stored = read_config();
  ASSERT_TRUE(stored && context.config);
  EXPECT_EQ(context.config->last_open_deck, chosen);
  // The list in memory is compared with the one read back from the file. If just the file were
  // updated, the window would build its texts from an outdated list.
  EXPECT_EQ(context.config->recent_decks, stored->recent_decks);
  EXPECT_EQ(context.config->recent_decks.size(), 8U);
}

TEST_F(StartupFlowTest, TheLoopAsksAgainAfterCancelAndNoThenCreatesTheChosenDeckAndRemembersIt) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database("deck");
  const auto chosen = dir_ / "decks/new.brelin-deck";
  ui_.answer_yes_no(true);  // open a deck
  // No file stands for a cancelled chooser. It leads back to the question and does not end the
  // program.
  ui_.answer_file(std::nullopt);
  ui_.answer_yes_no(true);
  ui_.answer_file(chosen);
  ui_.answer_yes_no(false);  // do not create it
  ui_.answer_yes_no(true);
  ui_.answer_file(chosen);
  ui_.answer_yes_no(true);  // create it
  const auto state = start();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->deck_path, chosen);
  std::vector<std::string> questions;
  for (const UiCall& call : ui_.calls()) {
    if (call.title == "No Deck Is Open") questions.push_back(call.text);
  }
  ASSERT_EQ(questions.size(), 3U);
  // Neither a cancelled chooser nor a refused creation is a failure, so the reason shown at the
  // start is kept word for word.
  EXPECT_EQ(questions[0], questions[2]);
  // Call 0 is the question and call 1 the first chooser. It starts in the folder of the deck that
  // failed and offers that deck's name.
  const auto& chooser = ui_.calls()[1].chooser;
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->start_folder, dir_ / "decks");
  EXPECT_EQ(chooser->file_name, "deck.brelin-deck");
  const auto config = read_config();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->last_open_deck, chosen);
  ASSERT_FALSE(config->recent_decks.empty());
  // The newest deck goes to the front of the recent ones.
  EXPECT_EQ(config->recent_decks.front(), chosen);
}

TEST_F(StartupFlowTest, AChosenDeckThatFailsBecomesTheNextReason) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database("deck");
  dir_.write("decks/other.brelin-deck", kTwoCards);
  break_review_database("other");
  ui_.answer_yes_no(true);
  ui_.answer_file(dir_ / "decks/other.brelin-deck");
  ui_.answer_yes_no(false);
  EXPECT_FALSE(start());
  // The question, the chooser, and the question again; both decks have a database that cannot be
  // opened.
  ASSERT_EQ(ui_.calls().size(), 3U);
  EXPECT_NE(ui_.calls()[2].text.find("other.reviews.sqlite3"), std::string::npos);
  // The second text gives the failure of the chosen deck in place of the first reason, and the
  // sentence about no open deck goes with it.
  EXPECT_EQ(ui_.calls()[2].text.find("No deck is currently open."), std::string::npos);
  EXPECT_NE(no_deck_texts().back().find("other.reviews.sqlite3"), std::string::npos);
}

TEST_F(StartupFlowTest, ADatabaseCheckedAheadOpensOrStopsTheStartAsItsOwnCheckWould) {
  // Before the deck file is written there is no database either, so no check is started and the
  // call says so with false.
  OpeningAhead nothing_ahead;
  EXPECT_FALSE(start_configured_deck_check(nothing_ahead, read_config(), services_))
      << "a deck made anew has nothing to check";
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  // This start creates the review database, which gives the check ahead in the next line a real
  // file to work on.
  ASSERT_TRUE(start());
  ASSERT_TRUE(start_with_check_ahead());
  EXPECT_TRUE(ui_.calls().empty());

  const auto db = dir_ / "decks/deck.reviews.sqlite3";
  // 4096 bytes of "x" lack the header that SQLite expects at the start of a file, so it is refused
  // as not being a database.
  const std::string damaged(4096, 'x');
  dir_.write("decks/deck.reviews.sqlite3", damaged);
  ui_.answer_yes_no(false);
  EXPECT_FALSE(start_with_check_ahead());
  ASSERT_EQ(ui_.calls().size(), 1U);
  EXPECT_NE(ui_.calls()[0].text.find("review database integrity check failed: file is not a database"),
            std::string::npos)
      << ui_.calls()[0].text;
  // An unreadable deck still speaks first, as it did before the database was opened at all.
  dir_.write("decks/deck.brelin-deck", "Q\n---\nA\n=0x=\n");
  // Now the deck and its database are both broken. Although the check ahead may have found the
  // database's fault by then, the message has to be about the deck.
  ui_.answer_yes_no(false);
  EXPECT_FALSE(start_with_check_ahead());
  ASSERT_EQ(ui_.calls().size(), 2U);
  EXPECT_NE(ui_.calls()[1].text.find("Could not parse deck file"), std::string::npos) << ui_.calls()[1].text;
  // Both failed starts must leave the damaged file byte for byte as it was, since it may be all
  // the user has left of the reviews.
  EXPECT_EQ(read_file_bytes(db), damaged);
}

TEST_F(StartupFlowTest, SettingsLinesLeftOutAreToldInTheStatusLine) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  // None, one and two lines: no message for 0, then the singular and the plural form, which differ
  // in more than the number.
  for (
      const auto& [lines, expected] :
      {std::pair<std::size_t, std::string>{0, ""},
       {1,
        "1 line of brelin.ini was left out: it was not valid UTF-8 text or belonged to a section whose header "
        "was not; the other settings were read."},
       {2,
        "2 lines of brelin.ini were left out: they were not valid UTF-8 text or belonged to a section whose "
        "header was not; the other settings were read."}}) {
    // The null pointer stands for no work done ahead; the count of left-out lines follows it.
    StartupContext context{settings_, services_, Language::English, {}, read_config(), nullptr, lines};
    const auto state = open_startup_state(screen_, ui_, context);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status_text, expected);
  }
}

// A second start on one program folder ends before it reads anything there, in the language brelin.ini
// chooses; the first start keeps its lock.
TEST_F(StartupFlowTest, ASecondStartOnTheSameProgramFolderSaysSoAndEnds) {
  const FixedEnvironment environment;
  // `first` lives until the end of the test, so the folder stays locked while the second start is
  // tried.
  auto first = lock_program_folder_for_start(program_);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->is_held());

  dir_.write("brelin.ini", "[settings]\nlanguage = es\n");
  // An empty result means that another start holds the folder. It differs from a result that is
  // not held, with which the program goes on.
  EXPECT_FALSE(lock_program_folder_for_start(program_));
  // The second start has no settings loaded, so the language for its message is looked up
  // separately; brelin.ini asks for Spanish here.
  say_program_already_running(ui_, program_, environment, system_file_system());
  ASSERT_EQ(ui_.calls().size(), 1U);
  EXPECT_EQ(ui_.calls()[0].style, MessageStyle::Information);
  EXPECT_EQ(ui_.calls()[0].title, "Brelin ya se está ejecutando");
  EXPECT_EQ(ui_.calls()[0].text, "Brelin ya se está ejecutando con la carpeta del programa " +
                                     dir_.path().string() +
                                     ".\n\nCambia a su ventana: dos instancias de Brelin con la misma "
                                     "carpeta del programa sobrescribirían cada una los cambios de "
                                     "la otra.");
  // The refused start must not have created the decks folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "decks"));
}

// A folder that cannot hold the lock file (read-only, say) starts without one; its saves report themselves,
// and the status line says that a second start there would not be stopped.
TEST_F(StartupFlowTest, AProgramFolderThatCannotBeLockedStartsUnlocked) {
  // The folder "missing" does not exist, so the lock file cannot be created in it, and the
  // system's error 2 ends up in the message.
  const FixedProgramLocation nowhere(dir_ / "missing" / "brelin");
  auto claimed = lock_program_folder_for_start(nowhere);
  // There is a result, so the start may go on, but it holds no lock and can say why not.
  ASSERT_TRUE(claimed);
  EXPECT_FALSE(claimed->is_held());
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  StartupContext context{settings_, services_, Language::English, {}, read_config()};
  context.folder_not_locked = claimed->why_not_held();
  const auto state = open_startup_state(screen_, ui_, context);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status_text,
            "A second Brelin started on this program folder would not be stopped: Brelin could not lock " +
                (dir_ / "missing" / "brelin.lock").string() + ": No such file or directory (os error 2).");
}

// Whatever takes the lock file's name, the program starts; a lock file it may only read still guards the
// folder, and anything else is named in the status line. A link is never followed: the file it names may
// belong to another program, whose own lock Brelin must not take.
TEST_F(StartupFlowTest, EachKindOfLockFileStartsAndTheStatusLineSaysWhatGuardsTheFolder) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  const std::filesystem::path lock = dir_ / "brelin.lock";
  const std::filesystem::path foreign = dir_ / "foreign.lock";
  const std::string unguarded = "A second Brelin started on this program folder would not be stopped: ";
  // The file is written first and its mode set afterwards, because a mode without write permission
  // would stop the writing.
  const auto with_mode = [&lock](std::filesystem::perms mode) {
    write_file_bytes(lock, "");
    std::filesystem::permissions(lock, mode);
  };
  // Whoever may read a file can lock it; root may read every file.
  const bool reads_unreadable_files = ::geteuid() == 0;
  // `make` puts something under the lock file's name, and `status` is the line expected for it. A
  // pipe needs care: a plain open of one can wait for the other end, which would hang the start.
  const struct {
    const char* name;
    std::function<void()> make;
    std::string status;  // empty: the lock is held
  } rows[] = {
      {"none yet", [] {}, ""},
      {"a file of this program",
       [&] { with_mode(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write); }, ""},
      {"a read-only file",
       [&] { with_mode(std::filesystem::perms::owner_read | std::filesystem::perms::group_read); }, ""},
      {"a file no one may open", [&] { with_mode(std::filesystem::perms::none); },
       reads_unreadable_files
           ? ""
           : unguarded + "Brelin could not lock " + lock.string() + ": Permission denied (os error 13)."},
      {"a folder", [&] { std::filesystem::create_directory(lock); },
       unguarded + "the lock file " + lock.string() + " is a folder."},
      {"a dangling link", [&] { std::filesystem::create_symlink(dir_ / "gone", lock); },
       unguarded + "the lock file " + lock.string() + " is a symbolic link, which Brelin does not follow."},
      {"a link to another file",
       [&] {
         // The content serves as a marker; it is compared after the loop to show that the file
         // behind the link was not written to.
         write_file_bytes(foreign, "another program's");
         std::filesystem::create_symlink(foreign, lock);
       },
       unguarded + "the lock file " + lock.string() + " is a symbolic link, which Brelin does not follow."},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       unguarded + "the lock file " + lock.string() + " is not a regular file."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // remove_all clears a folder as well as a file, and it removes a link itself without touching
    // what the link names.
    std::filesystem::remove_all(lock);
    row.make();
    auto claimed = lock_program_folder_for_start(program_);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->is_held(), row.status.empty());
    // A reason is present exactly when the lock is not held, so the status line can rely on the
    // reason alone.
    EXPECT_EQ(claimed->why_not_held().has_value(), !row.status.empty());
    if (claimed->is_held()) {
      // While the lock is held a second claim is refused, even within one process. This is also
      // what shows that a read-only lock file still guards the folder.
      EXPECT_FALSE(lock_program_folder_for_start(program_));
    }
    // Boxes of earlier rows stay in the record, so the count is taken before the start and
    // compared after it.
    const std::size_t boxes = ui_.calls().size();
    StartupContext context{settings_, services_, Language::English, {}, read_config()};
    context.folder_not_locked = claimed->why_not_held();
    const auto state = open_startup_state(screen_, ui_, context);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status_text, row.status);
    EXPECT_EQ(ui_.calls().size(), boxes);
  }
  EXPECT_EQ(read_file_bytes(foreign), "another program's");
}

TEST_F(StartupFlowTest, TheUnguardedFolderIsToldInTheInterfaceLanguage) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  const std::filesystem::path lock = dir_ / "brelin.lock";
  std::filesystem::create_directory(lock);
  // One claim serves both languages: it carries the reason, and the sentence is put together by
  // the start in the context's language.
  auto claimed = lock_program_folder_for_start(program_);
  ASSERT_TRUE(claimed);
  for (const auto& [language, status] : {
           std::pair{Language::Spanish,
                     "No se impediría que otro Brelin se iniciara con esta carpeta del "
                     "programa: el archivo de bloqueo " +
                         lock.string() + " es una carpeta."},
           std::pair{Language::Galician,
                     "Non se impediría que outro Brelin se iniciase con este cartafol do "
                     "programa: o ficheiro de bloqueo " +
                         lock.string() + " é un cartafol."},
       }) {
    StartupContext context{settings_, services_, language, {}, read_config()};
    context.folder_not_locked = claimed->why_not_held();
    const auto state = open_startup_state(screen_, ui_, context);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status_text, status);
  }
}

// A brelin.ini that could not be read, or read without its lock, is told in the interface language.
TEST_F(StartupFlowTest, SettingsReadWithoutFileOrLockAreToldInTheInterfaceLanguage) {
  dir_.write("decks/deck.brelin-deck", kTwoCards);
  const std::filesystem::path ini = dir_ / "brelin.ini";
  const std::filesystem::path lock = dir_ / "brelin.ini.lock";
  // Both errors are made by hand, so neither a damaged brelin.ini nor a second process is needed.
  // The detail "not a regular file" is plain text and stays in English inside the translated
  // sentences.
  const SettingsError not_read{SettingsError::Kind::CouldNotRead, ini, "not a regular file",
                               Language::English};
  const ProgramFolderLockError not_locked{ProgramFolderLockError::Kind::HeldElsewhere, lock, {}};
  // When both things went wrong one status line tells both: first the lock that another process
  // holds, then the settings that could not be read.
  for (const auto& [language, status] : {
           std::pair{
               Language::English,
               "A change of settings made now could overwrite one that another Brelin makes at the same "
               "time: another process holds the lock " +
                   lock.string() + ". Brelin started with the default settings: it could not read " +
                   ini.string() + ": not a regular file."},
           std::pair{Language::Spanish,
                     "Un cambio de configuración hecho ahora podría sobrescribir otro que haga a la vez otro "
                     "Brelin: otro proceso tiene el bloqueo " +
                         lock.string() +
                         ". Brelin se inició con la configuración predeterminada: no pudo leer " +
                         ini.string() + ": not a regular file."},
           std::pair{
               Language::Galician,
               "Un cambio de configuración feito agora podería sobrescribir outro que faga ao mesmo tempo "
               "outro Brelin: outro proceso ten o bloqueo " +
                   lock.string() +
                   ". Brelin iniciouse coa configuración predeterminada: non puido "
                   "ler " +
                   ini.string() + ": not a regular file."},
       }) {
    StartupContext context{settings_, services_, language, {}, read_config()};
    context.settings_not_read = not_read;
    context.settings_not_locked = not_locked;
    const auto state = open_startup_state(screen_, ui_, context);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status_text, status);
  }
}

}  // namespace
}  // namespace brelin::test
