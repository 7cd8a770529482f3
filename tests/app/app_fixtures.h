// Fixtures of the application-state tests: a program folder, a deck folder and a clock of their own, and
// helpers to write deck files, open them and look into their review databases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/card_keys.h"
#include "app/deck_opening.h"
#include "app/ready_filters.h"
#include "engine/review_store_fixtures.h"
#include "engine/review_store_reversals.h"
#include "platform/clock.h"
#include "platform/program_location.h"
#include "test_support/temp_dir.h"
#include "test_support/test_time.h"

namespace brelin::test {

// Writes the reversal row of `parent_key` as the reversal commands do and rebuilds the deck snapshot with it,
// which only the commands that write reversal rows do; a failed write ends the test.
inline void set_reversal(AppState& state, std::string_view parent_key, bool add) {
  if (!set_card_reversal(state.review_store, parent_key, add))
    throw std::runtime_error("the reversal failed");
  const std::string key(parent_key);
  note_deck_reversals(state, std::span(&key, 1), add);
}

// A session over the deck's study items at `positions`; a position past the items stands for a key that no
// item has.
inline ReviewSession session_on_items(const AppState& state, const std::vector<std::size_t>& positions,
                                      SessionKind kind, std::int64_t started_at) {
  const std::vector<StudyItem>& items = state.deck.items();
  std::vector<std::string> keys;
  for (const std::size_t position : positions) {
    keys.push_back(position < items.size() ? items[position].key : "card:" + std::to_string(9000 + position));
  }
  return *new_session_queue(std::move(keys), kind, started_at);
}

// The positions in the deck's study items of the running session's queue keys; a key that no item has gives
// the number of items.
inline std::vector<std::size_t> queue_positions(const AppState& state) {
  std::vector<std::size_t> positions;
  for (const std::string& key : state.session->queue) {
    positions.push_back(state.deck.position_of(key).value_or(state.deck.items().size()));
  }
  return positions;
}

// Each item's value in `looked_up` is the one `expected` holds for its key (null for none).
template <class ByKey>
void expect_item_look_ups(std::span<const StudyItem> items, const ItemLookUps<ByKey>& looked_up,
                          const ByKey& expected) {
  ASSERT_EQ(looked_up.by_item.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto found = expected.find(items[i].key);
    if (found == expected.end()) {
      EXPECT_EQ(looked_up.by_item[i], nullptr) << items[i].key;
    } else {
      ASSERT_NE(looked_up.by_item[i], nullptr) << items[i].key;
      EXPECT_EQ(*looked_up.by_item[i], found->second) << items[i].key;
    }
  }
}

// The look-ups, and the sort and statistics inputs copied from them kept in step.
inline void expect_schedules_by_item(std::span<const StudyItem> items, const ItemSchedules& looked_up,
                                     const CardSchedulesByKey& expected) {
  expect_item_look_ups(items, looked_up, expected);
  ASSERT_EQ(looked_up.sort_inputs.size(), items.size());
  ASSERT_EQ(looked_up.stats_inputs.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(looked_up.sort_inputs[i], schedule_sort_input(looked_up.by_item[i])) << items[i].key;
    EXPECT_EQ(looked_up.stats_inputs[i], schedule_stats_input(looked_up.by_item[i])) << items[i].key;
  }
}

// The look-ups, and the summaries copied from them kept in step (the zero summary for none).
inline void expect_review_stats_by_item(std::span<const StudyItem> items, const ItemReviewStats& looked_up,
                                        const AttemptSummariesByKey& expected) {
  expect_item_look_ups(items, looked_up, expected);
  ASSERT_EQ(looked_up.summaries.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const AttemptSummary* summary = looked_up.by_item[i];
    EXPECT_EQ(looked_up.summaries[i], summary != nullptr ? *summary : AttemptSummary{}) << items[i].key;
  }
}

// The state of a successful opening; a failure ends the test with its text.
inline AppState must_open(Result<AppState, std::string> opened) {
  if (!opened) throw std::runtime_error("the deck did not open: " + opened.error());
  return std::move(*opened);
}

class AppStateTest : public ::testing::Test {
 protected:
  std::filesystem::path deck_path() const { return dir_ / "decks" / "deck.brelin-deck"; }
  std::filesystem::path db_path() const { return dir_ / "decks" / "deck.reviews.sqlite3"; }
  std::filesystem::path backup_dir() const { return dir_ / "program" / "backups"; }

  void write_deck(std::string_view text) { write_file_in_new_folders(deck_path(), text); }
  std::string deck_text() const { return read_file_bytes(deck_path()); }

  Result<AppState, std::string> open(const SettingsSection& options = {}) {
    return open_deck(deck_path(), db_path(), Language::English, options, services_);
  }
  AppState opened(const SettingsSection& options = {}) { return must_open(open(options)); }

  // Files in the backups folder; 0 when it does not exist.
  std::size_t backup_file_count() const {
    if (!std::filesystem::exists(backup_dir())) return 0;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(backup_dir()))
      count += entry.is_regular_file();
    return count;
  }

  TempDir dir_;
  FixedClock clock_{kTestNow};
  FixedProgramLocation program_{dir_ / "program" / "brelin"};
  AppServices services_{&clock_, &system_file_system(), &program_};
};

}  // namespace brelin::test
