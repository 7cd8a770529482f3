// The sync request executor: every exchange with the sync server goes through send_sync_request.
//
// An https server is reached through libcurl (a new handle per request, 30-second whole-request timeout,
// no redirects, https only, peer and host verified against the executor's trust list and nothing else).
// A plain-http server, which the URL check admits only on loopback hosts, is reached through a minimal
// HTTP/1.1 exchange over a socket connected to exactly the loopback address written in the URL.
// The executor does not judge the status; each endpoint accepts its own and hands every other answer
// to sync_http_status_error.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "sync/sync_client_config.h"
#include "sync/sync_errors.h"

namespace brelin {

// Bytes moved so far and the total when known. Called only while send_sync_request runs: the download
// callback on the calling thread, the upload callback possibly on a thread of the transport. Callbacks must
// not touch the window.
using SyncProgressCallback = std::function<void(std::uint64_t done, std::optional<std::uint64_t> total)>;

using SyncHeaders = std::vector<std::pair<std::string, std::string>>;

struct SyncResponse {
  std::uint16_t status = 0;
  std::map<std::string, std::string> headers;  // names in ASCII lower case, values trimmed, last one wins
  std::string body;
};

inline constexpr std::uint64_t kMaxSyncResponseBodyBytes = 536'870'912;
inline constexpr std::size_t kMaxSyncResponseHeadBytes = 65'536;
inline constexpr std::size_t kSyncTransferStepBytes = 65'536;

// Limits of one executor. The program uses the defaults; tests shrink them to reach the edges quickly.
struct SyncTransportLimits {
  std::chrono::milliseconds timeout{30'000};  // https whole request; plain http per socket read or write
  std::uint64_t max_body_bytes = kMaxSyncResponseBodyBytes;
};

// PEM text of the root certificate authorities an https server's chain must lead to.
struct SyncTrustAnchors {
  std::string pem;
};

// The built-in list of public root certificate authorities, embedded at build time. The operating
// system's certificate store is never consulted.
const SyncTrustAnchors& built_in_sync_trust_anchors();

// Holds what every request shares: the trust list and the limits. Stateless between calls; one instance
// may serve several threads at once.
class SyncRequestExecutor {
 public:
  explicit SyncRequestExecutor(SyncTrustAnchors trust_anchors, SyncTransportLimits limits = {});

  const SyncTrustAnchors& trust_anchors() const { return trust_anchors_; }
  const SyncTransportLimits& limits() const { return limits_; }

 private:
  SyncTrustAnchors trust_anchors_;
  SyncTransportLimits limits_;
};

// The executor of the shipped program: the built-in trust list and the fixed limits.
const SyncRequestExecutor& default_sync_request_executor();

// Sends one request and returns the whole answer, or the first failure: Protocol for a header value with a
// line break, a bad method, malformed or oversized answers; Request for failures of the https client before
// the answer arrives; Connection for socket failures and failures while an https body is read. The path is
// put below the configuration's base path; headers go out in order; the body is copied. Blocks the
// calling thread; the callbacks are released before it returns.
[[nodiscard]] Result<SyncResponse, SyncError> send_sync_request(
    const SyncRequestExecutor& executor, const SyncClientConfig& config, std::string_view method,
    std::string_view path, const SyncHeaders& headers, std::string_view body,
    SyncProgressCallback upload_progress = {}, SyncProgressCallback download_progress = {});

// The request target: the base path (when any), one slash and the path without its leading slashes.
std::string sync_request_target(const SyncClientConfig& config, std::string_view path);

// The error for an answer whose status the endpoint does not accept: 400 gives Protocol with the trimmed
// body (invalid UTF-8 replaced), 500-599 give Server with it, every other status Protocol
// "unexpected HTTP status {status}: {detail}".
SyncError sync_http_status_error(SyncResponse response);

// The body as text, or Protocol "server response is not UTF-8".
[[nodiscard]] Result<std::string, SyncError> sync_response_text(SyncResponse response);

// Fails with Protocol "sync HTTP header values must not contain line breaks" for a value with CR or LF.
[[nodiscard]] Result<void, SyncError> check_sync_header_value(std::string_view value);

struct HttpResponseHead {
  std::uint16_t status = 0;
  std::map<std::string, std::string> headers;
};

// Parses a plain-http answer head (the text before the blank line).
[[nodiscard]] Result<HttpResponseHead, SyncError> parse_http_response_head(std::string_view head);

// The transport's length when it reports one, else "content-length", else "x-brelin-bundle-length", else
// none. A header that is not an unsigned 64-bit decimal number gives Protocol "server response has invalid
// {header}".
[[nodiscard]] Result<std::optional<std::uint64_t>, SyncError> expected_response_body_length(
    std::optional<std::uint64_t> transport_length, const std::map<std::string, std::string>& headers);

}  // namespace brelin
