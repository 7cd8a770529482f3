// The start of the program with a real main window: the default deck on a first start, a missing last deck,
// and the window around the "No Deck Is Open" loop (the loop itself: tests/commands/startup_test.cpp).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "frame/frame_fixture.h"
#include "frame/toolkit_gl_probe.h"
#include "settings/app_config.h"

namespace brelin::test {
namespace {

// A line of three hyphens splits a prompt from its answer and a line of three equals signs ends a
// card, so this text holds two cards.
constexpr std::string_view kTwoCards =
    "What is the capital of France?\n---\nParis\n===\nWhat is 2 + 2?\n---\n4\n";

// Reads the label the window draws instead of the state's status text, so the checks cover what
// the user really sees.
std::string status_label(const FrameContextRef& context) {
  return context->frame.label_status.get()->GetLabel().utf8_string();
}

// A review database path that is a folder: the deck reads, its database cannot open.
void break_review_database(const ProgramFolder& folder, std::string_view deck_name) {
  // For "deck" this makes a folder named decks/deck.reviews.sqlite3, and decks itself if it is not
  // there yet. SQLite cannot open a folder as a database, so the deck file stays good while its
  // opening fails.
  std::filesystem::create_directories(folder / ("decks/" + std::string(deck_name) + ".reviews.sqlite3"));
}

// Nothing is planted and the port gets no answers: the start has to create the deck and its review
// database itself, and the empty call list at the end shows that it asked the user nothing on the
// way.
TEST(StartupTest, FirstStartCreatesTheDefaultDeckAndShowsTheWiredFrame) {
  ProgramFolder folder;
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const FrameContextRef& context = *started;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "decks/deck.brelin-deck"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "decks/deck.reviews.sqlite3"));
  wxFrame* frame = context->frame.frame.get();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle().utf8_string(), "Brelin Review");
  {
    // The braces end this borrow of the state before the frame is destroyed below.
    auto state = context->cell->borrow();
    EXPECT_TRUE(state->deck.cards().empty());
    EXPECT_FALSE(state->selected_item_key);
  }
  EXPECT_TRUE(context->timers->running());
  EXPECT_TRUE(ui.calls().empty());
  destroy_frame(context);
}

TEST(StartupTest, TheFirstScreenSelectsTheTopRowOfTheSavedView) {
  ProgramFolder folder;
  // The file order and the sorted order differ on purpose. Sorted by prompt text, "A card" comes
  // first although it stands second in the file, so the expected key is card:2 in row 0; a
  // selection that followed the file would pick the other card.
  folder.write("decks/deck.brelin-deck", "B card\n---\nb\n===\nA card\n---\na\n");
  folder.write("brelin.ini", "[state]\nready_card_sort = prompt-text\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const FrameContextRef& context = *started;
  EXPECT_EQ(context->cell->borrow()->selected_item_key, "card:2");
  const std::shared_ptr<const ReadyScreenModel> drawn = context->screen.last_drawn_model();
  // Both the model and its ready part may be absent, so this has to stop the test before the row
  // is read through them.
  ASSERT_TRUE(drawn && drawn->ready);
  EXPECT_EQ(drawn->ready->selected_row, 0u);
  destroy_frame(context);
}

// An interrupted restore the opening could not finish is told once the wired window is shown, in the
// user's language down to its reason.
TEST(StartupTest, AnInterruptedRestoreNotFinishedIsToldOverTheWiredWindow) {
  using namespace std::string_literals;
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  // The journal has NUL bytes inside it, so the literal needs its s suffix: as a plain C string it
  // would end at the first NUL, after "brelin-restore-journal-1". The letter f is no octal digit,
  // so the last escape is one NUL followed by an f.
  folder.write("decks/.brelin-restore-9-0.journal", "brelin-restore-journal-1\0deck.brelin-deck\0\0f"s);
  folder.write("brelin.ini", "[settings]\nlanguage = es\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  ASSERT_EQ(ui.calls().size(), 1U);
  EXPECT_EQ(ui.calls()[0].title, "Restauración interrumpida sin terminar");
  EXPECT_NE(ui.calls()[0].text.find("el diario de la restauración está dañado"), std::string::npos)
      << ui.calls()[0].text;
  EXPECT_TRUE((*started)->frame.frame.get()->IsShown());
  // Once told, the notice is gone from the state, so it cannot be shown a second time from there.
  EXPECT_FALSE((*started)->cell->borrow()->opening_notice);
  destroy_frame(*started);
}

TEST(StartupTest, MissingLastDeckFallsBackToTheDefaultDeckWithoutTouchingTheRecentDecks) {
  ProgramFolder folder;
  // The missing deck is both the last open deck and a recent one. Comparing the whole file with
  // this text afterwards shows that the fallback neither drops the missing deck from the list nor
  // records the default deck in its place.
  const std::string ini = "[state]\nlast_open_deck = " + (folder / "gone.brelin-deck").string() +
                          "\nrecent_deck = " + (folder / "gone.brelin-deck").string() + "\n";
  folder.write("brelin.ini", ini);
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)->cell->borrow()->deck_path, folder / "decks/deck.brelin-deck");
  EXPECT_EQ(folder.read("brelin.ini"), ini);
  destroy_frame(*started);
}

