// The validated sync server: what every sync request needs to reach it.
//
// validate_sync_server_url is a plain text check, not a general URL parser: https for any host, plain
// http only for loopback hosts, no user information, no query, no fragment. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret_text.h"
#include "sync/sync_errors.h"

namespace brelin {

struct SyncClientConfig {
  std::string host;       // as written in the URL; an IPv6 literal keeps its brackets
  std::string authority;  // host, plus ":port" when the port is not the scheme's default
  std::string base_path;  // empty, or "/" and the URL path without leading and trailing slashes
  std::uint16_t port = 443;
  bool https = true;
  std::optional<SecretText> bearer_token;  // absent after validation
};

// The configuration of a sync server URL text, or InvalidServerUrl with the reason of the first failing
// check. The result has no bearer token.
[[nodiscard]] Result<SyncClientConfig, SyncError> validate_sync_server_url(std::string_view url);

// 0 to 65535 in decimal digits only; otherwise InvalidServerUrl "sync server URL has an invalid port".
[[nodiscard]] Result<std::uint16_t, SyncError> parse_sync_server_port(std::string_view text);

// True for localhost (any ASCII case), a strict dotted-decimal IPv4 address starting with 127, or ::1;
// one pair of enclosing square brackets is removed first.
bool is_loopback_sync_host(std::string_view host);

// The configuration with the stored bearer token added (or kept absent when there is none).
SyncClientConfig with_sync_bearer_token(SyncClientConfig config, std::optional<SecretText> token);

}  // namespace brelin
