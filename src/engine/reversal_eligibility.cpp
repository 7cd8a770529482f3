/*
 * Judges one card at a time against two key sets and the response counts; counting and look-up
 * must normalise alike, or a response would miss its own count.
 */
#include "engine/reversal_eligibility.h"

namespace brelin {

ResponseCounts count_normalized_responses(std::span<const Datum> datums) {
  ResponseCounts counts;
  counts.reserve(datums.size());
  for (const Datum& datum : datums) ++counts[normalize_line_breaks(datum.response)];
  return counts;
}

ReversalEligibility is_card_eligible_for_reversal(const ReversalEligibilityContext& context,
                                                  std::size_t card_index, const Datum& card) {
  const ReversalEligibility not_eligible{card_index, false};
  const std::string key = datum_key_for(card);
  if (context.reversed_keys.contains(key) || context.non_reversible_keys.contains(key)) return not_eligible;
  const auto count = context.response_counts.find(normalize_line_breaks(card.response));
  // The count includes the card itself, so 1 means that no other card shares the response.
  if (count == context.response_counts.end() || count->second != 1) return not_eligible;
  return {card_index, true};
}

}  // namespace brelin
