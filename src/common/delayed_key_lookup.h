// Key look-ups of a scan done a few rows late: each key's place in a TextKeyIndex is fetched from memory
// while the rows after it are read, instead of the scan waiting for it row by row.
//
// Ownership: copies each key until its look-up; the index must outlive this. Threads: one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_key_index.h"

namespace brelin {

template <class Payload, std::size_t kDepth = 8>
class DelayedKeyLookup {
 public:
  explicit DelayedKeyLookup(const TextKeyIndex& index) : index_(index) {}

  // Takes `key` with its payload, and hands the key taken kDepth calls earlier, if any, to
  // `found(std::optional<std::uint32_t> number, const Payload&)`: the key's number, or nothing when the index
  // does not hold it. Keys come out in the order they were taken.
  template <class Found>
  void take(std::string_view key, const Payload& payload, Found&& found) {
    Pending& pending = pending_[taken_ % kDepth];
    if (taken_ >= kDepth) hand_over(pending, found);
    pending.key.assign(key);
    pending.key_hash = TextKeyIndex::hash(key);
    pending.payload = payload;
    index_.prefetch(pending.key_hash);
    ++taken_;
  }

  // Hands over every key still held, oldest first.
  template <class Found>
  void finish(Found&& found) {
    const std::size_t held = taken_ < kDepth ? taken_ : kDepth;
    for (std::size_t i = taken_ - held; i < taken_; ++i) hand_over(pending_[i % kDepth], found);
    taken_ = 0;
  }

 private:
  struct Pending {
    std::string key;
    std::uint64_t key_hash = 0;
    Payload payload{};
  };

  template <class Found>
  void hand_over(const Pending& pending, Found& found) const {
    found(index_.find(pending.key, pending.key_hash), pending.payload);
  }

  const TextKeyIndex& index_;
  std::array<Pending, kDepth> pending_{};
  std::size_t taken_ = 0;
};

}  // namespace brelin
