// The attempt summaries of a fixed set of keys, tallied while something steps through every stored answer in
// id order: the statistics' own scan, or the consistency check at a deck's opening, so that the opening reads
// the million answers once for both.
//
// Ownership: holds a copy of its keys. Threads: one at a time; summaries() on the store's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/text_key_index.h"
#include "engine/attempt_tally.h"
#include "engine/review_statistics.h"

namespace brelin {

class AnswerTallyScan final : public StoredAnswerSink {
 public:
  explicit AnswerTallyScan(std::span<const std::string_view> keys);

  // Hashes `key` and starts fetching its place, so that the caller can read the rest of the answer meanwhile.
  std::uint64_t look_ahead(std::string_view key) const;
  // Whether `key` (hashed by look_ahead, or not) is one of the keys given.
  bool holds(std::string_view key, std::uint64_t key_hash) const;
  bool holds(std::string_view key) const { return holds(key, TextKeyIndex::hash(key)); }
  // The keys given, numbered as add numbers the tallies.
  const TextKeyIndex& key_index() const { return slots_; }
  // Feeds one stored answer; answers must come in id order. An answer of a key not given is ignored.
  void add(std::string_view key, std::uint64_t key_hash, const ReviewEvent& answer);
  // The same for the key numbered `tally` by key_index(), without looking the key up again.
  void add(std::uint32_t tally, const AnswerMark& answer) override;
  void add(std::string_view key, const ReviewEvent& answer) { add(key, look_ahead(key), answer); }
  // Drops every answer fed so far, keeping the keys.
  void start_again() override;

  // The summary of every key of `keys` (duplicates allowed) under `rule`, each exactly what
  // summarize_attempt_history gives for load_review_history of that key, once every stored answer has been
  // fed. A key whose answers are not in time order in id order (a clock set back), or that was not given
  // at construction, is read from the store on its own.
  // Errors: those of load_review_history; no partial result.
  [[nodiscard]] Result<AttemptSummariesByKey, ReviewStoreError> summaries(
      ReviewStore& store, std::span<const std::string_view> keys, CalibrationRecallRule rule) const;

 private:
  struct KeyTally {
    AttemptTally tally;
    std::int64_t latest_answer_at = 0;
    bool answered = false;
    // An answer came earlier in time than one stored before it, so this key is read on its own afterwards.
    bool out_of_time_order = false;
  };

  TextKeyIndex slots_;
  std::vector<KeyTally> tallies_;
};

}  // namespace brelin
