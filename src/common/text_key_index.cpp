#include "common/text_key_index.h"

#include <functional>

namespace brelin {
namespace {

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

TextKeyIndex::TextKeyIndex(std::span<const std::string_view> keys) {
  std::size_t capacity = 16;
  while (capacity < 2 * keys.size()) capacity *= 2;
  entries_.resize(capacity);
  mask_ = capacity - 1;
  spans_.reserve(keys.size());
  for (std::string_view key : keys) {
    const std::uint64_t hash = hash_of(key);
    std::uint64_t position = hash & mask_;
    bool known = false;
    for (; entries_[position].number != kFree; position = (position + 1) & mask_) {
      if (entries_[position].hash == hash && this->key(entries_[position].number) == key) {
        known = true;
        break;
      }
    }
    if (known) continue;
    entries_[position] = {hash, size()};
    spans_.push_back({static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(key.size())});
    bytes_.append(key);
  }
}

std::optional<std::uint32_t> TextKeyIndex::find(std::string_view key) const {
  const std::uint64_t hash = hash_of(key);
  for (std::uint64_t position = hash & mask_; entries_[position].number != kFree;
       position = (position + 1) & mask_) {
    const Entry& entry = entries_[position];
    if (entry.hash == hash && this->key(entry.number) == key) return entry.number;
  }
  return std::nullopt;
}

std::string_view TextKeyIndex::key(std::uint32_t number) const {
  const Span span = spans_[number];
  return std::string_view(bytes_).substr(span.offset, span.length);
}

}  // namespace brelin
