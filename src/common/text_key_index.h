// A fixed set of text keys numbered 0, 1, 2, ... in the order first given, for a scan that looks up a key for
// every one of a million rows. One flat open-addressing table holds the hashes and a single buffer the key
// bytes, so a lookup touches two compact arrays where a node-based map would chase several pointers.
// Immutable after construction; any number of threads may look keys up at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brelin {

class TextKeyIndex {
 public:
  // Numbers the distinct keys of `keys` in order of first appearance; the keys are copied.
  explicit TextKeyIndex(std::span<const std::string_view> keys);

  // The number of `key`, or nothing when it is not one of the keys. Compares bytes exactly.
  std::optional<std::uint32_t> find(std::string_view key) const { return find(key, hash(key)); }

  // The same lookup in steps, for a scan that has other work to do while the table is fetched from memory:
  // hash the key, prefetch its place, do the other work, then find it with its hash.
  static std::uint64_t hash(std::string_view key);
  void prefetch(std::uint64_t key_hash) const;
  std::optional<std::uint32_t> find(std::string_view key, std::uint64_t key_hash) const;

  // The number of distinct keys, and the key of a number below it (a view into this index).
  std::uint32_t size() const { return static_cast<std::uint32_t>(spans_.size()); }
  std::string_view key(std::uint32_t number) const;

  // For each of `texts`, the position of the first text with the same bytes (its own position when none
  // comes before it). The texts are not copied.
  static std::vector<std::uint32_t> first_equal_positions(std::span<const std::string_view> texts);

 private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  // Eight bytes, so that the table stays small enough for the cache: the high half of the hash as a tag.
  struct Entry {
    std::uint32_t tag = 0;
    std::uint32_t number = kFree;
  };
  static constexpr std::uint32_t kFree = UINT32_MAX;

  // The entry holding `key` in a table whose numbers name texts through `text_of`, or the free entry where
  // it belongs.
  template <class TableEntry, class TextOf>
  static TableEntry& slot_for(std::span<TableEntry> entries, std::uint64_t hash, std::string_view key,
                              const TextOf& text_of);

  std::string bytes_;
  std::vector<Span> spans_;
  std::vector<Entry> entries_;  // a power of two in size, at most half full
};

}  // namespace brelin
