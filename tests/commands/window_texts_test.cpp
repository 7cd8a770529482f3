// The window's texts from a settings record: the recent decks without the open deck, and the one rule
// for a stored sync login.
#include "commands/window_texts.h"

#include <gtest/gtest.h>

#include "commands/sync_command_support.h"

namespace brelin::test {
namespace {

// A complete login, from which each case below takes away one part.
AppConfig logged_in_config() {
  AppConfig config = default_app_config();
  config.sync_server_url = "https://sync.example.org/";
  config.sync_owner_identity = "@me@example.org";
  config.sync_bearer_token.emplace("token-1");
  return config;
}

TEST(WindowTextsTest, ALoginCountsOnlyWithAServerAnIdentityAndAToken) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*change)(AppConfig&);
    bool logged_in;
  };
  const Case cases[] = {
      {"complete", [](AppConfig&) {}, true},
      {"no server", [](AppConfig& c) { c.sync_server_url.reset(); }, false},
      {"no identity", [](AppConfig& c) { c.sync_owner_identity.reset(); }, false},
      {"no token", [](AppConfig& c) { c.sync_bearer_token.reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppConfig config = logged_in_config();
    c.change(config);
    EXPECT_EQ(has_sync_login(config), c.logged_in);
    // The menu must follow the same rule as has_sync_login, or it would offer token items to a
    // user who is not logged in.
    EXPECT_EQ(main_window_texts(Language::English, &config, "/d/open.brelin-deck").login.token_items_enabled,
              c.logged_in);
  }
  // Without a settings record the texts are those of a logged-out user: the item offers the login
  // and the token items are off.
  EXPECT_EQ(main_window_texts(Language::English, nullptr, "/d/open.brelin-deck").login,
            (SyncLoginItem{"&Log In...", false}));
}

TEST(WindowTextsTest, TheRecentDecksLeaveOutTheOpenDeckAndWaitForOne) {
  AppConfig config = default_app_config();
  config.recent_decks = {"/d/open.brelin-deck", "/d/other.brelin-deck"};
  // Of the two stored decks the open one is dropped, and the one left over gets the form for a
  // single deck instead of a list.
  EXPECT_EQ(main_window_texts(Language::English, &config, "/d/open.brelin-deck").recent_decks,
            RecentDeckLabels{SingleRecentDeck{"/d/other.brelin-deck"}});
  // With no open deck the result is empty, although two decks are stored.
  EXPECT_EQ(main_window_texts(Language::English, &config, {}).recent_decks,
            RecentDeckLabels{NoRecentDecks{}});
  EXPECT_EQ(main_window_texts(Language::English, nullptr, "/d/open.brelin-deck").recent_decks,
            RecentDeckLabels{NoRecentDecks{}});
}

}  // namespace
}  // namespace brelin::test
