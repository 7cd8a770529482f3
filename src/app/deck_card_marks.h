// What the card list's view reads of the deck's cards alone, whatever its filters and the review database
// hold: the non-reversible cards' keys, how many cards repeat another's prompt, and the cards a bulk
// reversal would reverse. They change only with the deck snapshot (its cards and reversed keys), so each
// snapshot works them out once, on the first view that asks, instead of at every list computation.
//
// Threads: any; the first call marks the cards once, whichever thread asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "engine/deck_format.h"
#include "engine/study_item.h"

namespace brelin {

struct DeckCardMarks {
  // The datum key of every card marked non-reversible, in the deck file.
  DatumKeySet non_reversible_keys;
  // count_duplicate_prompt_cards of the cards.
  std::uint64_t duplicate_prompt_cards = 0;
  // find_bulk_reversal_candidates of the cards: their positions, in deck order.
  std::vector<std::size_t> reversal_candidates;

  friend bool operator==(const DeckCardMarks&, const DeckCardMarks&) = default;
};

DeckCardMarks mark_deck_cards(std::span<const Datum> cards, const DatumKeySet& reversed_keys);

// One snapshot's marks: mark_deck_cards of its cards on the first call, kept for the later ones.
class KeptDeckCardMarks {
 public:
  // The caller hands the snapshot's own cards and reversed keys every time.
  const DeckCardMarks& of(std::span<const Datum> cards, const DatumKeySet& reversed_keys) const;

 private:
  mutable std::once_flag marked_;
  mutable std::optional<DeckCardMarks> marks_;
};

}  // namespace brelin
