// The two requests that move deck bundles: one POST carrying a content and/or study-history bundle, and
// one GET fetching a bundle with its metadata in answer headers; and the per-mille progress of a transfer.
//
// Bundles are bytes in memory here; files, hashing on disk and the temporary folder belong to the jobs.
// Both requests block the calling worker thread for the whole exchange; the progress reporter runs inside
// the executor's callbacks on that thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "sync/sync_client_config.h"
#include "sync/sync_errors.h"
#include "sync/sync_http_client.h"
#include "sync/sync_progress.h"
#include "sync/sync_remote_records.h"

namespace brelin {

// The per-mille value at which a transfer starts, and its share of the job.
inline constexpr std::uint32_t kTransferStartPerMille = 300;
inline constexpr std::uint32_t kTransferSpanPerMille = 450;

// Turns bytes moved into the job's progress, 300 to 750, sending a report only when the value changes.
struct TransferProgressReporter {
  SyncProgressSink sink;
  std::uint32_t last_value = kTransferStartPerMille;
  std::uint8_t phase = kSyncPhaseStarting;  // kSyncPhaseUploading or kSyncPhaseDownloading
};

// Value 300 without a total or with a total of 0, else 300 + min(done, total) * 450 / total (the product
// saturating at the 64-bit maximum, the division truncating). Sends (value, phase) when it differs from the
// last value sent.
void report_transfer_progress(TransferProgressReporter& reporter, std::uint64_t done,
                              std::optional<std::uint64_t> total);

// POST "/api/v1/decks/{deck_uuid}/upload": headers X-Brelin-Visibility, Authorization (with a token),
// the hash and length of each bundle present, X-Brelin-Expected-Revision and X-Brelin-Device-Name (when
// set); the body is the content bundle's bytes followed by the study-history bundle's. The request is
// consumed. Success (201): the receipt. Errors: Remote UploadNotAllowed (403, body ignored), Remote
// RevisionConflict (409, or the Protocol error of an answer in neither conflict form), the Protocol and
// Bundle refusals of the receipt, sync_http_status_error for any other status, and the executor's errors.
[[nodiscard]] Result<SyncUploadReceipt, SyncError> upload_deck_bundle_request(
    const SyncRequestExecutor& executor, const SyncClientConfig& config, SyncUploadRequest request,
    TransferProgressReporter reporter);

// GET "/api/v1/decks/{deck_uuid}/download?kind=owner-study-history" (owner_study_history) or "...=shared",
// with Authorization when the configuration holds a token. Success (200): the revision, visibility, bundle
// hash, review-database flag and optional device name of the x-brelin- headers, with the body verified
// against the declared hash. Errors: Download forbidden (403) or not found (404); the header readers'
// Protocol refusals; Bundle for an empty body, a hash mismatch or a refused field; sync_http_status_error
// for any other status; the executor's errors.
[[nodiscard]] Result<DownloadedDeckBundle, SyncError> download_deck_bundle_request(
    const SyncRequestExecutor& executor, const SyncClientConfig& config, std::string_view deck_uuid,
    bool owner_study_history, TransferProgressReporter reporter);

}  // namespace brelin
