// The large deck the bundle and sync benchmarks run on: 50,000 cards, a review database of 1,000,000 answers
// and a sidecar folder of 2,000 audio files (200 MB of random bytes), in a private temporary folder that
// goes with the object.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/file_ops.h"

namespace brelin::bench {

// The value of a result a benchmark cannot go on without; a failure ends the run with the error's text.
template <class T>
T must(Result<T, FileOpError> result) {
  if (!result) throw std::runtime_error(result.error().text);
  return std::move(*result);
}

// Runs a shell command of the benchmark's own making; a failure ends the run.
void run_command(const std::string& command);

class LargeDeck {
 public:
  // The deck file "decks/deck.brelin-deck" under a new folder, with `deck_uuid` in its header when given.
  explicit LargeDeck(std::optional<std::string> deck_uuid = std::nullopt);
  ~LargeDeck();
  LargeDeck(const LargeDeck&) = delete;
  LargeDeck& operator=(const LargeDeck&) = delete;

  std::filesystem::path deck() const { return root_ / "decks" / "deck.brelin-deck"; }
  std::filesystem::path review_db() const { return root_ / "decks" / "deck.reviews.sqlite3"; }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace brelin::bench
