/*
 * Checks when a card may be reversed: its response must have a count of exactly one, and its key
 * must be in neither the reversed nor the non-reversible set. Counts are keyed by normalised
 * response, so the lookup must normalise the card's response in the same way.
 */
#include "engine/reversal_eligibility.h"

#include <gtest/gtest.h>

namespace brelin {
namespace {

TEST(ReversalEligibility, NeedsAnUnsharedResponseAndNoReverseOrMark) {
  const DatumKeySet reversed = {"card:1"};
  const DatumKeySet non_reversible = {"card:2"};
  const ResponseCounts counts = {{"alone", 1}, {"shared", 2}};
  const ReversalEligibilityContext context{reversed, non_reversible, counts};
  const auto datum = [](std::optional<std::uint64_t> id, std::string response) {
    return Datum{.id = id, .prompt = "Q", .response = std::move(response)};
  };

  // Id 7 is in neither set, so its rows turn on the count alone; ids 1 and 2 have an unshared
  // response and fail by their set.
  const struct {
    std::string_view name;
    Datum card;
    bool eligible;
  } cases[] = {
      {"unshared response", datum(7, "alone"), true},
      {"unshared once normalised", datum(std::nullopt, "\r\n alone \r"), true},
      {"already reversed", datum(1, "alone"), false},
      {"marked non-reversible", datum(2, "alone"), false},
      {"shared response", datum(7, "shared"), false},
      {"response missing from the counts", datum(7, "elsewhere"), false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(is_card_eligible_for_reversal(context, 41, row.card), (ReversalEligibility{41, row.eligible}))
        << row.name;
  }
}

TEST(ReversalEligibility, CountsResponsesByTheirNormalisedForm) {
  const std::vector<Datum> deck = {Datum{.prompt = "a", .response = "x\r\ny "},
                                   Datum{.prompt = "b", .response = "x\ny"},
                                   Datum{.prompt = "c", .response = "z"}};
  EXPECT_EQ(count_normalized_responses(deck), (ResponseCounts{{"x\ny", 2}, {"z", 1}}));
}

}  // namespace
}  // namespace brelin
