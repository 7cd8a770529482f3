/*
 * Runs the help commands against scripted ports, so opening a guide or page leaves a record to
 * compare instead of starting a browser. The fixture opens a one-card state, sets its language and
 * passes the same cell, ports and settings to each command. Language picks the guide file, the
 * wiki page and the wording of error boxes. Records pile up in a port for as long as it lives, so
 * a second expectation in one test repeats the earlier records. The WebAddressTest cases need no
 * state and check how a path becomes a file URL and which addresses count as program pages.
 */
#include "commands/help_commands.h"

#include <gtest/gtest.h>

#include "commands/flow_fixtures.h"
#include "commands/worker_activity.h"
#include "platform/web_browser.h"
#include "settings/credential_store.h"

namespace brelin::test {
namespace {

// The record expected for a browser launch. Its middle string stays empty, so comparing whole
// records also proves that no extra text came with the address.
UiCall browser_call(std::string url) { return UiCall{UiCallKind::Browser, "", std::move(url)}; }

class HelpCommandsTest : public FlowTest {
 protected:
  // The language is set after open_cell because that call takes only the card count here. The
  // borrow ends with the statement, which leaves the cell free for the command that runs next.
  void open_in(Language language) {
    open_cell(1);
    cell_->borrow_mut()->language = language;
  }
  // Guides lie in a docs folder beside the settings file, both below the test's own directory.
  std::filesystem::path guide(const std::string& name) const { return dir_ / "program" / "docs" / name; }
  void write_guide(const std::string& name) { write_file_in_new_folders(guide(name), "<html></html>"); }
  // Takes the command as a plain function pointer, so it fits just those commands that share this
  // signature. It passes the fixture's ui_; tests that need a fresh port per round call the
  // command directly.
  void run(void (*command)(const AppStateCell&, UiPort&, ScreenPort&, const SettingsStorage&)) {
    command(cell_, ui_, screen_, settings_);
  }

