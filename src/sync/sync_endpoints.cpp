/*
 * Runs the short sync calls as one chain: send_empty builds the headers and makes the exchange,
 * accepted_text or accepted_without_body turns the answer into a value or a SyncError, and a
 * parser reads the text where a record is expected. A failed exchange passes down the chain with
 * its own error. Deck status and deletion look at 403 and 404 before that shared step, which would
 * turn them into a general status error. The token travels in a header list that is wiped once the
 * exchange is over.
 */
#include "sync/sync_endpoints.h"

#include <string.h>

#include <utility>

#include "common/outside_text.h"
#include "common/text.h"

namespace brelin {

namespace {

// Other success codes such as 201 or 204 count as errors too and go to sync_http_status_error.
constexpr std::uint16_t kAccepted = 200;

enum class Authorization { Send, Never };

Result<SyncResponse, SyncError> send_empty(const SyncRequestExecutor& executor,
                                           const SyncClientConfig& config, std::string_view method,
                                           std::string_view path, Authorization authorization) {
  // The list has to outlive the exchange, which reads it by reference; its destructor then wipes
  // the values whether the request succeeded or failed.
  SensitiveSyncHeaders headers;
  if (authorization == Authorization::Send) headers.add_authorization(config);
  return send_sync_request(executor, config, method, path, headers.list(), "");
}

// The answer text of an accepted answer, or the status error of any other.
Result<std::string, SyncError> accepted_text(Result<SyncResponse, SyncError> response) {
  if (!response) return Err{std::move(response.error())};
  if (response->status != kAccepted) return Err{sync_http_status_error(std::move(*response))};
  return sync_response_text(std::move(*response));
}

Result<void, SyncError> accepted_without_body(Result<SyncResponse, SyncError> response) {
  if (!response) return Err{std::move(response.error())};
  if (response->status != kAccepted) return Err{sync_http_status_error(std::move(*response))};
  return Ok{};
}

// The UUID is inserted as given, without percent-encoding, so it must already be fit to stand as
// one path segment.
std::string deck_path(std::string_view deck_uuid) { return "/api/v1/decks/" + std::string(deck_uuid); }

}  // namespace

SecretText bearer_authorization_value(const SecretText& token) {
  std::string value;
  // 7 is the length of "Bearer ", so a token of 20 characters reserves 27. Without the reserve, an
  // append could move the text to a larger buffer and leave a copy of the token in freed memory.
  value.reserve(7 + token.reveal().size());
  value.append("Bearer ").append(token.reveal());
  return SecretText(std::move(value));
}

SensitiveSyncHeaders::~SensitiveSyncHeaders() {
  // A plain memset just before the memory is freed may be optimised away; explicit_bzero is not.
  // Wiping the capacity instead of the size also covers bytes behind the current end of the value.
  for (auto& [name, value] : headers_) explicit_bzero(value.data(), value.capacity());
}

void SensitiveSyncHeaders::add_authorization(const SyncClientConfig& config) {
  if (!config.bearer_token) return;
  // The temporary secret lives until the end of this statement, long enough for add to copy its
  // text into the list.
  add("Authorization", bearer_authorization_value(*config.bearer_token).reveal());
}

Result<std::vector<RemoteDeck>, SyncError> list_public_remote_decks(const SyncRequestExecutor& executor,
                                                                    const SyncClientConfig& config) {
  auto text = accepted_text(send_empty(executor, config, "GET", "/api/v1/decks", Authorization::Never));
  if (!text) return Err{std::move(text.error())};
  return parse_remote_deck_list(*text);
}

Result<std::vector<RemoteDeckWithHistory>, SyncError> list_own_remote_decks(
    const SyncRequestExecutor& executor, const SyncClientConfig& config) {
  auto text = accepted_text(send_empty(executor, config, "GET", "/api/v1/me/decks", Authorization::Send));
  if (!text) return Err{std::move(text.error())};
  return parse_own_remote_deck_list(*text);
}

Result<RemoteDeck, SyncError> fetch_remote_deck_status(const SyncRequestExecutor& executor,
                                                       const SyncClientConfig& config,
                                                       std::string_view deck_uuid) {
  auto response = send_empty(executor, config, "GET", deck_path(deck_uuid), Authorization::Never);
  // The test of `response` comes first because a failed exchange has no status to read;
  // accepted_text below then returns its error.
  if (response && (response->status == 403 || response->status == 404))
    return Err{SyncError::download(response->status == 403)};
  auto text = accepted_text(std::move(response));
  if (!text) return Err{std::move(text.error())};
  return parse_remote_deck(*text);
}

Result<SyncQuota, SyncError> fetch_sync_quota(const SyncRequestExecutor& executor,
                                              const SyncClientConfig& config) {
  auto text = accepted_text(send_empty(executor, config, "GET", "/api/v1/quota", Authorization::Send));
  if (!text) return Err{std::move(text.error())};
  return parse_sync_quota(*text);
}

Result<void, SyncError> delete_remote_deck(const SyncRequestExecutor& executor,
                                           const SyncClientConfig& config, std::string_view deck_uuid) {
  auto response = send_empty(executor, config, "DELETE", deck_path(deck_uuid), Authorization::Send);
  if (response && (response->status == 403 || response->status == 404)) {
    // Only a 403 carries a reason. If its body is empty, the message stays empty and
    // sync_error_text uses its wording without a reason.
    SyncError refusal = SyncError::deletion(response->status == 403);
    // The server's reason for a refusal, so the user learns why the deck stays.
    if (refusal.forbidden)
      refusal.message = outside_text_for_message(trim_white_space(to_valid_utf8_lossy(response->body)));
    return Err{std::move(refusal)};
  }
  return accepted_without_body(std::move(response));
}

Result<void, SyncError> logout_sync_token(const SyncRequestExecutor& executor,
                                          const SyncClientConfig& config) {
  return accepted_without_body(
      send_empty(executor, config, "POST", "/api/v1/auth/logout", Authorization::Send));
}

Result<void, SyncError> logout_all_sync_tokens(const SyncRequestExecutor& executor,
                                               const SyncClientConfig& config) {
  return accepted_without_body(
      send_empty(executor, config, "POST", "/api/v1/auth/logout-all", Authorization::Send));
}

}  // namespace brelin
