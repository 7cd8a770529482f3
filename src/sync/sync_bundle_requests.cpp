/*
 * Carries deck bundles to and from the server and turns the answers into receipts, downloaded
 * bundles or typed errors. Each request builds its headers, sends them through the shared executor
 * call with a progress callback, and maps the statuses that have a meaning of their own before the
 * general status error. The answer readers run last and return at the first part that is missing
 * or malformed. The progress reporter lives in the request function's own parameter, and the
 * callback changes it by reference while the exchange runs.
 */
#include "sync/sync_bundle_requests.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/numbers.h"
#include "sync/sync_endpoints.h"
#include "sync/sync_response_readers.h"

namespace brelin {

namespace {

constexpr std::uint16_t kUploadAccepted = 201;
constexpr std::uint16_t kDownloadAccepted = 200;

// The rest brings its own leading slash and, for a download, the query string. Both parts are
// joined as they are, without escaping.
std::string bundle_path(std::string_view deck_uuid, std::string_view rest) {
  return "/api/v1/decks/" + std::string(deck_uuid) + std::string(rest);
}

// Adds both headers or neither. The length is the size of the bytes in memory, and since the body
// puts nothing between two bundles, these lengths are what marks where one ends and the next
// begins.
void add_bundle_headers(SensitiveSyncHeaders& headers, const std::optional<SyncBundle>& bundle,
                        std::string_view hash_header, std::string_view length_header) {
  if (!bundle) return;
  headers.add(std::string(hash_header), bundle->bundle_hash);
  headers.add(std::string(length_header), std::to_string(bundle->bytes.size()));
}

void add_upload_headers(SensitiveSyncHeaders& headers, const SyncClientConfig& config,
                        const SyncUploadRequest& request) {
  headers.add("X-Brelin-Visibility", deck_visibility_text(request.visibility));
  headers.add_authorization(config);
  add_bundle_headers(headers, request.content_bundle, "X-Brelin-Content-Hash", "X-Brelin-Content-Length");
  add_bundle_headers(headers, request.study_history_bundle, "X-Brelin-Study-History-Hash",
                     "X-Brelin-Study-History-Length");
  // Sent only when the caller expects a certain revision; a 409 answer is read below as a conflict
  // over it.
  if (request.expected_revision) headers.add("X-Brelin-Expected-Revision", *request.expected_revision);
  if (request.device_name) headers.add("X-Brelin-Device-Name", *request.device_name);
}

// The body: the content bytes followed by the study-history bytes. A single bundle is sent from its own
// buffer; only two bundles are copied into a new one.
std::string_view upload_body(const SyncUploadRequest& request, std::string& joined) {
  // The request must hold at least one bundle. The returned view points into the request or into
  // joined, so both have to stay alive and unchanged until the exchange is over.
  if (!request.study_history_bundle) return request.content_bundle->bytes;
  if (!request.content_bundle) return request.study_history_bundle->bytes;
  // Reserving the exact sum first lets both appends run without another reallocation, which
  // matters as the bundles are held whole in memory.
  joined.reserve(request.content_bundle->bytes.size() + request.study_history_bundle->bytes.size());
  joined.append(request.content_bundle->bytes).append(request.study_history_bundle->bytes);
  return joined;
}

// The callback keeps a reference, so that last_value carries over from one call to the next. The
// reporter must therefore outlive the exchange, which holds here because the request functions own
// it and block until the answer is there.
SyncProgressCallback reporting_callback(TransferProgressReporter& reporter) {
  return [&reporter](std::uint64_t done, std::optional<std::uint64_t> total) {
    report_transfer_progress(reporter, done, total);
  };
}

Result<SyncUploadReceipt, SyncError> read_upload_answer(SyncResponse response) {
  if (response.status == 403) return Err{SyncError::remote_refusal(UploadNotAllowed{})};
  // The body of a conflict is read and parsed to fill the refusal. If the text cannot be read or
  // parsed, that error is returned in place of the conflict.
  if (response.status == 409) {
    auto text = sync_response_text(std::move(response));
    if (!text) return fail(std::move(text).error());
    auto conflict = parse_revision_conflict_body(*text);
    if (!conflict) return fail(std::move(conflict).error());
    return Err{SyncError::remote_refusal(std::move(*conflict))};
  }
  // The success check comes after 403 and 409, since those would otherwise end up as plain status
  // errors without their specific refusal.
  if (response.status != kUploadAccepted) return Err{sync_http_status_error(std::move(response))};
  auto text = sync_response_text(std::move(response));
  if (!text) return fail(std::move(text).error());
  return parse_sync_upload_receipt(*text);
}

// Expects a response whose status has already been accepted. The required headers are read one by
// one before the body is touched, so the first missing or malformed one decides the error; the
// bundle is built only when all of them are good.
Result<DownloadedDeckBundle, SyncError> read_download_answer(SyncResponse response) {
  auto revision = required_response_header(response.headers, "x-brelin-revision");
  if (!revision) return fail(std::move(revision).error());
  auto visibility_text = required_response_header(response.headers, "x-brelin-visibility");
  if (!visibility_text) return fail(std::move(visibility_text).error());
  auto visibility = parse_remote_visibility(std::move(*visibility_text));
  if (!visibility) return fail(std::move(visibility).error());
  auto hash = required_response_header(response.headers, "x-brelin-bundle-hash");
  if (!hash) return fail(std::move(hash).error());
  auto flag_text = required_response_header(response.headers, "x-brelin-includes-review-database");
  if (!flag_text) return fail(std::move(flag_text).error());
  auto includes_review_database = parse_bool_header("x-brelin-includes-review-database", *flag_text);
  if (!includes_review_database) return fail(std::move(includes_review_database).error());
  OptionalText device_name;
  // The device name is the one optional header: its absence leaves device_name empty and is no
  // error.
  if (auto found = response.headers.find("x-brelin-last-upload-device-name"); found != response.headers.end())
    device_name = found->second;

  // The body is moved, not copied, together with the hash the server declared for it. A refusal
  // from here on is reported as a bundle error, unlike the header errors above.
  auto bundle = new_sync_bundle(std::move(response.body), std::move(*hash), *includes_review_database);
  if (!bundle) return Err{SyncError::bundle_refusal(std::move(bundle.error()))};
  auto downloaded = new_downloaded_deck_bundle(std::move(*revision), *visibility, std::move(*bundle),
                                               std::move(device_name));
  if (!downloaded) return Err{SyncError::bundle_refusal(std::move(downloaded.error()))};
  return std::move(*downloaded);
}

}  // namespace

void report_transfer_progress(TransferProgressReporter& reporter, std::uint64_t done,
                              std::optional<std::uint64_t> total) {
  std::uint32_t value = kTransferStartPerMille;
  if (total && *total != 0) {
    // Capping done at the total keeps an overlong count from passing the end of the transfer's
    // share. With 50 of 200 bytes, 50 * 450 / 200 truncates to 112 and the value is 412; with all
    // 200 it is 750.
    const std::uint64_t product = saturating_mul_u64(std::min(done, *total), kTransferSpanPerMille);
    value += static_cast<std::uint32_t>(std::min<std::uint64_t>(product / *total, kTransferSpanPerMille));
  }
  // A fresh reporter starts at 300, so a first call with no bytes done, or without a total, sends
  // nothing. Many small chunks that land on the same per-mille value also cost just one report.
  if (value == reporter.last_value) return;
  reporter.last_value = value;
  if (reporter.sink) reporter.sink(SyncProgress{value, reporter.phase});
}

Result<SyncUploadReceipt, SyncError> upload_deck_bundle_request(const SyncRequestExecutor& executor,
                                                                const SyncClientConfig& config,
                                                                SyncUploadRequest request,
                                                                TransferProgressReporter reporter) {
  SensitiveSyncHeaders headers;
  add_upload_headers(headers, config, request);
  // Declared here and not inside upload_body, because the body view may point into it during the
  // send.
  std::string joined;
  const std::string_view body = upload_body(request, joined);
  auto response = send_sync_request(executor, config, "POST", bundle_path(request.deck_uuid, "/upload"),
                                    headers.list(), body, reporting_callback(reporter));
  if (!response) return fail(std::move(response).error());
  return read_upload_answer(std::move(*response));
}

Result<DownloadedDeckBundle, SyncError> download_deck_bundle_request(const SyncRequestExecutor& executor,
                                                                     const SyncClientConfig& config,
                                                                     std::string_view deck_uuid,
                                                                     bool owner_study_history,
                                                                     TransferProgressReporter reporter) {
  SensitiveSyncHeaders headers;
  headers.add_authorization(config);
  const std::string_view kind = owner_study_history ? "owner-study-history" : "shared";
  // The empty argument before the callback fills the place where the upload passes its own
  // callback, so this one counts received bytes and not the empty request body.
  auto response = send_sync_request(executor, config, "GET",
                                    bundle_path(deck_uuid, "/download?kind=" + std::string(kind)),
                                    headers.list(), "", {}, reporting_callback(reporter));
  if (!response) return fail(std::move(response).error());
  // Both statuses share one error kind; the flag is true for 403, forbidden, and false for 404,
  // not found.
  if (response->status == 403 || response->status == 404)
    return Err{SyncError::download(response->status == 403)};
  if (response->status != kDownloadAccepted) return Err{sync_http_status_error(std::move(*response))};
  return read_download_answer(std::move(*response));
}

}  // namespace brelin
