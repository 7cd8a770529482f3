// The tray mode's decisions through a recording tray port: each road's port calls and trace lines in order,
// and what the record and the status line hold afterwards.
#include "commands/resident_tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/flow_fixtures.h"

namespace brelin::test {
namespace {

// Records every call as one line ("trace: ..." for the trace) and answers as its fields say.
class RecordingTrayPort final : public TrayPort {
 public:
  // These defaults answer as a system on which each step works; a test switches off the one step
  // it wants to fail.
  bool minimised = true;
  bool area_found = true;
  bool image_made = true;
  bool icon_shown = true;
  bool close_accepted = true;

  const std::vector<std::string>& calls() const { return calls_; }
  // Empties the record between two steps of a test, so that the next comparison covers the later
  // step alone.
  void forget() { calls_.clear(); }

  void trace(TrayTraceMessage message) override { record("trace: " + std::string(message.text())); }
  // This question and the next one leave no line in the record. An empty record therefore means
  // that nothing was done, not that nothing was asked.
  bool window_minimised() override { return minimised; }
  bool notification_area_found() override { return area_found; }
  bool make_icon_object() override {
    record("make icon object");
    return image_made;
  }
  // The line is recorded before the answer is given, so a failed attempt shows up in the expected
  // lines as well. The text is copied, because the record outlives the view passed in.
  bool show_icon(std::string_view tooltip) override {
    record("show icon " + std::string(tooltip));
    return icon_shown;
  }
  void drop_icon_object() override { record("drop icon object"); }
  void give_popup_menu(std::string_view restore, std::string_view quit) override {
    record("menu " + std::string(restore) + " | " + std::string(quit));
  }
  void remove_icon() override { record("remove icon"); }
  void post_command(std::uint32_t id) override { record("post " + std::to_string(id)); }
  void hide_window() override { record("hide window"); }
  void bring_window_back() override { record("bring window back"); }
  // The answer decides how a quit goes on: true leads to the end of the program, false to a
  // restored window.
  bool ask_window_to_close() override {
    record("close window");
    return close_accepted;
  }
  void end_program() override { record("end program"); }

