// The short requests of the sync API under "/api/v1/": deck lists, deck status, quota, deletion and the two
// logouts. Each sends an empty body without progress callbacks, accepts exactly one status (200), maps
// its own special statuses and hands every other answer to sync_http_status_error.
//
// The "Authorization" header goes out only when the configuration holds a bearer token; the deck status
// request never sends it. Each call blocks the calling thread for one exchange and stores nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secret_text.h"
#include "sync/sync_client_config.h"
#include "sync/sync_errors.h"
#include "sync/sync_http_client.h"
#include "sync/sync_remote_records.h"
#include "sync/sync_response_readers.h"

namespace brelin {

// "Bearer " followed by the token; a secret itself.
SecretText bearer_authorization_value(const SecretText& token);

// Header values that may hold a secret, wiped when the list goes away.
class SensitiveSyncHeaders {
 public:
  SensitiveSyncHeaders() = default;
  ~SensitiveSyncHeaders();
  SensitiveSyncHeaders(const SensitiveSyncHeaders&) = delete;
  SensitiveSyncHeaders& operator=(const SensitiveSyncHeaders&) = delete;

  void add(std::string name, std::string_view value) { headers_.emplace_back(std::move(name), value); }
  // Adds "Authorization" when the configuration holds a token.
  void add_authorization(const SyncClientConfig& config);
  const SyncHeaders& list() const { return headers_; }

 private:
  SyncHeaders headers_;
};

// GET "/api/v1/decks": the public decks.
[[nodiscard]] Result<std::vector<RemoteDeck>, SyncError> list_public_remote_decks(
    const SyncRequestExecutor& executor, const SyncClientConfig& config);

// GET "/api/v1/me/decks": the account's own decks with their study-history fields.
[[nodiscard]] Result<std::vector<RemoteDeckWithHistory>, SyncError> list_own_remote_decks(
    const SyncRequestExecutor& executor, const SyncClientConfig& config);

// GET "/api/v1/decks/{deck_uuid}": one deck's status; 403 gives Download forbidden, 404 Download not found.
[[nodiscard]] Result<RemoteDeck, SyncError> fetch_remote_deck_status(const SyncRequestExecutor& executor,
                                                                     const SyncClientConfig& config,
                                                                     std::string_view deck_uuid);

// GET "/api/v1/quota".
[[nodiscard]] Result<SyncQuota, SyncError> fetch_sync_quota(const SyncRequestExecutor& executor,
                                                            const SyncClientConfig& config);

// DELETE "/api/v1/decks/{deck_uuid}"; 403 gives Delete forbidden with the server's reason (the trimmed body)
// as its message, 404 Delete not found. The body of a 200
// answer is ignored.
[[nodiscard]] Result<void, SyncError> delete_remote_deck(const SyncRequestExecutor& executor,
                                                         const SyncClientConfig& config,
                                                         std::string_view deck_uuid);

// POST "/api/v1/auth/logout": revokes the token of the configuration.
[[nodiscard]] Result<void, SyncError> logout_sync_token(const SyncRequestExecutor& executor,
                                                        const SyncClientConfig& config);

// POST "/api/v1/auth/logout-all": revokes every token of the account.
[[nodiscard]] Result<void, SyncError> logout_all_sync_tokens(const SyncRequestExecutor& executor,
                                                             const SyncClientConfig& config);

}  // namespace brelin