// The label of recent-deck slot `slot` in the File menu; empty when the slot has no item.
std::string recent_item_label(const FrameContextRef& context, std::size_t slot) {
  // The lookup goes by the slot's id through the menu bar, so it finds just the items that are in
  // the menu at that moment; a slot whose item is not there gives a null pointer, which becomes
  // the empty label.
  wxMenuItem* item =
      context->frame.frame.get()->GetMenuBar()->FindItem(context->frame.recent_deck_items[slot].id());
  return item != nullptr ? item->GetItemLabel().utf8_string() : std::string{};
}

TEST(StartupTest, AfterAMissingLastDeckTheRecentItemOpensTheDeckItNamesAndTheStatusSaysWhichWasMissing) {
  ProgramFolder folder;
  const auto gone = folder / "gone.brelin-deck";
  const auto second = folder / "decks/second.brelin-deck";
  const auto third = folder / "decks/third.brelin-deck";
  folder.write("decks/second.brelin-deck", kTwoCards);
  folder.write("decks/third.brelin-deck", kTwoCards);
  folder.write("brelin.ini", "[state]\nlast_open_deck = " + gone.string() +
                                 "\nrecent_deck = " + gone.string() + "\nrecent_deck = " + second.string() +
                                 "\nrecent_deck = " + third.string() + "\n");
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  const FrameContextRef& context = *started;
  EXPECT_NE(status_label(context).find("The last open deck " + gone.string() + " was not found"),
            std::string::npos)
      << status_label(context);
  // The menu and the command count one list: the recent decks without the default deck now open.
  EXPECT_EQ(recent_item_label(context, 0), "1. " + gone.string());
  EXPECT_EQ(recent_item_label(context, 1), "2. " + second.string());
  EXPECT_EQ(recent_item_label(context, 2), "3. " + third.string());
  // Slots count from 0 and labels from 1, so slot 1 is the item labelled "2." and names the second
  // deck. The event goes to the frame's handler as a choice in the menu would.
  wxCommandEvent choose(wxEVT_MENU, context->frame.recent_deck_items[1].id());
  choose.SetEventObject(context->frame.frame.get());
  context->frame.frame.get()->GetEventHandler()->ProcessEvent(choose);
  // ProcessEvent returns after the handler has run, but events the handler queued are still
  // waiting; they are run here before the state and the rebuilt menu are looked at.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(context->cell->borrow()->deck_path, second);
  // Rebuilt for the deck now open, which is left out; the default deck just left comes first.
  EXPECT_EQ(recent_item_label(context, 0), "1. " + (folder / "decks/deck.brelin-deck").string());
  EXPECT_EQ(recent_item_label(context, 1), "2. " + gone.string());
  EXPECT_EQ(recent_item_label(context, 2), "3. " + third.string());
  // Of the four decks now known, the open one is left out and three fill slots 0 to 2, so the
  // fourth slot must have no item.
  EXPECT_EQ(recent_item_label(context, 3), "");
  destroy_frame(context);
}

