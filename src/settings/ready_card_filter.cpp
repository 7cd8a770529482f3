/*
 * Turns the card list's filter, sort order and direction into stored words and back. Each
 * enumeration has one constant table that serves both directions, so a word written by a key
 * function is found again by its parser. The position in a table is the enumeration value, which
 * ties the order of the words to the header.
 */
#include "settings/ready_card_filter.h"

#include <array>

#include "common/word_table.h"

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

// Same order as ReadyCardSort: "last-reviewed" stands at index 2 because LastReviewed is 2.
// Changing a word here makes settings already stored with it unreadable to the parser.
constexpr std::array<std::string_view, 6> kSortKeys{
    "deck-order",  "next-scheduled-review", "last-reviewed",
    "prompt-text", "response-text",         "estimated-recall",
};

constexpr std::array<std::string_view, 2> kDirectionKeys{"ascending", "descending"};

}  // namespace

std::string_view ready_filter_key(ReadyCardFilter filter) { return word_of(kFilterKeys, filter); }

std::optional<ReadyCardFilter> parse_ready_filter_key(std::string_view text) {
  return parse_word<ReadyCardFilter>(kFilterKeys, text);
}

std::string_view ready_sort_key(ReadyCardSort sort) { return word_of(kSortKeys, sort); }

std::optional<ReadyCardSort> parse_ready_sort_key(std::string_view text) {
  return parse_word<ReadyCardSort>(kSortKeys, text);
}

std::string_view sort_direction_key(SortDirection direction) { return word_of(kDirectionKeys, direction); }

std::optional<SortDirection> parse_sort_direction_key(std::string_view text) {
  return parse_word<SortDirection>(kDirectionKeys, text);
}

SortDirection default_sort_direction(ReadyCardSort sort) {
  return sort == ReadyCardSort::LastReviewed ? SortDirection::Descending : SortDirection::Ascending;
}

}  // namespace brelin
