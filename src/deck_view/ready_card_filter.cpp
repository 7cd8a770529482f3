/*
 * Translates the card list's filter, sort order and sort direction into fixed text keys and back,
 * and picks the default direction of a sort order. A key's place in its array is the enumeration
 * value, so a change to the order of either must be made in both. Writing a key uses at(), which
 * throws for a value outside the array, while parsing an unknown text gives no value.
 */
#include "deck_view/ready_card_filter.h"

#include <array>

namespace brelin {
namespace {

// Indexed by the enumeration value.
constexpr std::array<std::string_view, kReadyCardFilterCount> kFilterKeys{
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

// Read row by row: value 2 is "last-reviewed" and value 3 is "prompt-text".
constexpr std::array<std::string_view, 6> kSortKeys{
    "deck-order",  "next-scheduled-review", "last-reviewed",
    "prompt-text", "response-text",         "estimated-recall",
};

constexpr std::array<std::string_view, 2> kDirectionKeys{"ascending", "descending"};

// Callers name Enum themselves, since it cannot be deduced from the arguments. The match is exact:
// "not-due" gives the filter with value 3, while "Not-Due" or a key with a trailing space gives
// none.
template <class Enum, std::size_t N>
std::optional<Enum> find_key(const std::array<std::string_view, N>& keys, std::string_view text) {
  for (std::size_t index = 0; index < N; ++index) {
    if (keys[index] == text) return static_cast<Enum>(index);
  }
  return std::nullopt;
}

}  // namespace

std::string_view ready_filter_key(ReadyCardFilter filter) {
  return kFilterKeys.at(static_cast<std::size_t>(filter));
}

std::optional<ReadyCardFilter> parse_ready_filter_key(std::string_view text) {
  return find_key<ReadyCardFilter>(kFilterKeys, text);
}

std::string_view ready_sort_key(ReadyCardSort sort) { return kSortKeys.at(static_cast<std::size_t>(sort)); }

std::optional<ReadyCardSort> parse_ready_sort_key(std::string_view text) {
  return find_key<ReadyCardSort>(kSortKeys, text);
}

std::string_view sort_direction_key(SortDirection direction) {
  return kDirectionKeys.at(static_cast<std::size_t>(direction));
}

std::optional<SortDirection> parse_sort_direction_key(std::string_view text) {
  return find_key<SortDirection>(kDirectionKeys, text);
}

SortDirection default_sort_direction(ReadyCardSort sort) {
  // Every order but LastReviewed starts ascending, and so would a newly added one.
  return sort == ReadyCardSort::LastReviewed ? SortDirection::Descending : SortDirection::Ascending;
}

}  // namespace brelin
