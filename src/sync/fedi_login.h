// The two requests of the sync login through a fediverse instance's OAuth service: the start, which
// returns the instance's authorisation URL (checked strictly before anyone opens it), and the completion,
// which trades the pasted authorisation code for the account's bearer token.
//
// Both go to the configured sync server without an "Authorization" header, accept only status 201 and
// store nothing; the caller stores the result. They block the calling thread for one exchange each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "sync/sync_client_config.h"
#include "sync/sync_errors.h"
#include "sync/sync_http_client.h"
#include "sync/sync_remote_records.h"
#include "sync/url.h"

namespace brelin {

// POST "/api/v1/auth/fedi/start" with "X-Brelin-Fedi-Instance". The instance is validated after the server
// has answered; the authorisation URL must be https on the instance's host and port, with the path
// "/oauth/authorize", no user information, no fragment, and exactly one each of response_type=code,
// redirect_uri=urn:ietf:wg:oauth:2.0:oob, a non-blank client_id and scope=read:accounts.
[[nodiscard]] Result<FediLoginStart, SyncError> start_fedi_login(const SyncRequestExecutor& executor,
                                                                 const SyncClientConfig& config,
                                                                 std::string_view instance);

// POST "/api/v1/auth/fedi/complete" with "X-Brelin-Login-Token" and "X-Brelin-Authorization-Code". The
// answer's token_type must be exactly "Bearer".
[[nodiscard]] Result<FediLoginResult, SyncError> complete_fedi_login(const SyncRequestExecutor& executor,
                                                                     const SyncClientConfig& config,
                                                                     std::string_view login_token,
                                                                     std::string_view authorization_code);

// The reason an authorisation URL is unsafe for the validated instance, or none when it passes.
std::optional<std::string> unsafe_authorization_url_reason(const Url& authorization, const Url& instance);

// Protocol with the refusal's text.
SyncError auth_error_as_protocol_error(const SyncAuthError& error);

}  // namespace brelin