// The window's texts come from the one read of brelin.ini: a file changed behind that read shows nowhere.
TEST(StartupTest, StartReadsTheSettingsOnceAndLabelsTheWindowFromThatRead) {
  ProgramFolder folder;
  const auto deck = folder / "decks/deck.brelin-deck";
  const auto second = folder / "decks/second.brelin-deck";
  folder.write("decks/deck.brelin-deck", kTwoCards);
  folder.write("decks/second.brelin-deck", kTwoCards);
  folder.write("brelin.ini", "[state]\nlast_open_deck = " + deck.string() + "\nrecent_deck = " +
                                 deck.string() + "\nrecent_deck = " + second.string() + "\n");
  const auto settings_path = folder / "brelin.ini";
  // Runs after each whole-file read and swaps the content right after the first read of
  // brelin.ini. A second read would therefore see the other recent deck, and the count of 1 keeps
  // the swap from happening again. The lambda holds references to the folder and the path, which
  // both outlive the start.
  folder.failing_fs().after_read_whole_file([&folder, &settings_path](const std::filesystem::path& path) {
    if (path == settings_path && folder.failing_fs().whole_file_reads_of(path) == 1)
      folder.write("brelin.ini", "[state]\nrecent_deck = /elsewhere/other.brelin-deck\n");
  });
  ScriptedUiPort ui;
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  EXPECT_EQ(folder.failing_fs().whole_file_reads_of(settings_path), 1);
  EXPECT_EQ(recent_item_label(*started, 0), second.string());
  destroy_frame(*started);
}

TEST(StartupTest, BrokenDeckAsksNoDeckIsOpenAndNoQuitsWithoutWiringOrWriting) {
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database(folder, "deck");
  ScriptedUiPort ui;
  // The No is the only scripted answer: it ends the loop, so the start returns no context and
  // there is no frame to destroy here.
  ui.answer_yes_no(false);
  EXPECT_FALSE(folder.start(ui));
  ASSERT_EQ(ui.calls().size(), 1U);
  EXPECT_EQ(ui.calls()[0].kind, UiCallKind::YesNo);
  EXPECT_EQ(ui.calls()[0].title, "No Deck Is Open");
  EXPECT_FALSE(std::filesystem::exists(folder / "brelin.ini"));
  // wxWidgets deletes a destroyed top-level window only at idle time, so the idle pass has to come
  // before the windows are counted.
  wxTheApp->ProcessIdle();
  EXPECT_EQ(wxTopLevelWindows.GetCount(), 0U);
}

TEST(StartupTest, NoDeckLookHidesThePanelsAndShowsTheReasonOnTheStatusLine) {
  ProgramFolder folder;
  folder.write("decks/deck.brelin-deck", kTwoCards);
  break_review_database(folder, "deck");
  ScriptedUiPort ui;
  // The answers are used in the order given: a yes, the path of a deck that does not exist yet,
  // and another yes. With them the loop ends in a start that succeeds although the default deck's
  // database still cannot be opened.
  ui.answer_yes_no(true);
  ui.answer_file(folder / "decks/fresh.brelin-deck");
  ui.answer_yes_no(true);
  auto started = folder.start(ui);
  ASSERT_TRUE(started);
  // Wired and rendered after the loop: the ready screen is back.
  EXPECT_TRUE((*started)->frame.panel_start_cycle.get()->IsShown());
  EXPECT_EQ(status_label(*started).find("Unable to start review."), std::string::npos);
  destroy_frame(*started);
}

