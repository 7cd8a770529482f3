// The consistency check of a review database against the open deck's cards.
//
// `check_review_store` reads every key-bearing table and the deck's cards and stops at the first rule the
// stored data breaks. It only reads. Rule failures are ConsistencyCheckFailed with the rule's text; stored
// values that cannot be decoded are InvalidPromptGuess, InvalidRecallFeedback, InvalidMemoryState or
// InvalidSchedulerAlgorithm, returned as they are; database failures (and values of the wrong type or out of
// range) are Sqlite. Rows of keys that no deck card has pass.
//
// Work is linear in rows and cards: rows are checked as they are read (the answers from inside SQLite's own
// scan), and only the deck's keys, the reversed keys and the response counts are held in memory, besides
// what the caller asks to be handed and, while it is handed on in id order, what the later parts of the
// answers read for it (16 bytes an answer).
//
// Threads: on the thread that owns the store, as every store operation; the pure helpers on any thread. For a
// file database the stages are read at once, each over a read-only connection of its own on a thread of its
// own (the answers of a large table in parts of its id range), and the check returns after them all; the
// outcome is that of the first failing stage in order, as if they ran one after the other.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/text_key_index.h"
#include "engine/deck_format.h"
#include "engine/review_store.h"
#include "engine/review_store_reversals.h"
#include "engine/study_item.h"

namespace brelin {

// What the check hands on of the rows it reads, so that its caller need not read them again. Each is
// optional; after a failure each holds part of what it would.
struct ReviewStoreCheckReads {
  // The keys whose answers and schedules are handed on; with `answers`.
  const TextKeyIndex* answer_keys = nullptr;
  // Fed every stored answer of `answer_keys` in id order, so that the statistics need no read of their own.
  StoredAnswerSink* answers = nullptr;
  // With `answers`: given the stored schedule of every key of `answer_keys`; once the check passes, what
  // load_card_schedules gives for those keys.
  CardSchedulesByKey* schedules = nullptr;
  // Loses every key that has a first-seen record, so that what is left has none.
  DatumKeySet* without_first_seen = nullptr;
  // With `without_first_seen`: given the first-seen time of each of its keys that has one.
  FirstSeenTimes* first_seen = nullptr;
};

// Runs every stage in order: review events, card schedules, card states, first-seen records, foreign keys,
// the deck's keys, and the reversals against the deck; `reads` are filled as the rows go by.
[[nodiscard]] Result<void, ReviewStoreError> check_review_store(ReviewStore& store,
                                                                std::span<const Datum> deck_cards,
                                                                const ReviewStoreCheckReads& reads = {});

// The last stage: no nested or generated reverse key among the reversed keys, and no two reversed deck cards
// with the same normalised response.
[[nodiscard]] Result<void, ReviewStoreError> check_card_reversals_against_deck(
    ReviewStore& store, std::span<const Datum> deck_cards);

// ConsistencyCheckFailed "{table} contains nested reverse key {key}" when the key ends in ":reverse" twice.
[[nodiscard]] Result<void, ReviewStoreError> check_no_nested_reverse_key(std::string_view table,
                                                                         std::string_view datum_key);

// CR LF, then every lone CR, become LF; then surrounding Unicode white space goes.
std::string normalize_line_breaks_in_store(std::string_view text);

}  // namespace brelin
