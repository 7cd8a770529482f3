// Deck names turned into safe parts of file names (reports, bundles, audio-generation reports), short
// enough for a file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brelin {

// True for a control character (U+0000 to U+001F, U+007F to U+009F) and for each of " * / : < > ? \ |:
// the characters that a file name on any common system may not hold. Any thread may call it.
bool is_unsafe_in_file_name(char32_t c);

// Appends `text` to `out` character by character, with "_" in place of every control character
// (U+0000 to U+001F, U+007F to U+009F) and of each of " * / : < > ? \ |; every other character is copied
// unchanged, so the output gains exactly as many characters as the text has. An invalid UTF-8 byte
// counts as one character and becomes U+FFFD. Never clears `out`; never fails; any thread may call it.
void push_file_name_safe_chars(std::string_view text, std::string& out);

// The longest file name, in bytes, that the file systems the program writes to take (NAME_MAX).
inline constexpr std::size_t kFileNameMaxBytes = 255;

// The part of a file name that comes from a name of the user's (a deck's stem, a file's name), fitted so
// that the whole name, with `fixed_bytes` bytes of its own around the part, stays within `limit` bytes:
// the part unchanged when it fits, else its first bytes, cut before a whole UTF-8 sequence, followed by
// "~" and 16 lower-case hexadecimal digits of a hash of the whole part, so that two long parts that differ
// anywhere still give different names. Needs `fixed_bytes + 17 <= limit`. Never fails; any thread.
std::string fit_file_name_part(std::string_view part, std::size_t fixed_bytes,
                               std::size_t limit = kFileNameMaxBytes);

}  // namespace brelin
