// The card list's view settings as the settings file stores them: the card filter, the sort order and the
// sort direction, each with its stored word. Pure values and lookups; any thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brelin {

// The fifteen card filters, in the order the filter choice lists them (a choice row equals the value).
enum class ReadyCardFilter : std::uint8_t {
  All = 0,
  Due = 1,
  New = 2,
  NotDue = 3,
  Suspended = 4,
  Flagged = 5,
  Deferred = 6,
  NonReversible = 7,
  Reverse = 8,
  DuplicatePrompts = 9,
  DuplicateResponses = 10,
  ProblemCards = 11,
  AsymmetryIssues = 12,
  HighConfidenceFailures = 13,
  LowConfidenceSuccesses = 14,
};

inline constexpr std::size_t kReadyCardFilterCount = 15;

// The stored word of a filter ("all", "due", ..., "low-confidence-successes").
std::string_view ready_filter_key(ReadyCardFilter filter);

// The filter whose stored word equals `text` byte for byte (no trimming, case-sensitive); nothing for any
// other text, which readers treat as "keep the default".
std::optional<ReadyCardFilter> parse_ready_filter_key(std::string_view text);

// The card list's sort orders.
enum class ReadyCardSort : std::uint8_t {
  DeckOrder = 0,
  NextScheduledReview = 1,
  LastReviewed = 2,
  PromptText = 3,
  ResponseText = 4,
  EstimatedRecall = 5,
};

enum class SortDirection : std::uint8_t {
  Ascending = 0,
  Descending = 1,
};

// "deck-order", "next-scheduled-review", "last-reviewed", "prompt-text", "response-text", "estimated-recall".
std::string_view ready_sort_key(ReadyCardSort sort);
std::optional<ReadyCardSort> parse_ready_sort_key(std::string_view text);

// "ascending" or "descending".
std::string_view sort_direction_key(SortDirection direction);
std::optional<SortDirection> parse_sort_direction_key(std::string_view text);

// The direction an order starts with: newest first for LastReviewed, ascending for every other order.
SortDirection default_sort_direction(ReadyCardSort sort);

}  // namespace brelin
