/*
 * Reads UTF-8 one character at a time through a single decoder, on which trimming, checking,
 * repairing and shortening are built. The decoder reports a bad byte as an invalid character of
 * length 1, so a loop that steps by the decoded length moves on and ends whatever the input.
 * Trimming and line splitting return views into the caller's text, which must outlive them.
 * Splitting, joining and the numeric head work on plain bytes, and lower-casing of text beyond
 * ASCII goes to ICU.
 */
#include "common/text.h"

#include <algorithm>
#include <vector>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/ascii_text.h"

namespace brelin {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The false flag sets a bad byte apart from a genuine U+FFFD in the text, which decodes as valid
// with length 3.
DecodedChar invalid_byte() { return {kReplacementCharacter, 1, false}; }

// Start offset of the character that ends just before `end` (> 0).
std::size_t previous_char_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  // A UTF-8 character has at most four bytes, so the search backwards never needs to go further.
  const std::size_t earliest = end >= 4 ? end - 4 : 0;
  while (start > earliest && is_continuation_byte(static_cast<unsigned char>(text[start]))) --start;
  const DecodedChar decoded = decode_utf8_at(text, start);
  // The character found must end exactly at `end`. In "a" followed by a stray 0x80, the search
  // stops at "a", which ends one byte too early, so the stray byte is returned alone.
  if (decoded.valid && start + decoded.length == end) return start;
  return end - 1;  // an invalid byte stands for itself
}

}  // namespace

// Needs `offset` below text.size(), as the lead byte is read unchecked. The lead gives the length
// and the first bits; the following bytes add six bits each.
DecodedChar decode_utf8_at(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t code_point = 0;
  // The smallest code point that needs this length. It refuses overlong forms: C0 AF would decode
  // to 0x2F, which is below 0x80.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    // Lands here for a continuation byte without a lead, and for 0xF8 and above.
    return invalid_byte();
  }
  if (offset + length > text.size()) return invalid_byte();
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation_byte(byte(i))) return invalid_byte();
    // For E2 80 A6 the value goes from 0x02 to 0x80 to 0x2026.
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // Four bytes can carry values up to 0x1FFFFF, hence the upper bound as well.
  if (code_point < minimum || code_point > 0x10FFFF || surrogate) return invalid_byte();
  return {code_point, length, true};
}

void append_utf8(std::string& out, char32_t code_point) {
  // Values that UTF-8 cannot carry are replaced, so the bytes appended are valid whatever the
  // argument.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = kReplacementCharacter;
  }
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    // U+FFFD, for example, is split into EF BF BD.
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

bool is_unicode_white_space(char32_t code_point) {
  // ASCII is settled here without an ICU lookup: the space, and tab to carriage return.
  if (code_point < 0x80) return code_point == ' ' || (code_point >= 0x09 && code_point <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE);
}

std::string_view trim_leading_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const DecodedChar decoded = decode_utf8_at(text, start);
    // An invalid byte counts as text and ends the trimming.
    if (!decoded.valid || !is_unicode_white_space(decoded.code_point)) break;
    start += decoded.length;
  }
  return text.substr(start);
}

std::string_view trim_trailing_white_space(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = previous_char_start(text, end);
    const DecodedChar decoded = decode_utf8_at(text, start);
    if (!decoded.valid || !is_unicode_white_space(decoded.code_point)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  return trim_trailing_white_space(trim_leading_white_space(text));
}

bool is_blank(std::string_view text) { return trim_leading_white_space(text).empty(); }

std::vector<std::string_view> split_lf_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A line feed at the very end opens no further line: "a\n" gives one line, "a\n\nb" gives three
  // with an empty one between, and empty text gives none.
  while (start < text.size()) {
    const std::size_t line_feed = text.find('\n', start);
    if (line_feed == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t end = line_feed;
    // The test against `start` keeps an empty line from looking at the byte before it. One CR
    // before the LF is dropped; a CR ending a last line without LF stays.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = line_feed + 1;
  }
  return lines;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    if (!decoded.valid) return false;
    offset += decoded.length;
  }
  return true;
}

bool has_control_character(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar c = decode_utf8_at(text, offset);
    // Bad bytes are passed over, so a lone 0x85 is not taken for the control U+0085.
    if (c.valid && (c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point <= 0x9F))) return true;
    offset += c.length;
  }
  return false;
}