 private:
  void record(std::string call) { calls_.push_back(std::move(call)); }
  std::vector<std::string> calls_;
};

using Lines = std::vector<std::string>;

// Joins two expected sequences, so that a road which runs into another one can reuse its lines.
// `first` is taken by value and extended, which leaves shared constants such as
// kRestoreFromShownIcon unchanged.
Lines operator+(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What a restore does while the icon is shown.
const Lines kRestoreFromShownIcon = {
    "trace: restore_from_resident_tray: requested",
    "trace: hide_resident_tray_icon: removing icon",
    "remove icon",
    "trace: hide_resident_tray_icon: icon removed",
    "bring window back",
    "trace: restore_from_resident_tray: frame shown",
};

class ResidentTrayTest : public FlowTest {
 protected:
  // With the option on, the port reporting a minimised window and no icon object yet, go_to_tray()
  // meets its conditions from the start. A test changes just what it is about.
  void SetUp() override {
    SettingsSection options = quiet_options();
    options.minimize_to_tray = true;
    open_cell(1, options);
  }
  // The state has three values: no icon object, an object whose icon is hidden, and an object
  // whose icon is shown. A restore goes from shown to hidden and keeps the object for the next
  // minimise.
  TrayIconState icon_state() const { return tray_->borrow()->icon_state; }
  // Puts the tray straight into a state without the calls that lead there, so the port's record
  // stays empty for the step under test.
  void set_icon_state(TrayIconState state) { tray_->borrow_mut()->icon_state = state; }
  // True means that the window went to the tray. On false it was left as it was, because a
  // condition did not hold or because a step failed.
  bool go_to_tray() { return go_to_tray_if_wanted(cell_, tray_, port_, screen_); }

  TrayCell tray_ = make_tray_cell();
  RecordingTrayPort port_;
};

TEST_F(ResidentTrayTest, FirstMinimiseMakesTheIconInTheStateLanguageAndHidesTheWindow) {
  cell_->borrow_mut()->language = Language::Spanish;
  EXPECT_TRUE(go_to_tray());
  // The order matters: the window is hidden after the icon and its menu are in place. Hidden any
  // earlier, a failing icon would leave the user without a way back to it.
  EXPECT_EQ(port_.calls(), (Lines{
                               "trace: minimize_to_resident_tray: requested",
                               "make icon object",
                               "show icon Repaso de Brelin",
                               "menu &Restaurar | &Salir",
                               "hide window",
                               "trace: minimize_to_resident_tray: created tray and hid frame",
                           }));
  EXPECT_EQ(icon_state(), TrayIconState::IconShown);
  // The switch to the tray shows in the trace alone; the status line and the ready screen are not
  // redrawn.
  EXPECT_TRUE(screen_.calls().empty());
}

TEST_F(ResidentTrayTest, RestoreThenMinimiseReusesTheIconObjectWithAFreshMenu) {
  set_icon_state(TrayIconState::IconShown);
  restore_from_resident_tray(tray_, port_);
  EXPECT_EQ(port_.calls(), kRestoreFromShownIcon);
  // Hidden, not gone: the object outlives the restore, and the second half of the test depends on
  // that.
  EXPECT_EQ(icon_state(), TrayIconState::IconHidden);

  port_.forget();
  EXPECT_TRUE(go_to_tray());
  // There is no "make icon object" line this time, and the last trace says "reused". The tooltip
  // and the menu are handed over again even so, here in English, the language this cell starts
  // with.
  EXPECT_EQ(port_.calls(), (Lines{
                               "trace: minimize_to_resident_tray: requested",
                               "show icon Brelin Review",
                               "menu &Restore | &Quit",
                               "hide window",
                               "trace: minimize_to_resident_tray: reused tray and hid frame",
                           }));
  EXPECT_EQ(icon_state(), TrayIconState::IconShown);
}

// The poll and the minimise handler act only when the option is on, the window is minimised and no icon
// shows; every other case passes the event on without a port call beyond the questions.
TEST_F(ResidentTrayTest, ThePollActsOnlyOnAMinimisedWindowWithTheOptionOnAndNoIconShown) {
  // Each row breaks exactly one condition and meets the other two, so a check that is left out
  // makes its own row fail. The second row uses a hidden icon, which on its own would not stop the
  // minimise.
  const struct {
    const char* name;
    bool option;
    bool minimised;
    TrayIconState state;
  } cases[] = {
      {"option off", false, true, TrayIconState::NoTrayObject},
      {"window not minimised", true, false, TrayIconState::IconHidden},
      {"icon already shown", true, true, TrayIconState::IconShown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cell_->borrow_mut()->options.minimize_to_tray = c.option;
    port_.minimised = c.minimised;
    set_icon_state(c.state);
    // The record is shared by the rows and has to be emptied, or the lines of a failing row would
    // be blamed on the next one.
    port_.forget();
    EXPECT_FALSE(go_to_tray());
    EXPECT_EQ(port_.calls(), Lines{});
    EXPECT_EQ(icon_state(), c.state);
  }
  // Called directly with the icon shown, it says so and leaves the window alone.
  EXPECT_TRUE(minimize_to_resident_tray(cell_, tray_, port_, screen_));
  // The last row recorded nothing and left the icon shown, so these two lines come from the direct
  // call alone. It returns true, as the icon is already there.
  EXPECT_EQ(port_.calls(), (Lines{"trace: minimize_to_resident_tray: requested",
                                  "trace: minimize_to_resident_tray: tray already visible"}));
}

TEST_F(ResidentTrayTest, FailuresLeaveTheWindowMinimisedAndTheNextPollTriesAgain) {
  // First failure: the image cannot be made. No object exists and nothing has to be undone, so the
  // state stays as it was.
  port_.image_made = false;
  EXPECT_FALSE(go_to_tray());
  EXPECT_EQ(port_.calls(), (Lines{"trace: minimize_to_resident_tray: requested", "make icon object",
                                  "trace: minimize_to_resident_tray: icon bitmap failed"}));
  EXPECT_EQ(icon_state(), TrayIconState::NoTrayObject);

  port_.forget();
  port_.image_made = true;
  // Second failure: the object is made but its icon cannot be shown. The new object is dropped
  // again, so the next poll starts from the beginning instead of reusing an object that was never
  // shown.
  port_.icon_shown = false;
  EXPECT_FALSE(go_to_tray());
  EXPECT_EQ(port_.calls(), (Lines{"trace: minimize_to_resident_tray: requested", "make icon object",
                                  "show icon Brelin Review", "drop icon object",
                                  "trace: minimize_to_resident_tray: initial set_icon failed"}));
  EXPECT_EQ(icon_state(), TrayIconState::NoTrayObject);

  // Third failure: an object from an earlier minimise cannot show its icon. Unlike a new one it is
  // kept, so there is no drop line and the state remains IconHidden. In none of the three cases
  // does "hide window" appear.
  set_icon_state(TrayIconState::IconHidden);
  port_.forget();
  EXPECT_FALSE(go_to_tray());
  EXPECT_EQ(port_.calls(), (Lines{"trace: minimize_to_resident_tray: requested", "show icon Brelin Review",
                                  "trace: minimize_to_resident_tray: set_icon failed"}));
  EXPECT_EQ(icon_state(), TrayIconState::IconHidden);
}

TEST_F(ResidentTrayTest, WithoutANotificationAreaTheStatusLineSaysSoOnceAndTheOptionStays) {
  port_.area_found = false;
  cell_->borrow_mut()->language = Language::Galician;
  EXPECT_FALSE(go_to_tray());
  // The poll keeps coming while the window is minimised. This second call must add neither a trace
  // line nor a refresh, or the log would fill up and the screen would be redrawn at each poll.
  EXPECT_FALSE(go_to_tray());
  EXPECT_EQ(port_.calls(), (Lines{"trace: minimize_to_resident_tray: requested",
                                  "trace: minimize_to_resident_tray: no notification area"}));
  EXPECT_EQ(
      cell_->borrow()->status_text,
      "Non se atopou ningunha área de notificación, así que Brelin queda minimizado na barra de tarefas.");
  EXPECT_EQ(screen_kinds(), std::vector<ScreenCallKind>{ScreenCallKind::Refresh});
  // The option is the user's choice and stays on; switched off, it would keep the later poll below
  // from trying again.
  EXPECT_TRUE(cell_->borrow()->options.minimize_to_tray);
  EXPECT_EQ(icon_state(), TrayIconState::NoTrayObject);

  // A tray host that starts later is used at the next poll.
  port_.area_found = true;
  port_.forget();
  EXPECT_TRUE(go_to_tray());
  // "Created" and not "reused", because the failed attempts had left no icon object behind.
  EXPECT_EQ(port_.calls().back(), "trace: minimize_to_resident_tray: created tray and hid frame");
}

TEST_F(ResidentTrayTest, TheIconMenuPostsItsTwoCommandsAndPassesOnAnyOtherId) {
  // 32001 is the restore item and 32002 the quit item. The handler just posts the command; the
  // work is done later by run_tray_command, so neither the icon nor the window is touched while
  // the menu is handled.
  EXPECT_TRUE(on_tray_menu_item(32001, port_));
  EXPECT_TRUE(on_tray_menu_item(32002, port_));
  // False hands the event on to other handlers, and nothing is recorded for it.
  EXPECT_FALSE(on_tray_menu_item(32003, port_));
  EXPECT_EQ(port_.calls(), (Lines{"trace: taskbar_menu: posting restore command", "post 32001",
                                  "trace: taskbar_menu: posting quit command", "post 32002"}));
}

TEST_F(ResidentTrayTest, PostedRestoreBringsTheWindowBack) {
  set_icon_state(TrayIconState::IconShown);
  EXPECT_TRUE(run_tray_command(MenuCommandKind::RestoreFromTray, tray_, port_));
  EXPECT_EQ(port_.calls().front(), "trace: frame_menu: processing posted restore command");
  EXPECT_EQ(port_.calls().back(), "trace: restore_from_resident_tray: frame shown");
  EXPECT_EQ(icon_state(), TrayIconState::IconHidden);
  port_.forget();
  // The ordinary Quit is a different command from QuitFromTray. It is turned down without a trace
  // line, so that its own handler can take it.
  EXPECT_FALSE(run_tray_command(MenuCommandKind::Quit, tray_, port_));
  EXPECT_EQ(port_.calls(), Lines{});
}

TEST_F(ResidentTrayTest, PostedQuitClosesTheWindowOrRestoresItWhenTheCloseIsRefused) {
  set_icon_state(TrayIconState::IconShown);
  EXPECT_TRUE(run_tray_command(MenuCommandKind::QuitFromTray, tray_, port_));
  // The icon goes before the window is asked to close, and the program ends after the window has
  // agreed.
  EXPECT_EQ(port_.calls(), (Lines{
                               "trace: frame_menu: processing posted quit command",
                               "trace: quit_from_resident_tray: requested",
                               "trace: hide_resident_tray_icon: removing icon",
                               "remove icon",
                               "trace: hide_resident_tray_icon: icon removed",
                               "close window",
                               "trace: quit_from_resident_tray: close accepted; exiting process",
                               "end program",
                           }));

  // The first quit has run through the icon's removal, so the state is set again to give the
  // refused close the same start.
  set_icon_state(TrayIconState::IconShown);
  port_.close_accepted = false;
  port_.forget();
  quit_from_resident_tray(tray_, port_);
  // After a refusal the full restore follows, so "remove icon" appears twice: once from the quit
  // and once from the restore. Without the restore the user would have neither icon nor window.
  EXPECT_EQ(port_.calls(), (Lines{
                               "trace: quit_from_resident_tray: requested",
                               "trace: hide_resident_tray_icon: removing icon",
                               "remove icon",
                               "trace: hide_resident_tray_icon: icon removed",
                               "close window",
                               "trace: quit_from_resident_tray: close rejected; restoring frame",
                           }) + kRestoreFromShownIcon);
  EXPECT_EQ(icon_state(), TrayIconState::IconHidden);
}

TEST_F(ResidentTrayTest, RestoreWithoutAnIconObjectStillBringsTheWindowBack) {
  restore_from_resident_tray(tray_, port_);
  // With no object there is no icon to remove, and the trace says so; the window is brought back
  // all the same.
  EXPECT_EQ(port_.calls(), (Lines{"trace: restore_from_resident_tray: requested",
                                  "trace: hide_resident_tray_icon: no resident tray", "bring window back",
                                  "trace: restore_from_resident_tray: frame shown"}));
  EXPECT_EQ(icon_state(), TrayIconState::NoTrayObject);
}

// An accepted close ends the program when an icon object exists, shown or hidden; without one the toolkit
// closes the window.
TEST_F(ResidentTrayTest, AnAcceptedCloseEndsTheProgramOnlyWhenAnIconObjectExists) {
  // False leaves the closing to the toolkit, so "end program" must not appear here.
  EXPECT_FALSE(finish_accepted_close(cell_, tray_, port_));
  EXPECT_EQ(port_.calls(), (Lines{"trace: release_resident_tray_icon_for_shutdown: no resident tray",
                                  "trace: frame_close: accepted"}));

  for (const TrayIconState state : {TrayIconState::IconHidden, TrayIconState::IconShown}) {
    // Set anew for each round, since the close before it leaves NoTrayObject.
    set_icon_state(state);
    port_.forget();
    EXPECT_TRUE(finish_accepted_close(cell_, tray_, port_));
    EXPECT_EQ(
        port_.calls(),
        (Lines{
            "trace: release_resident_tray_icon_for_shutdown: removing icon",
            "remove icon",
            "trace: release_resident_tray_icon_for_shutdown: leaving taskbar object to process teardown",
            "trace: frame_close: accepted",
            "trace: frame_close: tray object released; exiting process",
            "end program",
        }));
    // The state forgets the object although no "drop icon object" line was recorded: the object
    // itself is left for the end of the process to clear away.
    EXPECT_EQ(icon_state(), TrayIconState::NoTrayObject);
  }
}

}  // namespace
}  // namespace brelin::test
