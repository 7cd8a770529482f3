// Datum keys (the names of cards outside the deck file) and study items (a card asked in one direction).
//
// A card with an id is "card:{id}"; a card without one is "fnv1a64:" and the 16 hex digits of the FNV-1a
// hash of prompt, a zero byte and response; a reverse card is its card's key followed by ":reverse".
// Everything here is pure and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/deck_format.h"

namespace brelin {

// A set of datum keys, such as the forward keys that have a reverse card.
using DatumKeySet = std::unordered_set<std::string>;

// "card:{id}" for a card with an id, else content_datum_key.
std::string datum_key_for(const Datum& datum);
std::string card_id_datum_key(std::uint64_t id);
// The beginning of every content key.
inline constexpr std::string_view kContentKeyPrefix = "fnv1a64:";

// "fnv1a64:" and 16 lower-case hex digits of the hash of prompt, byte 0, response; the id plays no part.
std::string content_datum_key(const Datum& datum);
// `key` followed by ":reverse".
std::string reverse_datum_key(std::string_view key);
// `key` without a trailing ":reverse" (possibly empty), a view into `key`; nothing when it has none.
std::optional<std::string_view> strip_reverse_suffix(std::string_view key);
// The number of "card:" followed by an optional "+" and decimal digits that fit in 64 bits (0 included);
// nothing for any other key, reverse keys included.
std::optional<std::uint64_t> parse_card_id_key(std::string_view key);

// One card in one direction. A reverse item's datum is a new card with the sides swapped, no id and
// reversible; both directions carry the card's index in the deck.
struct StudyItem {
  Datum datum{};
  std::string key{};
  std::size_t card_index = 0;
  bool is_reverse = false;

  friend bool operator==(const StudyItem&, const StudyItem&) = default;
};

// The key of the card behind an item: the item's key without ":reverse".
std::string study_item_card_key(const StudyItem& item);

// Every card's forward item in deck order, each followed directly by its reverse item when its key is in
// `reversed_keys` and the card is not non-reversible. Keys of `reversed_keys` matching no card are ignored.
std::vector<StudyItem> build_study_items(std::span<const Datum> datums, const DatumKeySet& reversed_keys);

// The item that build_study_items(datums, reversed_keys) holds at `position`, found in one pass over the
// cards without building the other items; none past the last item.
std::optional<StudyItem> study_item_at(std::span<const Datum> datums, const DatumKeySet& reversed_keys,
                                       std::size_t position);

// CR LF and then every lone CR become LF; then leading and trailing Unicode white space is removed.
std::string normalize_line_breaks(std::string_view text);

// Indices, in deck order, of the cards a bulk reversal may reverse: not already reversed, not
// non-reversible, and with a normalised response that no other card of the deck shares.
std::vector<std::size_t> find_bulk_reversal_candidates(std::span<const Datum> datums,
                                                       const DatumKeySet& reversed_keys,
                                                       const DatumKeySet& non_reversible_keys);

}  // namespace brelin