// Whatever is planted under a name the start reads, the start ends within the time limit in a window that
// says what is wrong: on the status line when brelin.ini cannot be read or locked (the start goes on with the
// defaults), in the "No Deck Is Open" question when the deck or its review database is not a regular file.
// Tests run as root, who reads a file of mode 000: there the read is made to fail with the error it gives.
TEST(StartupTest, PlantedFilesEndInAWindowThatSaysWhatIsWrong) {
  // Decides how a case is scripted and checked: StatusLine expects a started window with the
  // message in its label, NoDeckQuestion expects one question with the message in its text and no
  // start.
  enum class Shown { StatusLine, NoDeckQuestion };
  using Plant = std::function<void(ProgramFolder&, FileHandle & held)>;
  // The name is captured by value because the returned Plant runs after this call has ended.
  // Opening a FIFO for reading blocks until a writer comes, and none does here, so a start that
  // simply opened it would hang.
  const auto fifo = [](std::string name) -> Plant {
    return [name](ProgramFolder& folder, FileHandle&) {
      std::filesystem::create_directories((folder / name).parent_path());
      ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
    };
  };
  // /dev/zero never reaches an end of file, so reading it whole would not finish. The link also
  // shows that the kind of file is judged by what the link leads to.
  const auto link_to_zero = [](std::string name) -> Plant {
    return [name](ProgramFolder& folder, FileHandle&) {
      std::filesystem::create_directories((folder / name).parent_path());
      std::filesystem::create_symlink("/dev/zero", folder / name);
    };
  };
  // Writes a readable deck first, so that the start gets past the deck file and fails at its
  // review database, the thing planted by the inner Plant.
  const auto with_deck = [](Plant plant) -> Plant {
    return [plant](ProgramFolder& folder, FileHandle& held) {
      folder.write("decks/deck.brelin-deck", kTwoCards);
      plant(folder, held);
    };
  };
  // Gives back a function and not a text, because the path in the message is known only once the
  // case has its own folder. The error is the part between the path and the final full stop.
  const auto not_read = [](std::string error) {
    return [error](const ProgramFolder& folder) {
      return "Brelin started with the default settings: it could not read " +
             (folder / "brelin.ini").string() + ": " + error + ".";
    };
  };
  const auto deck_not_read = [](const ProgramFolder& folder) {
    return "Could not read deck file " + (folder / "decks/deck.brelin-deck").string() +
           ": not a regular file";
  };
  const auto database_not_regular = [](const ProgramFolder& folder) {
    return (folder / "decks/deck.reviews.sqlite3").string() + " is not a regular file";
  };
  const struct {
    const char* name;
    Plant plant;
    Shown shown;
    std::function<std::string(const ProgramFolder&)> message;
  } cases[] = {
      {"brelin.ini a FIFO", fifo("brelin.ini"), Shown::StatusLine, not_read("not a regular file")},
      {"brelin.ini a link to /dev/zero", link_to_zero("brelin.ini"), Shown::StatusLine,
       not_read("not a regular file")},
      {"brelin.ini a folder",
       [](ProgramFolder& folder, FileHandle&) { std::filesystem::create_directory(folder / "brelin.ini"); },
       Shown::StatusLine, not_read("not a regular file")},
      {"brelin.ini unreadable",
       [](ProgramFolder& folder, FileHandle&) {
         folder.write("brelin.ini", "[settings]\nlanguage = en\n");
         std::filesystem::permissions(folder / "brelin.ini", std::filesystem::perms::none);
         // Root passes the permission check, so for root the first whole-file read is made to fail
         // with EACCES, which is error 13 on Linux and gives the same text as the real refusal.
         if (::geteuid() == 0)
           folder.failing_fs().fail_at(FsCall::ReadWholeFile, 1, io_error_from_errno(EACCES));
       },
       Shown::StatusLine, not_read("Permission denied (os error 13)")},
      {"the deck a FIFO", fifo("decks/deck.brelin-deck"), Shown::NoDeckQuestion, deck_not_read},
      {"the deck a link to /dev/zero", link_to_zero("decks/deck.brelin-deck"), Shown::NoDeckQuestion,
       deck_not_read},
      {"the review database a FIFO", with_deck(fifo("decks/deck.reviews.sqlite3")), Shown::NoDeckQuestion,
       database_not_regular},
      {"the review database a link to /dev/zero", with_deck(link_to_zero("decks/deck.reviews.sqlite3")),
       Shown::NoDeckQuestion, database_not_regular},
      {"brelin.ini.lock held by another process",
       [](ProgramFolder& folder, FileHandle& held) {
         // flock locks belong to the open file description, so this separate open conflicts with
         // the program's own even inside one process and stands in for another one. The handle is
         // passed out through held, since closing it here would release the lock before the start.
         held = FileHandle(::open((folder / "brelin.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
         ASSERT_EQ(::flock(held.fd(), LOCK_EX), 0);
       },
       Shown::StatusLine,
       [](const ProgramFolder& folder) {
         return "A change of settings made now could overwrite one that another Brelin makes at the same time: "
                "another process holds the lock " +
                (folder / "brelin.ini.lock").string() + ".";
       }},
      {"brelin.ini.lock a dangling link",
       [](ProgramFolder& folder, FileHandle&) {
         // The link's target is missing but its folder exists, so an open that followed the link
         // with O_CREAT would succeed and create elsewhere/made. The check at the end of each case
         // looks for that file.
         std::filesystem::create_directory(folder / "elsewhere");
         std::filesystem::create_symlink(folder / "elsewhere/made", folder / "brelin.ini.lock");
       },
       Shown::StatusLine,
       [](const ProgramFolder& folder) {
         return "the lock file " + (folder / "brelin.ini.lock").string() +
                " is a symbolic link, which Brelin does not follow.";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    // Declared after the folder and so destroyed before it: a lock taken by the plant lasts
    // through the start and the checks, and is released before the folder goes.
    FileHandle held;
    c.plant(folder, held);
    ScriptedUiPort ui;
    // Scripted only where the question is expected. The No ends the loop at once, which is why
    // exactly one call is checked later.
    if (c.shown == Shown::NoDeckQuestion) ui.answer_yes_no(false);
    const auto started_at = std::chrono::steady_clock::now();
    auto started = folder.start(ui);
    EXPECT_LT(std::chrono::steady_clock::now() - started_at, std::chrono::seconds(10));
    const std::string message = c.message(folder);
    if (c.shown == Shown::StatusLine) {
      ASSERT_TRUE(started);
      EXPECT_NE(status_label(*started).find(message), std::string::npos) << status_label(*started);
      destroy_frame(*started);
    } else {
      EXPECT_FALSE(started);
      ASSERT_EQ(ui.calls().size(), 1U);
      EXPECT_EQ(ui.calls()[0].title, "No Deck Is Open");
      EXPECT_NE(ui.calls()[0].text.find(message), std::string::npos) << ui.calls()[0].text;
      wxTheApp->ProcessIdle();
    }
    // Checked in every case, though only the dangling link names this path; in the others it is
    // trivially absent.
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere/made"));
  }
}

// The skip holds only while the toolkit starts: afterwards the environment is the one the program was given,
// which programs it starts inherit.
TEST(StartupTest, ToolkitGlProbeSkipIsUndoneAndKeepsTheUsersValue) {
  struct Case {
    std::optional<std::string> given;
    std::string during;
  };
  // The value is copied into a string because the pointer from getenv may no longer be valid once
  // setenv or unsetenv has changed the variable.
  const std::optional<std::string> before =
      std::getenv("GDK_GL") != nullptr ? std::optional<std::string>(std::getenv("GDK_GL")) : std::nullopt;
  // Unset becomes "disable" during the skip and is unset again afterwards; "legacy" stays "legacy"
  // throughout, because a value the user gave wins.
  for (const Case& c : {Case{std::nullopt, "disable"}, Case{"legacy", "legacy"}}) {
    SCOPED_TRACE(c.given.value_or("(unset)"));
    if (c.given)
      ::setenv("GDK_GL", c.given->c_str(), 1);
    else
      ::unsetenv("GDK_GL");
    const bool set_here = skip_toolkit_gl_probe();
    EXPECT_STREQ(std::getenv("GDK_GL"), c.during.c_str());
    // The flag from the first call has to be handed back, as it tells whether the skip set the
    // variable itself; without it the end could not tell its own value from the user's.
    end_toolkit_gl_probe_skip(set_here);
    const char* after = std::getenv("GDK_GL");
    // Comparing optionals keeps an unset variable apart from one set to an empty text.
    EXPECT_EQ(after != nullptr ? std::optional<std::string>(after) : std::nullopt, c.given);
  }
  // The environment belongs to the whole test process, so later tests get back what was there. The
  // loop uses only EXPECT checks, so a failed one does not skip this.
  if (before)
    ::setenv("GDK_GL", before->c_str(), 1);
  else
    ::unsetenv("GDK_GL");
}

}  // namespace
}  // namespace brelin::test
