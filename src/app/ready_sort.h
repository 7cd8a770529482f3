// The card list's shown list: the items that match the search text and pass the card filter, in one of six
// orders, ascending or descending. Every order breaks ties by the item's position in the study item list, so
// the result is one definite order. Pure; any thread may call these.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/ready_filters.h"
#include "engine/scheduler.h"
#include "engine/study_item.h"
#include "settings/ready_card_filter.h"

namespace brelin {

// The indices into `items` (the whole study item list, in item order) of the items matching `search_text`
// and passing `filter`, in display order: DeckOrder keeps item order (reversed when descending); the other
// orders sort by their key with ties in item order in both directions. Never fails.
std::vector<std::size_t> sort_ready_indices(std::span<const StudyItem> items, ReadyCardFilter filter,
                                            std::string_view search_text, ReadyCardSort sort,
                                            SortDirection direction, const ReadyFilterInputs& inputs);
// The same with the items marked already (mark_ready_filter_members, for `filter` at least).
std::vector<std::size_t> sort_ready_indices(std::span<const StudyItem> items, ReadyCardFilter filter,
                                            std::string_view search_text, ReadyCardSort sort,
                                            SortDirection direction, const ReadyFilterInputs& inputs,
                                            const ReadyFilterMarks& marks);

// A side text as a sort key, ordered as its bytes: the first sixteen bytes packed in front settle most
// comparisons on two integers, without reaching into texts scattered in memory (which made the text orders
// grow faster than the list once the texts no longer fit the cache). Sixteen, as texts that share a word
// and a number's first digits are common in a deck and tie on eight.
struct SideTextKey {
  std::uint64_t head = 0;
  std::uint64_t next = 0;
  std::string_view text;

  SideTextKey() = default;
  explicit SideTextKey(std::string_view text);
  friend bool operator==(const SideTextKey& a, const SideTextKey& b) {
    return a.head == b.head && a.next == b.next && a.text == b.text;
  }
  // One pass over the texts where the heads tie, past the bytes the heads already hold.
  friend std::strong_ordering operator<=>(const SideTextKey& a, const SideTextKey& b) {
    if (a.head != b.head) return a.head <=> b.head;
    if (a.next != b.next) return a.next <=> b.next;
    constexpr std::size_t kHeld = sizeof(head) + sizeof(next);
    if (a.text.size() >= kHeld && b.text.size() >= kHeld) return a.text.substr(kHeld) <=> b.text.substr(kHeld);
    return a.text <=> b.text;
  }
};

// A shown entry with its sort key, computed once before sorting.
template <class Key>
struct SortEntry {
  Key key;
  std::size_t index = 0;
};

// Whether `a` goes before `b` by the lower-cased side text, compared byte for byte.
bool compare_by_prompt_ascending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b);
bool compare_by_prompt_descending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b);
bool compare_by_response_ascending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b);
bool compare_by_response_descending(const SortEntry<SideTextKey>& a, const SortEntry<SideTextKey>& b);

}  // namespace brelin
