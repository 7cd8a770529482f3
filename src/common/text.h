// Unicode text helpers shared by every subsystem. Texts are UTF-8 in std::string; helpers that meet an
// invalid byte sequence treat each bad byte as an ordinary, non-space character and never fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brelin {

// One decoded code point and the number of bytes it took (1 for an invalid byte).
struct DecodedChar {
  char32_t code_point;  // U+FFFD for an invalid byte
  std::size_t length;
  bool valid;
};

// Decodes the character that starts at `offset` (< text.size()).
DecodedChar decode_utf8_at(std::string_view text, std::size_t offset);

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value past U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

// True for the characters with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// The text without leading and trailing Unicode white space; a view into `text`.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_leading_white_space(std::string_view text);
std::string_view trim_trailing_white_space(std::string_view text);

// True when nothing is left after trimming Unicode white space.
bool is_blank(std::string_view text);

// True when the text holds a CR or an LF anywhere.
inline bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Cuts a file's text into lines: at every LF, with a CR directly before the LF removed too; a last
// piece without LF counts only when it is not empty. Every other CR stays in its line.
std::vector<std::string_view> split_lf_lines(std::string_view text);

bool is_valid_utf8(std::string_view text);

// True when the text holds a C0 control, DEL or a C1 control (bytes that are not UTF-8 aside): a NUL would
// cut the text short wherever it is shown or stored, and the others have no business in a one-line name.
bool has_control_character(std::string_view text);

// The text with every invalid byte sequence replaced by U+FFFD, for display.
std::string to_valid_utf8_lossy(std::string_view text);

// The longest value from outside the program (a path, a deck title, a server's text) that a message shows,
// in characters: a message holds a few such values beside its own words, which are never cut.
inline constexpr std::size_t kOutsideValueLimit = 300;

// The longest text a message box shows, in characters: a last guard against a text that carries an outside
// value nobody shortened; every message the program builds stays far below it.
inline constexpr std::size_t kMessageBoxTextLimit = 20000;

// The text cut after `limit` characters (code points; an invalid byte counts as one) with "…" appended, or
// the whole text when it is not longer. Never cuts inside a character.
std::string shorten_text(std::string_view text, std::size_t limit = kMessageBoxTextLimit);

// shorten_text of `text` at kOutsideValueLimit.
inline std::string shorten_outside_value(std::string_view text) { return shorten_text(text, kOutsideValueLimit); }

// The longest path a box, a menu or a label shows, in characters: wide enough for any usual path, narrow
// enough that a box or menu holding it stays well inside a 1280-pixel screen.
inline constexpr std::size_t kShownPathLimit = 100;

// A path's text for display only (never for what is stored, written or copied): the whole text when it has
// at most `limit` characters (code points; an invalid byte counts as one), else its start, "…" and its end,
// `limit` characters in all. The end keeps the file name with the separator before it when the name leaves
// room for a third of the limit before it; a longer name keeps its last characters (the extension).
std::string shorten_path_for_display(std::string_view path_text, std::size_t limit = kShownPathLimit);

// Full Unicode lower-casing in the root locale (final sigma included).
std::string to_unicode_lower(std::string_view text);

// Readies to_unicode_lower on the calling thread. Its first use reads the environment (the default locale of
// the case-mapping library), which no thread may do while another changes it, as the toolkit does as it
// starts: a program that lower-cases on threads beside the toolkit's start calls this first.
void ready_unicode_lower() noexcept;

// The text's first eight bytes as a big-endian number, padded with zero bytes: where two heads differ they
// order as the texts' bytes do, so most byte-order comparisons end on one integer; equal heads leave the
// order to the whole texts.
std::uint64_t big_endian_head(std::string_view text);

// The texts in order with `separator` between each two; no texts give the empty text.
std::string join_texts(std::span<const std::string> texts, std::string_view separator);

// The code points of the text, each invalid byte as U+FFFD.
std::u32string to_code_points(std::string_view text);

}  // namespace brelin
