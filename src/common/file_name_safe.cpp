#include "common/file_name_safe.h"

#include "common/text.h"

namespace brelin {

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
