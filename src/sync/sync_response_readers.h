// Readers of the sync server's answers: the JSON bodies (deck lists, deck status, quota, upload receipt,
// revision conflicts) and the x-brelin- answer headers.
//
// String fields are read by json_string_field, a light extractor that finds the first `"key":` anywhere in
// the text; typed detail fields and the quota go through a full JSON parser. Every refusal is a SyncError:
// Protocol for a malformed answer, Bundle for a record constructor's refusal. Pure functions over
// borrowed text; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/result.h"
#include "sync/sync_errors.h"
#include "sync/sync_remote_records.h"

namespace brelin {

// The string value after the first `"key":` in the text (no space before the colon), escapes resolved;
// none when the key is absent or its value is null. Refuses a value of another type and broken strings.
[[nodiscard]] Result<OptionalText, SyncError> json_string_field(std::string_view text, std::string_view key);

// As json_string_field, with an absent value refused as "server response is missing {key}".
[[nodiscard]] Result<std::string, SyncError> required_json_string_field(std::string_view text,
                                                                        std::string_view key);

// The top-level objects of a JSON array, as slices of `text`, in order; other elements are skipped.
[[nodiscard]] Result<std::vector<std::string_view>, SyncError> split_json_array_objects(
    std::string_view text);

// "public", "unlisted" or "private" exactly; otherwise "server response has unknown visibility {text}".
[[nodiscard]] Result<DeckVisibility, SyncError> parse_remote_visibility(std::string text);

[[nodiscard]] Result<RemoteDeckDetails, SyncError> parse_remote_deck_details(std::string_view object_text);
[[nodiscard]] Result<RemoteDeck, SyncError> parse_remote_deck(std::string_view object_text);
[[nodiscard]] Result<RemoteDeckWithHistory, SyncError> parse_own_remote_deck(std::string_view object_text);

// A deck list; the first bad element fails the whole list.
[[nodiscard]] Result<std::vector<RemoteDeck>, SyncError> parse_remote_deck_list(std::string_view text);
[[nodiscard]] Result<std::vector<RemoteDeckWithHistory>, SyncError> parse_own_remote_deck_list(
    std::string_view text);

struct SyncQuota {
  std::optional<std::uint64_t> max_decks_per_owner;
  std::optional<std::uint64_t> max_storage_bytes_per_owner;
  std::optional<std::uint64_t> max_storage_bytes_total;
  std::optional<std::uint64_t> owner_deck_count;
  std::optional<std::uint64_t> owner_storage_bytes;

  friend bool operator==(const SyncQuota&, const SyncQuota&) = default;
};

// One quota key of a parsed JSON object: none when absent or null, the value for a non-negative integer
// within 64 bits, otherwise "quota response contains invalid unsigned integer {key}" (other numbers) or
// "quota response contains non-numeric {key}".
[[nodiscard]] Result<std::optional<std::uint64_t>, SyncError> quota_number_field(const nlohmann::json& object,
                                                                                 const std::string& key);

// The quota answer text.
[[nodiscard]] Result<SyncQuota, SyncError> parse_sync_quota(std::string_view text);

// The upload answer: `revision` and `bundle_hash`, both required.
[[nodiscard]] Result<SyncUploadReceipt, SyncError> parse_sync_upload_receipt(std::string_view text);

// A 409 answer to an upload, in its JSON or its plain-text form; any other text is refused with Protocol
// carrying the text itself.
[[nodiscard]] Result<RevisionConflict, SyncError> parse_revision_conflict_body(std::string_view text);

// Trimmed; none for an empty text or the word none.
OptionalText parse_conflict_revision_text(std::string_view text);

// The value of the lower-case header name, or "server response is missing {name} header".
[[nodiscard]] Result<std::string, SyncError> required_response_header(
    const std::map<std::string, std::string>& headers, const std::string& name);

// "true" or "false" exactly; otherwise "server response has invalid {name}".
[[nodiscard]] Result<bool, SyncError> parse_bool_header(std::string_view name, std::string_view value);

}  // namespace brelin
