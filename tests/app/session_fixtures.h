// Fixtures of the session tests: an opened deck of numbered cards with review-database backups off, and a
// way to make one table of its review database fail every query (the store keeps triggers off, so renaming
// the table is how a test makes a write fail).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_fixtures.h"
#include "engine/review_store_fixtures.h"

namespace brelin::test {

// A deck of `count` cards "Q{n}" / "A{n}" with ids 1 to count.
inline std::string numbered_deck(int count) {
  std::string text = "deck_version=2\n:::\n";
  for (int n = 1; n <= count; ++n) {
    const std::string id = std::to_string(n);
    text += "\nQ" + id + "\n---\nA" + id + "\n=" + id + "=\n";
  }
  return text;
}

class SessionTest : public AppStateTest {
 protected:
  AppState& open_cards(int count, SettingsSection options = quiet_options()) {
    write_deck(numbered_deck(count));
    state_.emplace(opened(options));
    return *state_;
  }
  AppState& state() { return *state_; }

  // Settings without the review-database backup of a session start.
  static SettingsSection quiet_options() {
    SettingsSection options;
    options.review_db_backup_policy = ReviewDbBackupPolicy::Off;
    return options;
  }

  // Another connection renames the table; the store's next query of it fails with "no such table".
  void break_table(std::string_view table) {
    RawDb(db_path()).exec("ALTER TABLE " + std::string(table) + " RENAME TO " + std::string(table) + "_gone");
  }
  // Gives the table its name back after break_table.
  void mend_table(std::string_view table) {
    RawDb(db_path()).exec("ALTER TABLE " + std::string(table) + "_gone RENAME TO " + std::string(table));
  }
  std::int64_t count(const std::string& sql) { return RawDb(db_path()).count(sql); }

  std::optional<AppState> state_;
};

}  // namespace brelin::test
