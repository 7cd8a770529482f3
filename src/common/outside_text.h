// Texts that came from outside the program (archive entry names, server answers) made fit to quote in an
// error text. Pure function; any thread may call it.
#pragma once

#include <string>
#include <string_view>

namespace brelin {

// `text` as valid UTF-8 (bad bytes become U+FFFD) with its control characters written out: C0 controls
// and DEL as "\xNN", C1 controls as "\u00NN". A NUL byte then cannot cut a message box short, nor a line
// break forge a log line. Everything else, backslashes included, stays as it is. Never fails.
std::string outside_text_for_message(std::string_view text);

}  // namespace brelin
