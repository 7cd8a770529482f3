// The two transports behind send_sync_request. Internal to the sync module.
#pragma once

#include <string>
#include <string_view>

#include "sync/sync_http_client.h"

namespace brelin::sync_transport {

// One request after the executor's common checks: target built, header values checked.
struct PreparedRequest {
  std::string_view method;
  std::string target;
  const SyncHeaders& headers;
  std::string_view body;
  SyncProgressCallback& upload_progress;
  SyncProgressCallback& download_progress;
};

// https through libcurl.
[[nodiscard]] Result<SyncResponse, SyncError> send_over_https(const SyncRequestExecutor& executor,
                                                              const SyncClientConfig& config,
                                                              const PreparedRequest& request);

// Plain HTTP/1.1 over a socket to a loopback address.
[[nodiscard]] Result<SyncResponse, SyncError> send_over_loopback_http(const SyncTransportLimits& limits,
                                                                      const SyncClientConfig& config,
                                                                      const PreparedRequest& request);

// Reserves room for an announced body and asks the kernel to back it with huge pages, so that filling a
// large body costs a few page faults instead of one per 4 KiB.
void reserve_body(std::string& body, std::uint64_t length);

// Appends a piece of the answer body, or refuses with Protocol "server response body is too large" when the
// body would pass `limit` (the body then stays as it was). The buffer doubles while it is small and takes the
// whole limit in one step once a doubling would pass a quarter of it, so it never holds more than `limit`
// bytes of room and a body without a length costs little more than the limit at its peak.
[[nodiscard]] Result<void, SyncError> append_body_within(std::string& body, std::string_view piece,
                                                         std::uint64_t limit);

// Trims ASCII spaces and tabs (HTTP optional white space) from both ends.
std::string_view trim_http_white_space(std::string_view text);

}  // namespace brelin::sync_transport
