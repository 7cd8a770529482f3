/*
 * Names cards by text keys and expands a deck into the items a learner is asked, forward and
 * reverse. Item keys start from datum_key_for, which uses the id when the card has one and
 * otherwise hashes its two sides. build_study_items makes the whole list, while study_item_at
 * walks the same numbering to a single position, so both must agree on which cards have a reverse.
 * No state outlives a call; the key sets come from the caller.
 */
#include "engine/study_item.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <unordered_set>

#include "common/numbers.h"
#include "common/text.h"
#include "engine/repeated_texts.h"

namespace brelin {
namespace {

constexpr std::string_view kCardIdPrefix = "card:";
constexpr std::string_view kReverseSuffix = ":reverse";

constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

// Takes the running hash as a parameter, so several pieces can be chained and hash like one joined
// byte string; the first piece starts from kFnvOffsetBasis.
std::uint64_t fnv1a64(std::uint64_t hash, std::string_view bytes) {
  for (const char byte : bytes) {
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise widen to a
    // negative number and flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(byte);
    hash *= kFnvPrime;
  }
  return hash;
}

// Appends the 16 lower-case hex digits of a value, most significant first.
void append_hex16(std::string& out, std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[16];
  // Fills from the last digit backwards with the low four bits each time, so leading zeros are
  // kept: 0x1f becomes fourteen zeros and then "1f".
  for (std::size_t i = 16; i-- > 0; value >>= 4) digits[i] = kDigits[value & 0xF];
  out.append(digits, sizeof digits);
}

// The reverse card of a card: its sides swapped, no id, reversible.
Datum reversed_datum(const Datum& card) {
  // A refusal by new_datum ends the process, so callers never have to handle a missing reverse
  // item.
  auto reversed = new_datum(card.response, card.prompt);
  if (!reversed) {
    std::fputs("deck data has non-empty prompt and response\n", stderr);
    std::abort();
  }
  return std::move(*reversed);
}

// Which cards of a deck have a reverse item, answered from card ids where it can: comparing numbers spares
// forming every card's key text.
class ReversedCards {
 public:
  explicit ReversedCards(const DatumKeySet& reversed_keys) : keys_(reversed_keys) {
    for (const std::string& key : reversed_keys) {
      // Only the one spelling datum_key_for gives ("card:7", not "card:07") names a card by id.
      if (const auto id = parse_card_id_key(key); id && card_id_datum_key(*id) == key) ids_.insert(*id);
    }
  }

  bool has_reverse(const Datum& card) const {
    if (card.non_reversible || keys_.empty()) return false;
    // A card with an id is matched by id alone, as datum_key_for names it; a content key for the
    // same text does not count.
    if (card.id) return ids_.contains(*card.id);
    return keys_.contains(content_datum_key(card));
  }

 private:
  // Held by reference: the set given to the constructor must outlive this object.
  const DatumKeySet& keys_;
  std::unordered_set<std::uint64_t> ids_;
};

}  // namespace

std::string datum_key_for(const Datum& datum) {
  return datum.id ? card_id_datum_key(*datum.id) : content_datum_key(datum);
}

std::string card_id_datum_key(std::uint64_t id) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so to_chars always has room. It
  // writes no terminator, hence the string is built from a range.
  char buffer[kCardIdPrefix.size() + 20];
  std::copy(kCardIdPrefix.begin(), kCardIdPrefix.end(), buffer);
  const auto end = std::to_chars(buffer + kCardIdPrefix.size(), std::end(buffer), id).ptr;
  return std::string(buffer, end);
}

std::string content_datum_key(const Datum& datum) {
  std::uint64_t hash = fnv1a64(kFnvOffsetBasis, datum.prompt);
  // The explicit length keeps the zero byte, which a plain literal would lose. It separates the
  // sides, so that "ab" with "c" and "a" with "bc" hash different bytes.
  hash = fnv1a64(hash, std::string_view("\0", 1));
  hash = fnv1a64(hash, datum.response);
  std::string key;
  key.reserve(kContentKeyPrefix.size() + 16);
  key.append(kContentKeyPrefix);
  append_hex16(key, hash);
  return key;
}

std::string reverse_datum_key(std::string_view key) {
  std::string reverse;
  reverse.reserve(key.size() + kReverseSuffix.size());
  reverse.append(key).append(kReverseSuffix);
  return reverse;
}

