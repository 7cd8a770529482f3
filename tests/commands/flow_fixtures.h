// Fixtures of the command flow tests: an opened deck in a state cell, the scripted UiPort and the recording
// ScreenPort, and short ways to name what they saw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session_fixtures.h"
#include "test_support/scripted_ui_port.h"

namespace brelin::test {

class FlowTest : public SessionTest {
 protected:
  const AppStateCell& open_cell(int count, SettingsSection options = quiet_options()) {
    write_deck(numbered_deck(count));
    return install(opened(options));
  }
  // The same with the review database backed up at every session start, which the quiet options leave off.
  const AppStateCell& open_cell_backing_up_at_session_start(int count) {
    SettingsSection options = quiet_options();
    options.review_db_backup_policy = ReviewDbBackupPolicy::OnSessionStart;
    return open_cell(count, options);
  }
  // Puts `state` into the cell the flows run on; the scripted port then refuses modal calls under a borrow.
  const AppStateCell& install(AppState state) {
    cell_ = make_app_state_cell(std::move(state));
    ui_.forbid_borrows_of(cell_);
    return cell_;
  }

  static UiCall box(MessageStyle style, std::string title, std::string text) {
    return UiCall{UiCallKind::Message, std::move(title), std::move(text), style};
  }
  static UiCall question(std::string title, std::string text) {
    return UiCall{UiCallKind::YesNo, std::move(title), std::move(text)};
  }
  // A question whose Yes deletes, replaces or logs out, asked with No as its default button.
  static UiCall default_no_question(std::string title, std::string text) {
    return UiCall{UiCallKind::YesNo, std::move(title), std::move(text), std::nullopt, std::nullopt, true};
  }

  std::vector<UiCallKind> ui_kinds() const {
    std::vector<UiCallKind> kinds;
    for (const UiCall& call : ui_.calls()) kinds.push_back(call.kind);
    return kinds;
  }
  std::vector<ScreenCallKind> screen_kinds() const {
    std::vector<ScreenCallKind> kinds;
    for (const ScreenCall& call : screen_.calls()) kinds.push_back(call.kind);
    return kinds;
  }

  // The deck's whole text as the file holds it now.
  std::string deck_file() const { return deck_text(); }

  ScriptedUiPort ui_;
  RecordingScreenPort screen_;
  AppStateCell cell_;
};

}  // namespace brelin::test
