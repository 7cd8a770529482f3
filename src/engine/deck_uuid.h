// Deck UUIDs: the identity that ties a deck file to its copies on a sync server.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace brelin {

enum class UuidParseError { WrongLength, MisplacedHyphen, NonHexDigit, NilUuid };

std::string uuid_parse_error_text(UuidParseError error);

// Parses a deck UUID after trimming white space. Success gives the canonical form: 36 characters,
// lower-case hexadecimal digits in groups 8-4-4-4-12, never all zero. The first failing position decides
// between MisplacedHyphen and NonHexDigit.
[[nodiscard]] Result<std::string, UuidParseError> parse_uuid(std::string_view text);

// The operating system's random source failed; holds its errno.
struct UuidGenerationError {
  int error_number;

  friend bool operator==(const UuidGenerationError&, const UuidGenerationError&) = default;
};

// "could not read operating-system randomness: errno {n} ({description})".
std::string uuid_generation_error_text(const UuidGenerationError& error);

// A new random version-4 deck UUID in canonical form, from getrandom(2). Fails only when the system's
// random source fails. Any thread.
[[nodiscard]] Result<std::string, UuidGenerationError> generate_random_uuid();

// The canonical version-4 UUID text of 16 random bytes (version and variant bits set here).
std::string format_random_uuid(std::array<std::uint8_t, 16> bytes);

}  // namespace brelin
