/*
 * Checks how a deck path becomes the path of its review database. The folder is kept, or written
 * as "./" when the path has none, and the deck's last extension gives way to .reviews.sqlite3.
 */
#include "engine/deck_paths.h"

#include <gtest/gtest.h>

namespace brelin {
namespace {

TEST(ReviewDbPathForDeckTest, NamesTheDatabaseAfterTheDeckInItsFolder) {
  struct Case {
    std::string deck;
    std::string expected;
  };
  // A path without a usable name falls back to "deck": one ending in a slash or "..", an empty
  // one, or one with the invalid byte FF.
  const Case cases[] = {
      {"/home/ana/decks/deck.brelin-deck", "/home/ana/decks/deck.reviews.sqlite3"},
      {"decks/spanish.verbs.brelin-deck", "decks/spanish.verbs.reviews.sqlite3"},
      {"vocab.brelin-deck", "./vocab.reviews.sqlite3"},
      {"noextension", "./noextension.reviews.sqlite3"},
      {"dir/.hidden", "dir/.hidden.reviews.sqlite3"},
      {"/decks/", "/decks/deck.reviews.sqlite3"},
      {"decks/..", "decks/deck.reviews.sqlite3"},
      {"", "./deck.reviews.sqlite3"},
      {"decks/\xFFgarbled.brelin-deck", "decks/deck.reviews.sqlite3"},
      {"decks/caf\xC3\xA9.brelin-deck", "decks/caf\xC3\xA9.reviews.sqlite3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(review_db_path_for_deck(c.deck).native(), c.expected) << "deck path: " << c.deck;
  }
}

}  // namespace
}  // namespace brelin