std::string to_valid_utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    if (decoded.valid) {
      out.append(text.substr(offset, decoded.length));
    } else {
      // Each bad byte gets its own mark: a cut-off E2 80 at the end becomes two.
      append_utf8(out, kReplacementCharacter);
    }
    offset += decoded.length;
  }
  return out;
}

std::string shorten_text(std::string_view text, std::size_t limit) {
  std::size_t offset = 0;
  for (std::size_t count = 0; count < limit && offset < text.size(); ++count) {
    offset += decode_utf8_at(text, offset).length;
  }
  // Text of exactly `limit` characters comes back unchanged. The ellipsis is added on top of the
  // limit: "abcd" with 3 gives "abc…".
  if (offset >= text.size()) return std::string(text);
  return std::string(text.substr(0, offset)) + "\xE2\x80\xA6";  // U+2026 HORIZONTAL ELLIPSIS
}

namespace {

// The byte offsets at which each character of `text` starts.
std::vector<std::size_t> character_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t offset = 0; offset < text.size(); offset += decode_utf8_at(text, offset).length) {
    starts.push_back(offset);
  }
  return starts;
}

}  // namespace

std::string shorten_path_for_display(std::string_view path_text, std::size_t limit) {
  const std::vector<std::size_t> starts = character_starts(path_text);
  if (starts.size() <= limit) return std::string(path_text);
  // Below 2 no room is left beside the ellipsis: `kept` would be 0 or wrap round, and the indexing
  // of `starts` further down would leave its range.
  if (limit < 2) return shorten_text(path_text, limit);
  const std::size_t kept = limit - 1;  // the ellipsis takes one
  const std::size_t name_offset = path_text.rfind('/');
  // Counted in characters with the slash included; `starts` is ascending, so a binary search finds
  // the slash.
  const std::size_t name_length =
      name_offset == std::string_view::npos
          ? starts.size()
          : static_cast<std::size_t>(starts.end() -
                                     std::lower_bound(starts.begin(), starts.end(), name_offset));
  // The file name gets up to two thirds of the room and the front the rest. With limit 10,
  // "/data/decks/a.txt" keeps 9 characters, 6 for "/a.txt" and 3 for "/da", giving "/da…/a.txt". A
  // longer name loses its beginning.
  const std::size_t tail = std::min(name_length, kept - kept / 3);
  const std::size_t head = kept - tail;
  return std::string(path_text.substr(0, starts[head])) + "\xE2\x80\xA6" +
         std::string(path_text.substr(starts[starts.size() - tail]));
}

std::uint64_t big_endian_head(std::string_view text) {
  std::uint64_t head = 0;
  for (std::size_t at = 0; at < sizeof(head); ++at) {
    // The first byte lands highest and missing bytes count as 0, so "ab" gives 0x6162000000000000.
    // Differing heads order as the texts do bytewise; equal heads decide nothing.
    head = (head << 8) | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0U);
  }
  return head;
}

std::string to_unicode_lower(std::string_view text) {
  // Lists lower-case every card's text on each refresh; plain ASCII needs no case tables.
  if (is_ascii(text)) return ascii_lowercase(text);
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the user's language; Turkish rules would turn
  // "I" into a dotless i. The byte length may change, so offsets into the original do not carry
  // over.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

void ready_unicode_lower() noexcept {
  // The first locale made, the root one too, reads the default locale from the environment. The case
  // tables and White_Space are built into the library, so no data folder or converter is read later.
  (void)icu::Locale::getDefault();
  (void)icu::Locale::getRoot();
}

std::string join_texts(std::span<const std::string> texts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Empty texts still get their separator: "a", "" and "b" joined with "," give "a,,b".
    if (i != 0) joined.append(separator);
    joined.append(texts[i]);
  }
  return joined;
}

std::u32string to_code_points(std::string_view text) {
  std::u32string code_points;
  // The byte count is an upper bound, as each code point takes at least one byte.
  code_points.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    // A bad byte is stored as U+FFFD, indistinguishable here from a real one.
    code_points.push_back(decoded.code_point);
    offset += decoded.length;
  }
  return code_points;
}

}  // namespace brelin
