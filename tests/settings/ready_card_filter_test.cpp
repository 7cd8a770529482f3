/*
 * Pins the words that stand for card filters, sort columns and sort directions. Conversion is
 * checked from value to word and back, and near misses must yield no value. The filter table also
 * ties each word to a numeric code, so its order matters.
 */
#include "settings/ready_card_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace brelin {
namespace {

TEST(ReadyCardFilterKeys, EveryFilterReadsBackFromItsWordAndCodesFollowTheChoiceOrder) {
  const std::string_view words[] = {
      "all",
      "due",
      "new",
      "not-due",
      "suspended",
      "flagged",
      "deferred",
      "non-reversible",
      "reverse",
      "duplicate-prompts",
      "duplicate-responses",
      "problem-cards",
      "asymmetry-issues",
      "high-confidence-failures",
      "low-confidence-successes",
  };
  // Stops the test on a length mismatch, because the loop below indexes words by code up to
  // kReadyCardFilterCount.
  ASSERT_EQ(std::size(words), kReadyCardFilterCount);
  for (std::size_t code = 0; code < kReadyCardFilterCount; ++code) {
    // The cast makes the array position the enum value, so reordering the enumerators fails here
    // even if the words still round-trip.
    const auto filter = static_cast<ReadyCardFilter>(code);
    EXPECT_EQ(ready_filter_key(filter), words[code]) << "code " << code;
    EXPECT_EQ(parse_ready_filter_key(words[code]), filter) << words[code];
  }
}

TEST(ReadyCardFilterKeys, OnlyTheExactWordIsAccepted) {
  for (const std::string_view text :
       {"", "All", "DUE", " due", "due ", "not_due", "duplicated-prompts", "problem", "all\n"}) {
    EXPECT_EQ(parse_ready_filter_key(text), std::nullopt) << "text: [" << text << "]";
  }
  // The explicit length 4 keeps the trailing NUL in the string; a parser that stopped at the NUL
  // would see "due" and accept it.
  EXPECT_EQ(parse_ready_filter_key(std::string("due\0", 4)), std::nullopt);
}

TEST(ReadySortKeys, WordsRoundTripAndLastReviewedStartsNewestFirst) {
  const struct {
    ReadyCardSort sort;
    std::string_view word;
    SortDirection direction;
  } rows[] = {
      {ReadyCardSort::DeckOrder, "deck-order", SortDirection::Ascending},
      {ReadyCardSort::NextScheduledReview, "next-scheduled-review", SortDirection::Ascending},
      {ReadyCardSort::LastReviewed, "last-reviewed", SortDirection::Descending},
      {ReadyCardSort::PromptText, "prompt-text", SortDirection::Ascending},
      {ReadyCardSort::ResponseText, "response-text", SortDirection::Ascending},
      {ReadyCardSort::EstimatedRecall, "estimated-recall", SortDirection::Ascending},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ready_sort_key(row.sort), row.word);
    EXPECT_EQ(parse_ready_sort_key(row.word), row.sort) << row.word;
    // Only LastReviewed defaults to Descending; the other five rows start Ascending.
    EXPECT_EQ(default_sort_direction(row.sort), row.direction) << row.word;
  }
  EXPECT_EQ(parse_ready_sort_key("Deck-Order"), std::nullopt);
  EXPECT_EQ(parse_sort_direction_key("descending"), SortDirection::Descending);
  EXPECT_EQ(sort_direction_key(SortDirection::Ascending), "ascending");
  EXPECT_EQ(parse_sort_direction_key("desc"), std::nullopt);
}

}  // namespace
}  // namespace brelin
