// Enumerations stored as words: one array of words indexed by the enumeration value, read both ways.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace brelin {

// The word that stands for `value`; the table must hold one word per enumeration value.
template <class Enum, std::size_t N>
constexpr std::string_view word_of(const std::array<std::string_view, N>& words, Enum value) {
  return words.at(static_cast<std::size_t>(value));
}

// The value whose word equals `text` byte for byte (case-sensitive, no trimming); none for any other text.
template <class Enum, std::size_t N>
constexpr std::optional<Enum> parse_word(const std::array<std::string_view, N>& words,
                                         std::string_view text) {
  for (std::size_t code = 0; code < N; ++code) {
    if (words[code] == text) return static_cast<Enum>(code);
  }
  return std::nullopt;
}

}  // namespace brelin