  // Declared before settings_ because members are built in declaration order and the initializer
  // of settings_ uses it.
  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

TEST_F(HelpCommandsTest, TheGuideOfTheInterfaceLanguageOpensAsAFileUrl) {
  for (const auto& [language, name] : {std::pair{Language::English, "user-guide.html"},
                                       std::pair{Language::Galician, "user-guide-gl.html"}}) {
    write_guide(name);
    // A new port for each language keeps the record list down to the one launch of this round.
    ScriptedUiPort ui;
    open_in(language);
    open_user_guide_command(cell_, ui, screen_, settings_);
    // relative_path() drops the root slash, which the third slash of the prefix puts back:
    // /tmp/t/a.html gives the prefix followed by tmp/t/a.html.
    EXPECT_EQ(ui.calls(), std::vector{browser_call("file:///" + guide(name).relative_path().string())});
  }
}

TEST_F(HelpCommandsTest, AMissingGuideHasNoEnglishFallbackAndAFailedLaunchIsReported) {
  // Only the English guide exists, so the Galician run must end in an error box with no launch
  // before it.
  write_guide("user-guide.html");
  open_in(Language::Galician);
  run(open_user_guide_command);
  // The port still records a launch that fails, which is why a browser record precedes the second
  // box.
  ui_.browser_starts = false;
  cell_->borrow_mut()->language = Language::English;
  run(open_user_guide_command);
  EXPECT_EQ(ui_.calls(),
            (std::vector{
                box(MessageStyle::Error, "Non se puido abrir a guía de usuario",
                    "Non se atopou a guía de usuario compilada:\n\n" + guide("user-guide-gl.html").string()),
                browser_call("file:///" + guide("user-guide.html").relative_path().string()),
                box(MessageStyle::Error, "Could not open user guide",
                    "The user guide could not be opened:\n\n" + guide("user-guide.html").string())}));
}

// The bug report address is the same in both languages, while the wiki address follows the
// language.
TEST_F(HelpCommandsTest, TheProgramPagesOpenInTheBrowserOrSayWhichAddressFailed) {
  open_in(Language::Spanish);
  run(report_bug_command);
  run(project_wiki_command);
  EXPECT_EQ(ui_.calls(), (std::vector{browser_call("https://codeberg.org/brelin/brelin/issues/new"),
                                      browser_call("https://codeberg.org/brelin/brelin/wiki/Home-es")}));
  ui_.browser_starts = false;
  cell_->borrow_mut()->language = Language::English;
  run(report_bug_command);
  run(project_wiki_command);
  // The first two records are those of the successful Spanish runs. After them each failed launch
  // leaves a pair: the attempt, then a box that repeats the address.
  EXPECT_EQ(
      ui_.calls(),
      (std::vector{
          browser_call("https://codeberg.org/brelin/brelin/issues/new"),
          browser_call("https://codeberg.org/brelin/brelin/wiki/Home-es"),
          browser_call("https://codeberg.org/brelin/brelin/issues/new"),
          box(MessageStyle::Error, "Could not open bug report page",
              "The bug report page could not be opened:\n\nhttps://codeberg.org/brelin/brelin/issues/new"),
          browser_call("https://codeberg.org/brelin/brelin/wiki/Home"),
          box(MessageStyle::Error, "Could not open project wiki",
              "The project wiki could not be opened:\n\nhttps://codeberg.org/brelin/brelin/wiki/Home")}));
}

TEST_F(HelpCommandsTest, TheWikiPageIsTheEnglishPageNameWithTheLanguageSuffix) {
  for (const auto& [language, url] :
       {std::pair{Language::English, "https://codeberg.org/brelin/brelin/wiki/Home"},
        std::pair{Language::Spanish, "https://codeberg.org/brelin/brelin/wiki/Home-es"},
        std::pair{Language::Galician, "https://codeberg.org/brelin/brelin/wiki/Home-gl"}}) {
    ScriptedUiPort ui;
    open_in(language);
    project_wiki_command(cell_, ui, screen_, settings_);
    EXPECT_EQ(ui.calls(), std::vector{browser_call(url)});
  }
}

// Letters, digits and / ~ _ - . : stay as they are, and other bytes become % and two hex digits.
// The ñ is two bytes in UTF-8, hence %C3%B1. Backslashes turn into slashes, and the leading
// separators of a share path are dropped before the prefix is added. A byte that is not valid
// UTF-8 becomes the replacement character U+FFFD, encoded as EF BF BD.
TEST(WebAddressTest, FileUrlsEncodeEachByteThatIsNotPlain) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/home/ana/Study Tools/docs/user-guide.html", "file:///home/ana/Study%20Tools/docs/user-guide.html"},
      {"/srv/Espa\xc3\xb1ol/a~b_c-d.e:f", "file:///srv/Espa%C3%B1ol/a~b_c-d.e:f"},
      {"C:\\Study Tools\\docs\\user-guide.html", "file:///C:/Study%20Tools/docs/user-guide.html"},
      {"\\\\server\\share\\guide.html", "file:///server/share/guide.html"},
      {"/a/100%#?&", "file:///a/100%25%23%3F%26"},
      {"/bad/\xff", "file:///bad/%EF%BF%BD"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(file_url_of_path(path), url) << path;
}

TEST(WebAddressTest, OnlyTheProgramsOwnHttpsPagesAreHandedToTheBrowser) {
  for (const char* url :
       {"https://codeberg.org/brelin/brelin/issues/new", "https://codeberg.org/brelin/brelin/wiki/Home-gl"}) {
    EXPECT_TRUE(is_program_page_address(url)) << url;
  }
  // The scheme, the owner and the whole project name must match, so a longer name such as brelinx
  // is refused. A space or a line break is refused even below the right project path, and so is an
  // empty string.
  for (const char* url :
       {"http://codeberg.org/brelin/brelin/issues/new", "https://codeberg.org/brelin/brelinx",
        "https://codeberg.org/other/brelin/", "file:///etc/passwd", "javascript:alert(1)",
        "https://codeberg.org/brelin/brelin/a b", "https://codeberg.org/brelin/brelin/\n", ""}) {
    EXPECT_FALSE(is_program_page_address(url)) << url;
  }
}

TEST_F(HelpCommandsTest, AWorkerRefusesTheCloseWithAReasonOnTheStatusLine) {
  open_cell(1);
  WorkerActivity workers;
  EXPECT_FALSE(workers.running());
  {
    // Two scopes overlap, as two tasks would. The inner block ends both, and their destructors are
    // what make running() false again.
    const WorkerActivity::Scope audio(workers);
    const WorkerActivity::Scope sync(workers);
    EXPECT_TRUE(workers.running());
  }
  EXPECT_FALSE(workers.running());
  // The refusal takes no WorkerActivity and so cannot test for one: it writes the reason even
  // though both scopes are gone. Deciding when to refuse is left to its caller.
  refuse_close_while_worker_runs(cell_, screen_);
  EXPECT_EQ(cell_->borrow()->status_text,
            "Brelin cannot quit while a background task is running. Wait until it has finished.");
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

}  // namespace
}  // namespace brelin::test
