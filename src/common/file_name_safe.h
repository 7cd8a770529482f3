// Deck names turned into safe parts of file names (reports, bundles, audio-generation reports).
#pragma once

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

}  // namespace brelin