std::optional<std::string_view> strip_reverse_suffix(std::string_view key) {
  if (!key.ends_with(kReverseSuffix)) return std::nullopt;
  // Removes one suffix only: "card:7:reverse:reverse" becomes "card:7:reverse".
  key.remove_suffix(kReverseSuffix.size());
  return key;
}

std::optional<std::uint64_t> parse_card_id_key(std::string_view key) {
  if (!key.starts_with(kCardIdPrefix)) return std::nullopt;
  return parse_decimal_u64(key.substr(kCardIdPrefix.size()), PlusSign::Accepted);
}

std::string study_item_card_key(const StudyItem& item) {
  return std::string(strip_reverse_suffix(item.key).value_or(item.key));
}

std::vector<StudyItem> build_study_items(std::span<const Datum> datums, const DatumKeySet& reversed_keys) {
  std::vector<StudyItem> items;
  // Only an estimate: 100 cards and 3 reversed keys reserve 103 places. Cards with equal content
  // share a key and can each get a reverse item, in which case the vector grows.
  items.reserve(datums.size() + std::min(datums.size(), reversed_keys.size()));
  for (std::size_t index = 0; index < datums.size(); ++index) {
    const Datum& card = datums[index];
    std::string key = datum_key_for(card);
    const bool has_reverse = !card.non_reversible && reversed_keys.contains(key);
    // Must be formed before the push below moves `key` away.
    std::string reverse_key = has_reverse ? reverse_datum_key(key) : std::string();
    items.push_back({.datum = card, .key = std::move(key), .card_index = index, .is_reverse = false});
    if (has_reverse) {
      items.push_back({.datum = reversed_datum(card),
                       .key = std::move(reverse_key),
                       .card_index = index,
                       .is_reverse = true});
    }
  }
  return items;
}

std::optional<StudyItem> study_item_at(std::span<const Datum> datums, const DatumKeySet& reversed_keys,
                                       std::size_t position) {
  const ReversedCards reversed(reversed_keys);
  std::size_t first_item = 0;  // position of the current card's forward item
  for (std::size_t index = 0; index < datums.size() && first_item <= position; ++index) {
    const Datum& card = datums[index];
    const bool has_reverse = reversed.has_reverse(card);
    if (position == first_item) {
      return StudyItem{.datum = card, .key = datum_key_for(card), .card_index = index, .is_reverse = false};
    }
    if (has_reverse && position == first_item + 1) {
      return StudyItem{.datum = reversed_datum(card),
                       .key = reverse_datum_key(datum_key_for(card)),
                       .card_index = index,
                       .is_reverse = true};
    }
    // With a reversed card first and a plain one second, the items stand at 0, 1 and 2: position 2
    // skips two places here and then matches the second card's forward item.
    first_item += has_reverse ? 2 : 1;
  }
  return std::nullopt;
}

std::string normalize_line_breaks(std::string_view text) {
  std::string unified;
  unified.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      unified.push_back(text[i]);
    } else {
      // Each CR gives one LF, and an LF directly after it is swallowed: "a\r\r\nb" becomes
      // "a\n\nb".
      unified.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return std::string(trim_white_space(unified));
}

std::vector<std::size_t> find_bulk_reversal_candidates(std::span<const Datum> datums,
                                                       const DatumKeySet& reversed_keys,
                                                       const DatumKeySet& non_reversible_keys) {
  // The rule of is_card_eligible_for_reversal, without copying every response and with keys formed only for
  // cards whose response is unshared.
  std::vector<std::string_view> responses;
  // These are views into `datums`, in the same order, so an index into `shared` is also a card
  // index.
  responses.reserve(datums.size());
  for (const Datum& datum : datums) responses.push_back(datum.response);
  const std::vector<bool> shared = mark_repeated_normalized_texts(responses);
  std::vector<std::size_t> candidates;
  for (std::size_t index = 0; index < datums.size(); ++index) {
    if (shared[index]) continue;
    const std::string key = datum_key_for(datums[index]);
    // Both sets are searched by the forward key, so a reverse key in either of them excludes
    // nothing.
    if (!reversed_keys.contains(key) && !non_reversible_keys.contains(key)) candidates.push_back(index);
  }
  return candidates;
}

}  // namespace brelin
