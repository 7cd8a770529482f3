/*
 * Gives each distinct text a small number through linear probing in a power-of-two table, whose
 * entries hold that number and the high half of the text's hash. The constructor and
 * first_equal_positions fill such a table and find reads one, all through slot_for, which gets the
 * text behind a number from the callback it is passed. Filling and finding must use the same hash,
 * so the two-step find needs the value that hash returned for the same key.
 */
#include "common/text_key_index.h"

#include <functional>

namespace brelin {
namespace {

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// A power of two at least twice `count`, so that probe runs stay short.
std::size_t table_size_for(std::size_t count) {
  // Eight keys fit the minimum of 16 and nine need 32. The size is never zero, which the mask in
  // slot_for relies on.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  return size;
}

}  // namespace

template <class TableEntry, class TextOf>
TableEntry& TextKeyIndex::slot_for(std::span<TableEntry> entries, std::uint64_t hash, std::string_view key,
                                   const TextOf& text_of) {
  const std::uint64_t mask = entries.size() - 1;
  // The walk wraps at the end of the table: with 16 entries and hash 0x2F it visits 15, 0, 1. For
  // an absent key it ends only at a free entry, so the table must never fill up.
  for (std::uint64_t position = hash & mask;; position = (position + 1) & mask) {
    TableEntry& entry = entries[position];
    // The low hash bits choose the place and the high bits form the tag, so a differing tag skips
    // the text comparison. Equal tags prove nothing, and the bytes decide.
    if (entry.number == kFree || (entry.tag == tag_of(hash) && text_of(entry.number) == key)) return entry;
  }
}

TextKeyIndex::TextKeyIndex(std::span<const std::string_view> keys) : entries_(table_size_for(keys.size())) {
  spans_.reserve(keys.size());
  const auto stored_key = [this](std::uint32_t number) { return key(number); };
  for (std::string_view key : keys) {
    const std::uint64_t hash = hash_of(key);
    Entry& entry = slot_for(std::span<Entry>(entries_), hash, key, stored_key);
    if (entry.number != kFree) continue;
    // size() still counts only the earlier keys here, so it is the new key's number. The span must
    // be pushed after that, and before the bytes are appended, because its offset is the old end
    // of the buffer.
    entry = {tag_of(hash), size()};
    spans_.push_back({static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(key.size())});
    bytes_.append(key);
  }
}

std::uint64_t TextKeyIndex::hash(std::string_view key) { return hash_of(key); }

void TextKeyIndex::prefetch(std::uint64_t key_hash) const {
  __builtin_prefetch(&entries_[key_hash & (entries_.size() - 1)]);
}

std::optional<std::uint32_t> TextKeyIndex::find(std::string_view key, std::uint64_t key_hash) const {
  const Entry& entry = slot_for(std::span<const Entry>(entries_), key_hash, key,
                                [this](std::uint32_t number) { return this->key(number); });
  if (entry.number == kFree) return std::nullopt;
  return entry.number;
}

std::string_view TextKeyIndex::key(std::uint32_t number) const {
  const Span span = spans_[number];
  return std::string_view(bytes_).substr(span.offset, span.length);
}

std::vector<std::uint32_t> TextKeyIndex::first_equal_positions(std::span<const std::string_view> texts) {
  std::vector<Entry> entries(table_size_for(texts.size()));
  const auto text_at = [texts](std::uint32_t position) { return texts[position]; };
  std::vector<std::uint32_t> firsts(texts.size());
  for (std::uint32_t position = 0; position < texts.size(); ++position) {
    const std::uint64_t hash = hash_of(texts[position]);
    Entry& entry = slot_for(std::span<Entry>(entries), hash, texts[position], text_at);
    // Entries here hold positions in `texts`, not running key numbers, so the texts a, b, a, c
    // give 0, 1, 0, 3.
    if (entry.number == kFree) entry = {tag_of(hash), position};
    firsts[position] = entry.number;
  }
  return firsts;
}

}  // namespace brelin
