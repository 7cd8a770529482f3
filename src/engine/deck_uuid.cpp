/*
 * Makes and checks the text form of deck UUIDs. Generation fills 16 bytes from the kernel, then
 * format_random_uuid sets the fixed bits and writes lower-case hex. parse_uuid reduces text from
 * elsewhere to the same lower-case form, so equal UUIDs compare equal as plain strings.
 */
#include "engine/deck_uuid.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "common/ascii_text.h"
#include "common/text.h"
#include "platform/io_error.h"

namespace brelin {

namespace {

constexpr std::size_t kUuidLength = 36;

bool is_uuid_hyphen_position(std::size_t index) {
  return index == 8 || index == 13 || index == 18 || index == 23;
}

}  // namespace

std::string uuid_generation_error_text(const UuidGenerationError& error) {
  return "could not read operating-system randomness: errno " + std::to_string(error.error_number) + " (" +
         errno_description(error.error_number) + ")";
}

Result<std::string, UuidGenerationError> generate_random_uuid() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked for, so each pass requests only the rest, placed
  // after those already filled. An interruption by a signal (EINTR) retries with nothing lost;
  // another error ends the call without a partial UUID.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Err{UuidGenerationError{errno}};
    }
    filled += static_cast<std::size_t>(got);
  }
  return format_random_uuid(bytes);
}

std::string format_random_uuid(std::array<std::uint8_t, 16> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The high half of byte 6 becomes 4 (version) and the top two bits of byte 8 become 10
  // (variant), while the other bits stay random: 0xff turns into 0x4f in byte 6 and into 0xbf in
  // byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  std::string text;
  text.reserve(kUuidLength);
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    text.push_back(kHex[bytes[index] >> 4]);
    text.push_back(kHex[bytes[index] & 0x0f]);
    if (index == 3 || index == 5 || index == 7 || index == 9) text.push_back('-');
  }
  return text;
}

std::string uuid_parse_error_text(UuidParseError error) {
  switch (error) {
    case UuidParseError::WrongLength:
      return "UUID must contain 36 characters";
    case UuidParseError::MisplacedHyphen:
      return "UUID must use canonical hyphen positions";
    case UuidParseError::NonHexDigit:
      return "UUID contains a non-hexadecimal digit";
    case UuidParseError::NilUuid:
      return "nil UUID is not a valid sync identity";
  }
  return {};
}

Result<std::string, UuidParseError> parse_uuid(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.size() != kUuidLength) return Err{UuidParseError::WrongLength};
  bool all_zero = true;
  for (std::size_t index = 0; index < kUuidLength; ++index) {
    const char c = trimmed[index];
    if (is_uuid_hyphen_position(index)) {
      if (c != '-') return Err{UuidParseError::MisplacedHyphen};
      continue;
    }
    if (!is_ascii_hex_digit(c)) return Err{UuidParseError::NonHexDigit};
    // Hyphen positions never get here because of the continue above, so only the 32 digits count
    // towards the nil check.
    all_zero = all_zero && c == '0';
  }
  if (all_zero) return Err{UuidParseError::NilUuid};
  std::string canonical(trimmed);
  std::transform(canonical.begin(), canonical.end(), canonical.begin(), ascii_lower);
  return canonical;
}

}  // namespace brelin
