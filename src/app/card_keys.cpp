// Key sets of the review database, card ids and the duplicate-prompt count.
#include "app/card_keys.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/repeated_texts.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_reversals.h"

namespace brelin {
namespace {

// Converts the store's typed error to its text and moves the set out on success, so the four
// loaders below differ only in the query they run and the restricting functions need to handle a
// single error type.
Result<DatumKeySet, std::string> as_text_result(Result<DatumKeySet, ReviewStoreError> keys) {
  if (!keys) return fail(review_store_error_text(keys.error()));
  return std::move(*keys);
}

// Walks the items rather than the stored set, so stored keys without an item drop out. With "a"
// and "b:reverse" stored and items keyed "a" and "c", the result holds just "a"; no items give an
// empty set.
DatumKeySet keys_of_items_in(const DatumKeySet& stored, std::span<const StudyItem> items) {
  DatumKeySet keys;
  for (const StudyItem& item : items) {
    if (stored.contains(item.key)) keys.insert(item.key);
  }
  return keys;
}

// Takes the loader's whole result so that a failed query passes through with its text. An empty
// set therefore means that no item matches, not that the read failed.
Result<DatumKeySet, std::string> restrict_to_items(Result<DatumKeySet, std::string> stored,
                                                   std::span<const StudyItem> items) {
  if (!stored) return fail(std::move(stored).error());
  return keys_of_items_in(*stored, items);
}

// Kept as a limit that is never handed out: no id could follow it, because adding one to it wraps
// to 0.
constexpr std::uint64_t kLargestCardId = std::numeric_limits<std::uint64_t>::max();

}  // namespace

Result<DatumKeySet, std::string> load_reversed_card_keys(AppState& state) {
  return as_text_result(list_reversed_card_keys(state.review_store));
}

Result<DatumKeySet, std::string> load_flagged_card_keys(AppState& state) {
  return as_text_result(list_flagged_card_keys(state.review_store));
}

Result<DatumKeySet, std::string> load_suspended_card_keys(AppState& state) {
  return as_text_result(list_suspended_card_keys(state.review_store));
}

Result<DatumKeySet, std::string> load_deferred_card_keys(AppState& state, std::int64_t at_unix_seconds) {
  return as_text_result(list_deferred_card_keys(state.review_store, at_unix_seconds));
}

Result<DatumKeySet, std::string> suspended_study_item_indices(AppState& state,
                                                              std::span<const StudyItem> items) {
  return restrict_to_items(load_suspended_card_keys(state), items);
}

Result<DatumKeySet, std::string> deferred_study_item_indices(AppState& state,
                                                             std::span<const StudyItem> items,
                                                             std::int64_t at_unix_seconds) {
  return restrict_to_items(load_deferred_card_keys(state, at_unix_seconds), items);
}

Result<DatumKeySet, std::string> flagged_study_item_indices(AppState& state,
                                                            std::span<const StudyItem> items) {
  return restrict_to_items(load_flagged_card_keys(state), items);
}

void replace_deck_cards(AppState& state, std::vector<Datum> cards) {
  // The keys are copied before the assignment, which replaces the snapshot that owns them.
  DatumKeySet reversed = state.deck.reversed_keys();
  state.deck = DeckItems(std::move(cards), std::move(reversed));
}

// Works on copies of the keys and the cards, because both live in the snapshot that the last line
// replaces. Inserting a key already present or erasing an absent one changes nothing, so repeated
// keys are harmless.
void note_deck_reversals(AppState& state, std::span<const std::string> parent_keys, bool reversed) {
  DatumKeySet keys = state.deck.reversed_keys();
  for (const std::string& key : parent_keys) {
    if (reversed) {
      keys.insert(key);
    } else {
      keys.erase(key);
    }
  }
  std::vector<Datum> cards = state.deck.cards();
  state.deck = DeckItems(std::move(cards), std::move(keys));
}

Result<void, std::string> reload_deck_reversals(AppState& state) {
  auto reversed = load_reversed_card_keys(state);
  // Returns before the snapshot is touched, so a failed read keeps the old keys in force.
  if (!reversed) return fail(std::move(reversed).error());
  std::vector<Datum> cards = state.deck.cards();
  state.deck = DeckItems(std::move(cards), std::move(*reversed));
  return Ok{};
}

Result<CardIdSet, ReviewStoreError> collect_review_store_card_ids(std::span<const Datum> cards,
                                                                  ReviewStore& store) {
  auto referenced = collect_referenced_card_ids(store);
  if (!referenced) return fail(std::move(referenced).error());
  return card_ids_in_use(cards, *referenced);
}

CardIdSet card_ids_in_use(std::span<const Datum> cards, std::span<const std::uint64_t> referenced) {
  CardIdSet ids(referenced.begin(), referenced.end());
  for (const Datum& card : cards) {
    // A card without an id adds nothing; an id found both in the database and in the deck is held
    // once.
    if (card.id) ids.insert(*card.id);
  }
  return ids;
}

ReviewStoreError next_card_id_exhausted_error() {
  return ReviewStoreError::ConsistencyCheckFailed{"card ID space is exhausted"};
}

// With known ids 3 and 9 and a header value of 7 the result is max(10, 7) = 10; with a header
// value of 20 it is 20, so a recorded value keeps ids of removed cards from coming back.
Result<std::uint64_t, ReviewStoreError> allocate_next_card_id(const CardIdSet& known_ids,
                                                              const DeckHeader& header) {
  std::uint64_t past_known = 1;
  if (!known_ids.empty()) {
    // Tested before the addition: unsigned arithmetic would wrap to 0, and the header's value
    // would then win as if no id were known.
    if (*known_ids.rbegin() == kLargestCardId) return fail(next_card_id_exhausted_error());
    past_known = *known_ids.rbegin() + 1;
  }
  const std::uint64_t from_header = get_deck_next_card_id(header).value_or(1);
  const std::uint64_t id = std::max(past_known, from_header);
  // Reached when the highest known id is one below the limit, or when the header itself holds the
  // limit.
  if (id == kLargestCardId) return fail(next_card_id_exhausted_error());
  return id;
}

// Counts cards, not groups: prompts A, A and B give 2. The views point into the cards' own
// prompts, so no text is copied and the cards must stay unchanged during the call.
std::uint64_t count_duplicate_prompt_cards(std::span<const Datum> cards) {
  std::vector<std::string_view> prompts;
  prompts.reserve(cards.size());
  for (const Datum& card : cards) prompts.push_back(card.prompt);
  const std::vector<bool> repeated = mark_repeated_normalized_texts(prompts);
  return static_cast<std::uint64_t>(std::count(repeated.begin(), repeated.end(), true));
}

}  // namespace brelin
