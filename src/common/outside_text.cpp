/*
 * Repairs foreign text to valid UTF-8 first, then copies it byte by byte, writing control
 * characters as visible escapes.
 */
#include "common/outside_text.h"

#include <array>

#include "common/text.h"

namespace brelin {
namespace {

constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

void append_hex_byte(unsigned char byte, std::string& out) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string outside_text_for_message(std::string_view text) {
  const std::string valid = to_valid_utf8_lossy(text);
  std::string shown;
  shown.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto byte = static_cast<unsigned char>(valid[i]);
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      append_hex_byte(byte, shown);
    } else if (byte == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) < 0xA0) {
      // U+0080 to U+009F: the second byte of a valid sequence after 0xC2 is at least 0x80.
      shown += "\\u00";
      append_hex_byte(static_cast<unsigned char>(valid[++i]), shown);
    } else {
      // Printable ASCII and the bytes of other multi-byte characters pass one at a time.
      shown += valid[i];
    }
  }
  return shown;
}

}  // namespace brelin
