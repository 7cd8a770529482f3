/*
 * Turns raw texts into a DeckSyncState by passing each one except the deck UUID through the shared
 * single-line check, and reports the name of the first field refused. That check gives back blank
 * text as absent, not as an error, so whether a field is required is decided here. The record is
 * filled locally and returned only after the last check, so a caller never receives a half-filled
 * one.
 */
#include "settings/deck_sync_state.h"

#include <algorithm>
#include <utility>

#include "common/single_line_text.h"

namespace brelin {

namespace {

// Every refusal maps to MultiLine; Empty arises only in new_deck_sync_state, when the URL turns
// out absent.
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
  // Here an empty return means success, so the callers' `if (auto error = ...)` branches run only
  // on a refusal.
  return std::nullopt;
}

}  // namespace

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
  // The Result holds an optional: a URL of two spaces passes the check above but leaves no text
  // and ends here as Empty, while "a\nb" has already failed as MultiLine.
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
  // Passing both end iterators makes lists of different length unequal; without right.end() a
  // shorter right list would be read past its end.
  return std::equal(left.begin(), left.end(), right.begin(), right.end());
}

}  // namespace brelin
