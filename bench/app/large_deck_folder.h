// The large deck of the application benchmarks: bench_deck_cards() cards (50,000 by default) with ids from 1
// beside a copy of the large review database (1,000,000 answers), every card with history, and a program
// folder beside them. Its texts are numbered ("prompt N", "response N"), or shaped like a vocabulary's.
#pragma once

#include <filesystem>
#include <string>

#include "../engine/review_store_bench_data.h"
#include "app/app_state.h"
#include "platform/clock.h"
#include "platform/program_location.h"
#include "settings/app_config.h"

namespace brelin::bench {

// The clock of the large deck: just after its last answer.
inline const std::int64_t kLargeDeckNow = kFirstAnswerAt + std::int64_t{large_deck_events()} * 60;

// How the cards' texts read. Numbered texts share their beginnings; vocabulary texts are words and short
// phrases of 3 to 30 letters with varied beginnings, some accented, a few in Greek or Cyrillic, and a few
// repeated, made from a fixed seed so that every run builds the same deck.
enum class LargeDeckTexts { Numbered, Vocabulary };

Datum large_deck_card_texts(int card, LargeDeckTexts texts = LargeDeckTexts::Numbered);
// Card n has the id n + 1, so that every card of the deck has history.
std::string large_deck_card_id_key(int card);
std::string large_deck_content_key(int card);

// A program folder beside a deck folder, with a copy of a large database made on first use.
class LargeDeckFolder {
 public:
  LargeDeckFolder(const LargeReviewDatabase& database, bool with_ids,
                  LargeDeckTexts texts = LargeDeckTexts::Numbered);
  LargeDeckFolder(const LargeDeckFolder&) = delete;
  LargeDeckFolder& operator=(const LargeDeckFolder&) = delete;

  std::filesystem::path deck_path() const { return database_.folder() / "decks" / "deck.brelin-deck"; }
  std::filesystem::path db_path() const { return database_.folder() / "decks" / "deck.reviews.sqlite3"; }

  // The deck file and the database as generated, before any opening changed them. No store may be open on
  // the database meanwhile.
  void reset() const;
  // Opens the deck with the clock standing at kLargeDeckNow; a failure ends the run.
  AppState open(const SettingsSection& options = {}) const;

 private:
  const LargeReviewDatabase& database_;
  std::string text_;
  FixedClock clock_{kLargeDeckNow};
  FixedProgramLocation program_;
  AppServices services_{&clock_, &system_file_system(), &program_};
};

// The deck with card ids, opened once already so that its first-seen times are recorded.
const LargeDeckFolder& large_deck_with_ids();
// The same with vocabulary texts, beside a database of its own.
const LargeDeckFolder& large_vocabulary_deck_with_ids();

}  // namespace brelin::bench
