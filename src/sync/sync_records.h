// The value types that sync operations pass around, the rules that decide whether such a value may be
// built, and the English text of every sync failure.
//
// Every text field of a record has passed the single-line rule: trimmed of Unicode white space, not empty,
// no CR and no LF. Records are plain values; every function here may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace brelin {

// ---- Deck UUIDs ----------------------------------------------------------------------------------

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

// ---- Bundle hashes -------------------------------------------------------------------------------

// "sha256:" and the 64 lower-case hexadecimal digits of the SHA-256 digest of `bytes`, in one pass.
std::string sync_bundle_hash(std::string_view bytes);

// ---- Single-line texts ---------------------------------------------------------------------------

// A text field was refused: empty when required, or holding a line break.
struct SingleLineRefusal {
  std::string field;
};

// The single-line rule: none stays none; otherwise the text trimmed of Unicode white space, none when that
// leaves nothing, and the refusal (naming `field`) when the trimmed text holds CR or LF anywhere.
[[nodiscard]] Result<std::optional<std::string>, SingleLineRefusal> optional_single_line_field(
    std::string_view field, std::optional<std::string> text);

// The same rule, giving none where the rule refuses. Never fails.
std::optional<std::string> trimmed_single_line_text(const std::optional<std::string>& text);
std::optional<std::string> into_trimmed_single_line(std::optional<std::string> text);

// ---- Per-deck sync state -------------------------------------------------------------------------

// A deck's sync record as kept in the settings file. Fields in their stored order.
struct DeckSyncState {
  std::string deck_uuid;  // canonical form
  std::string sync_server_url;
  std::optional<std::string> owner_identity;
  std::optional<std::string> last_seen_remote_revision;
  std::optional<std::string> last_uploaded_local_bundle_hash;
  std::optional<std::string> last_downloaded_remote_bundle_hash;

  friend bool operator==(const DeckSyncState&, const DeckSyncState&) = default;
};

struct DeckSyncStateError {
  enum class Kind { Empty, MultiLine };
  Kind kind;
  std::string field;

  friend bool operator==(const DeckSyncStateError&, const DeckSyncStateError&) = default;
};

// "{field} must not be empty" / "{field} must fit on one line".
std::string deck_sync_state_error_text(const DeckSyncStateError& error);

// Builds a record from a deck UUID that the caller has already parsed (it is kept as given) and texts as
// read from a file or a server. The URL is required; blank optional fields become absent. Fields are
// checked in stored order and the first refusal is returned.
[[nodiscard]] Result<DeckSyncState, DeckSyncStateError> new_deck_sync_state(
    std::string deck_uuid, std::optional<std::string> sync_server_url,
    std::optional<std::string> owner_identity, std::optional<std::string> last_seen_remote_revision,
    std::optional<std::string> last_uploaded_local_bundle_hash,
    std::optional<std::string> last_downloaded_remote_bundle_hash);

// True when both lists have the same length and the records at each position are equal in every field
// (an optional text equals only an absent one or the same text).
bool sync_deck_states_equal(std::span<const DeckSyncState> left, std::span<const DeckSyncState> right);

}  // namespace brelin
