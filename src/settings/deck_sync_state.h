// A deck's sync record as the settings file keeps it.
//
// Every text field has passed the single-line rule: trimmed of Unicode white space, not empty, no CR and
// no LF. Records are plain values; every function here may be called from any thread.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/result.h"

namespace brelin {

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
