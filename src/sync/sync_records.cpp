#include "sync/sync_records.h"

#include <openssl/evp.h>
#include <string.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "common/text.h"
#include "common/ascii_text.h"

namespace brelin {

namespace {

constexpr std::size_t kUuidLength = 36;

bool is_uuid_hyphen_position(std::size_t index) {
  return index == 8 || index == 13 || index == 18 || index == 23;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

DeckSyncStateError to_state_error(const SingleLineRefusal& refusal) {
  return DeckSyncStateError{DeckSyncStateError::Kind::MultiLine, refusal.field};
}

// Applies the single-line rule to an optional field of a DeckSyncState, storing the result in `out`.
std::optional<DeckSyncStateError> take_optional_state_field(std::string_view field,
                                                            std::optional<std::string> text,
                                                            std::optional<std::string>& out) {
  auto checked = optional_single_line_field(field, std::move(text));
  if (!checked) return to_state_error(checked.error());
  out = std::move(*checked);
  return std::nullopt;
}

}  // namespace

std::string uuid_generation_error_text(const UuidGenerationError& error) {
  char buffer[256];
  const char* description = strerror_r(error.error_number, buffer, sizeof buffer);
  return "could not read operating-system randomness: errno " + std::to_string(error.error_number) + " (" +
         description + ")";
}

Result<std::string, UuidGenerationError> generate_random_uuid() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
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

std::string sync_bundle_hash(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // One-shot digest over the whole buffer; EVP_Digest cannot fail for SHA-256 short of memory exhaustion.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
  std::string text = "sha256:";
  for (unsigned int index = 0; index < digest_length; ++index) {
    text.push_back(kHex[digest[index] >> 4]);
    text.push_back(kHex[digest[index] & 0x0f]);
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
    all_zero = all_zero && c == '0';
  }
  if (all_zero) return Err{UuidParseError::NilUuid};
  std::string canonical(trimmed);
  std::transform(canonical.begin(), canonical.end(), canonical.begin(), ascii_lower);
  return canonical;
}

Result<std::optional<std::string>, SingleLineRefusal> optional_single_line_field(
    std::string_view field, std::optional<std::string> text) {
  if (!text) return std::optional<std::string>{};
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::optional<std::string>{};
  if (has_line_break(trimmed)) return Err{SingleLineRefusal{std::string(field)}};
  return std::optional<std::string>{std::string(trimmed)};
}

std::optional<std::string> trimmed_single_line_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty() || has_line_break(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> into_trimmed_single_line(std::optional<std::string> text) {
  return trimmed_single_line_text(text);
}

std::string deck_sync_state_error_text(const DeckSyncStateError& error) {
  switch (error.kind) {
    case DeckSyncStateError::Kind::Empty:
      return error.field + " must not be empty";
    case DeckSyncStateError::Kind::MultiLine:
      return error.field + " must fit on one line";
  }
  return {};
}

Result<DeckSyncState, DeckSyncStateError> new_deck_sync_state(
    std::string deck_uuid, std::optional<std::string> sync_server_url,
    std::optional<std::string> owner_identity, std::optional<std::string> last_seen_remote_revision,
    std::optional<std::string> last_uploaded_local_bundle_hash,
    std::optional<std::string> last_downloaded_remote_bundle_hash) {
  DeckSyncState state;
  state.deck_uuid = std::move(deck_uuid);
  auto url = optional_single_line_field("sync_server_url", std::move(sync_server_url));
  if (!url) return Err{to_state_error(url.error())};
  if (!*url) return Err{DeckSyncStateError{DeckSyncStateError::Kind::Empty, "sync_server_url"}};
  state.sync_server_url = std::move(**url);
  if (auto error =
          take_optional_state_field("owner_identity", std::move(owner_identity), state.owner_identity))
    return Err{*error};
  if (auto error = take_optional_state_field(
          "last_seen_remote_revision", std::move(last_seen_remote_revision), state.last_seen_remote_revision))
    return Err{*error};
  if (auto error = take_optional_state_field("last_uploaded_local_bundle_hash",
                                             std::move(last_uploaded_local_bundle_hash),
                                             state.last_uploaded_local_bundle_hash))
    return Err{*error};
  if (auto error = take_optional_state_field("last_downloaded_remote_bundle_hash",
                                             std::move(last_downloaded_remote_bundle_hash),
                                             state.last_downloaded_remote_bundle_hash))
    return Err{*error};
  return state;
}

bool sync_deck_states_equal(std::span<const DeckSyncState> left, std::span<const DeckSyncState> right) {
  return std::equal(left.begin(), left.end(), right.begin(), right.end());
}

}  // namespace brelin
