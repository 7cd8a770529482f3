// The rule that decides which cards a bulk reversal may turn around. Pure; any thread may call it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/deck_format.h"
#include "engine/study_item.h"

namespace brelin {

// How many of the deck's cards have each normalize_line_breaks form of the response.
using ResponseCounts = std::unordered_map<std::string, std::size_t>;

// What a bulk reversal knows about the whole deck. Borrows the sets and counts; they must outlive it.
struct ReversalEligibilityContext {
  const DatumKeySet& reversed_keys;        // forward keys that already have a reverse card
  const DatumKeySet& non_reversible_keys;  // keys of the cards marked non-reversible
  const ResponseCounts& response_counts;
};

struct ReversalEligibility {
  std::size_t card_index = 0;
  bool eligible = false;

  friend bool operator==(const ReversalEligibility&, const ReversalEligibility&) = default;
};

// Counts the normalised responses of all the cards.
ResponseCounts count_normalized_responses(std::span<const Datum> datums);

// Eligible when the card's key is in neither set and its normalised response occurs on exactly one card
// (a response missing from the counts is not eligible). Returns the verdict with the index it was given.
ReversalEligibility is_card_eligible_for_reversal(const ReversalEligibilityContext& context,
                                                  std::size_t card_index, const Datum& card);

}  // namespace brelin
