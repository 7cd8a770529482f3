/*
 * Makes text usable inside file names in two independent ways: replacing characters that are not
 * allowed, and shortening a part that is too long while a hash of the whole part keeps it
 * distinguishable.
 */
#include "common/file_name_safe.h"

#include <cstdint>
#include <cstdio>

#include "common/text.h"

namespace brelin {
namespace {

constexpr std::size_t kHashSuffixBytes = 17;  // "~" and 16 hexadecimal digits

// FNV-1a: any well-spread 64-bit hash keeps shortened names apart; it is no secret.
std::uint64_t name_hash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  return hash;
}

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string fit_file_name_part(std::string_view part, std::size_t fixed_bytes, std::size_t limit) {
  if (fixed_bytes + part.size() <= limit) return std::string(part);
  const std::size_t room =
      limit > fixed_bytes + kHashSuffixBytes ? limit - fixed_bytes - kHashSuffixBytes : 0;
  // With limit 255, 10 fixed bytes and a 300-byte part, room is 255 - 10 - 17 = 228. If byte 228
  // continues a sequence, the cut moves back to that sequence's first byte, so no character is
  // split. The index is in range because room is smaller than the part here. With no room, only
  // the suffix is left.
  std::size_t kept = room;
  while (kept > 0 && is_continuation_byte(part[kept])) --kept;
  // One byte more than the suffix, for the terminating null that snprintf writes.
  char suffix[kHashSuffixBytes + 1];
  std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(name_hash(part)));
  return std::string(part.substr(0, kept)) + suffix;
}

bool is_unsafe_in_file_name(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
      return true;
    default:
      return false;
  }
}

void push_file_name_safe_chars(std::string_view text, std::string& out) {
  for (std::size_t offset = 0; offset < text.size();) {
    DecodedChar decoded = decode_utf8_at(text, offset);
    if (is_unsafe_in_file_name(decoded.code_point)) {
      out += '_';
    } else if (decoded.valid) {
      out.append(text.substr(offset, decoded.length));
    } else {
      append_utf8(out, U'\uFFFD');
    }
    offset += decoded.length;
  }
}

}  // namespace brelin
