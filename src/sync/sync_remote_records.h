// The records that sync requests send and receive: bundles, upload requests and receipts, downloaded
// bundles, login answers and remote decks, each built only through its checking constructor.
//
// Every text argument is an optional text as it came from the server or the caller; constructors take
// them by value, apply the single-line rule (trim, absent when blank, no CR or LF), refuse any other control
// character (ControlCharacterField) and keep the result.
// On failure nothing is built. Plain values, moved between threads whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secret_text.h"
#include "engine/deck_format.h"
#include "sync/sync_errors.h"

namespace brelin {

using OptionalText = std::optional<std::string>;

// One bundle file held in memory, verified against its declared hash.
struct SyncBundle {
  std::string bytes;        // never empty
  std::string bundle_hash;  // sync_bundle_hash(bytes)
  bool includes_review_database = false;
};

// Refuses empty bytes (EmptyField "bytes"), a missing declared hash (EmptyField "bundle_hash"), and a
// declared hash that differs byte for byte from the computed one after trimming (HashMismatch).
[[nodiscard]] Result<SyncBundle, SyncBundleError> new_sync_bundle(std::string bytes,
                                                                  OptionalText declared_hash,
                                                                  bool includes_review_database);

struct SyncUploadRequest {
  std::string deck_uuid;  // canonical
  std::string owner_identity;
  DeckVisibility visibility = DeckVisibility::Private;
  OptionalText expected_revision;
  OptionalText device_name;  // passed through unchanged
  std::optional<SyncBundle> content_bundle;
  std::optional<SyncBundle> study_history_bundle;
};

// Checks, in order: some bundle present (NoBundle), the content bundle without and the study-history
// bundle with a review database, the owner identity (required), the expected revision (optional).
[[nodiscard]] Result<SyncUploadRequest, SyncBundleError> new_sync_upload_request(
    std::string deck_uuid, OptionalText owner_identity, DeckVisibility visibility,
    OptionalText expected_revision, OptionalText device_name, std::optional<SyncBundle> content_bundle,
    std::optional<SyncBundle> study_history_bundle);

struct SyncUploadReceipt {
  std::string revision;
  std::string bundle_hash;
};

[[nodiscard]] Result<SyncUploadReceipt, SyncBundleError> new_sync_upload_receipt(OptionalText revision,
                                                                                 OptionalText bundle_hash);

struct DownloadedDeckBundle {
  std::string revision;
  DeckVisibility visibility = DeckVisibility::Private;
  SyncBundle bundle;
  OptionalText last_upload_device_name;
};

[[nodiscard]] Result<DownloadedDeckBundle, SyncBundleError> new_downloaded_deck_bundle(
    OptionalText revision, DeckVisibility visibility, SyncBundle bundle,
    OptionalText last_upload_device_name);

struct FediLoginStart {
  std::string login_token;
  std::string authorization_url;
};

[[nodiscard]] Result<FediLoginStart, SyncBundleError> new_fedi_login_start(OptionalText login_token,
                                                                           OptionalText authorization_url);

struct FediLoginResult {
  SecretText bearer_token;  // trimmed, holds none of tab, LF, FF, CR, space
  std::string owner_identity;
};

// The token is checked first (required, single line, no inner ASCII white space), then the identity.
[[nodiscard]] Result<FediLoginResult, SyncAuthError> new_fedi_login_result(OptionalText bearer_token,
                                                                           OptionalText owner_identity);

struct RemoteDeckDetails {
  OptionalText title;
  OptionalText deck_name;
  std::optional<std::uint64_t> card_count;
  std::optional<std::uint64_t> audio_file_count;
  std::optional<std::uint64_t> managed_audio_file_count;  // never above audio_file_count when both known
  std::vector<std::string> audio_formats;                 // "opus" and/or "wav", ascending, no repeats
};

// The audio formats are normalised: absent and blank entries skipped, a line break refused
// (MultiLineField "audio_format"), leading full stops removed, ASCII lower-cased, only "opus" and "wav"
// kept, sorted, repeats removed.
[[nodiscard]] Result<RemoteDeckDetails, SyncBundleError> new_remote_deck_details(
    OptionalText title, OptionalText deck_name, std::optional<std::uint64_t> card_count,
    std::optional<std::uint64_t> audio_file_count, std::optional<std::uint64_t> managed_audio_file_count,
    std::vector<OptionalText> audio_formats);

// The title, else the deck name, else none.
OptionalText remote_deck_display_name(const RemoteDeckDetails& details);

// The longest server text shown in a list, a report row or a box, in characters: a server may send
// megabytes where a name is expected, and the list controls take seconds per megabyte to draw.
inline constexpr std::size_t kServerTextDisplayLimit = 200;

// A server text as shown: its first kServerTextDisplayLimit characters and "…" when it is longer.
std::string server_text_for_display(std::string_view text);

// The handle shown for an owner identity, shortened for display: "acct:name@instance" becomes
// "@name@instance"; anything else (an empty rest, a rest starting with "@" or holding no "@") is shown
// unchanged.
std::string account_display_label(std::string_view identity);

struct RemoteDeck {
  std::string deck_uuid;  // canonical
  std::string revision;
  DeckVisibility visibility = DeckVisibility::Private;
  std::string owner_identity;
  std::string content_bundle_hash;
  RemoteDeckDetails details;
};

[[nodiscard]] Result<RemoteDeck, SyncBundleError> new_remote_deck(
    std::string deck_uuid, OptionalText revision, DeckVisibility visibility, OptionalText owner_identity,
    OptionalText content_bundle_hash, RemoteDeckDetails details);

struct RemoteDeckWithHistory {
  RemoteDeck deck;
  OptionalText study_history_bundle_hash;
  OptionalText last_upload_device_name;
};

[[nodiscard]] Result<RemoteDeckWithHistory, SyncBundleError> remote_deck_with_study_history(
    RemoteDeck deck, OptionalText study_history_bundle_hash, OptionalText last_upload_device_name);

}  // namespace brelin
