/*
 * Computes a deck snapshot's card marks in one go and keeps them for later readers.
 */
#include "app/deck_card_marks.h"

#include "app/card_keys.h"

namespace brelin {

DeckCardMarks mark_deck_cards(std::span<const Datum> cards, const DatumKeySet& reversed_keys) {
  DeckCardMarks marks;
  for (const Datum& card : cards) {
    if (card.non_reversible) marks.non_reversible_keys.insert(datum_key_for(card));
  }
  marks.duplicate_prompt_cards = count_duplicate_prompt_cards(cards);
  // Needs the key set filled by the loop above.
  marks.reversal_candidates = find_bulk_reversal_candidates(cards, reversed_keys, marks.non_reversible_keys);
  return marks;
}

const DeckCardMarks& KeptDeckCardMarks::of(std::span<const Datum> cards,
                                           const DatumKeySet& reversed_keys) const {
  // Later calls' arguments are ignored; threads arriving meanwhile wait until marks_ is set.
  std::call_once(marked_, [&] { marks_ = mark_deck_cards(cards, reversed_keys); });
  return *marks_;
}

}  // namespace brelin
