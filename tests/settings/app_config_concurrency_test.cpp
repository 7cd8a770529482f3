// Two threads changing the settings file at once, as a sync worker and the GUI thread do: neither change
// may be lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "settings/app_config.h"
#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

// More changes than the recent deck list can hold, so the test also sees the list being cut at its
// limit.
constexpr int kChanges = 40;

// The number is raised by one and padded to twelve digits, so 0 ends in 000000000001. The text has
// 36 characters, and the buffer's 37th byte holds the closing NUL.
std::string numbered_uuid(int number) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", number + 1);
  return text;
}

TEST(SettingsConcurrency, TwoWritersKeepEachOthersChanges) {
  TempDir dir;
  InMemoryCredentialStore credentials;
  // Both threads share this one storage and its credential store, so they meet on the same file
  // and the same lock.
  const SettingsStorage storage(dir / "brelin.ini", credentials);

  // The worker changes sync states and the main thread changes recent decks. Each save writes the
  // whole file, so a save based on an outdated load would wipe out an entry of the other thread.
  std::thread worker([&] {
    for (int number = 0; number < kChanges; ++number) {
      const DeckSyncState state{numbered_uuid(number),  "https://sync.example.test/",
                                "acct:me@example.test", "r" + std::to_string(number),
                                std::nullopt,           std::nullopt};
      ASSERT_TRUE(store_sync_deck_state(storage, state, Language::English));
    }
  });
  for (int number = 0; number < kChanges; ++number) {
    ASSERT_TRUE(remember_opened_deck(storage, dir / ("deck-" + std::to_string(number) + ".brelin-deck"),
                                     Language::English));
  }
  // The worker has to finish before the file is loaded, or the count of states would depend on
  // timing.
  worker.join();

  auto config = load_settings(storage);
  ASSERT_TRUE(config);
  ASSERT_EQ(config->deck_sync_states.size(), static_cast<std::size_t>(kChanges));
  for (int number = 0; number < kChanges; ++number) {
    // New states are appended, so the order in the file is the order in which the worker stored
    // them.
    EXPECT_EQ(config->deck_sync_states[number].deck_uuid, numbered_uuid(number));
  }
  ASSERT_EQ(config->recent_decks.size(), kMaxRecentDecks);
  // The newest deck comes first: slot 0 holds deck-39, slot 1 holds deck-38, and so on down.
  for (std::size_t slot = 0; slot < kMaxRecentDecks; ++slot) {
    EXPECT_EQ(config->recent_decks[slot],
              dir / ("deck-" + std::to_string(kChanges - 1 - static_cast<int>(slot)) + ".brelin-deck"));
  }
  EXPECT_EQ(config->last_open_deck, dir / ("deck-" + std::to_string(kChanges - 1) + ".brelin-deck"));
}

// Two program instances on one program folder: each load-change-save holds a lock the other process
// respects, so the last change of each survives.
TEST(SettingsConcurrency, TwoProcessesKeepEachOthersLastChanges) {
  constexpr int kRounds = 200;
  TempDir dir;
  InMemoryCredentialStore credentials;
  const SettingsStorage storage(dir / "brelin.ini", credentials);
  const auto deck = [&](int number) { return dir / ("deck-" + std::to_string(number) + ".brelin-deck"); };

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child cannot hand test failures to the parent's test run, so it gathers its results in
    // one flag and reports them through its exit code. The save stands before the && so that it
    // runs even after an earlier failure.
    bool saved = true;
    for (int number = 0; number < kRounds; ++number)
      saved = remember_opened_deck(storage, deck(number), Language::English).has_value() && saved;
    ::_exit(saved ? 0 : 1);
  }
  for (int number = 0; number < kRounds; ++number) {
    // The same deck, server and owner come back in every round, so the record is replaced each
    // time and a single one remains, with revision r199.
    const DeckSyncState state{numbered_uuid(0),       "https://sync.example.test/",
                              "acct:me@example.test", "r" + std::to_string(number),
                              std::nullopt,           std::nullopt};
    EXPECT_TRUE(store_sync_deck_state(storage, state, Language::English)) << number;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit code 0 means that all 200 saves of the child succeeded; a child ended by a signal fails
  // the first half of the condition.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto config = load_settings(storage);
  ASSERT_TRUE(config);
  // The child's last save and the parent's last save touch different parts of the file, so both
  // must be present whichever process wrote last.
  EXPECT_EQ(config->last_open_deck, deck(kRounds - 1));
  ASSERT_EQ(config->deck_sync_states.size(), 1u);
  EXPECT_EQ(config->deck_sync_states[0].last_seen_remote_revision, "r" + std::to_string(kRounds - 1));
}

}  // namespace
}  // namespace brelin::test
