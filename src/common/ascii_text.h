// ASCII-only character helpers for texts where Unicode case rules must not apply: protocol texts (URL parts,
// header names, UUIDs), file-format words and language codes. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace brelin {

// A-Z mapped to a-z; every other byte unchanged.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when every byte is below 0x80.
inline bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The text with A-Z mapped to a-z.
inline std::string ascii_lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

}  // namespace brelin
