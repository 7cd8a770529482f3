// What the Sync menu's flows share: the stored login, the client of the configured server, the fixed
// hints of the failure boxes, and the loading of brelin.ini.
//
// Threads: the GUI thread (the requests these clients make block it, each bounded by the transport's time
// limit). The bearer token lives only in SyncLogin and the client configuration, never in a text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "common/result.h"
#include "common/secret_text.h"
#include "settings/app_config.h"
#include "settings/language.h"
#include "sync/sync_client_config.h"
#include "sync/sync_http_client.h"

namespace brelin {

// The hints of the failure boxes, untranslated.
inline constexpr std::string_view kSetSyncServerHint =
    "Use Tools -> Options to set a sync server URL, then use Deck -> Sync -> Log In.";
inline constexpr std::string_view kLogInToSyncHint =
    "Use Deck -> Sync -> Log In to connect to the configured sync server.";

// The account this installation is logged in with.
struct SyncLogin {
  std::string owner_identity;
  SecretText bearer_token;
};

// The login of the settings: present only when both the owner identity and the token are.
std::optional<SyncLogin> stored_sync_login(const AppConfig& config);

// True when brelin.ini loads, names a sync server and holds a login. Reads the file at every call.
bool has_stored_sync_login(const SettingsStorage& settings);

// The executor of every request the flows make.
const SyncRequestExecutor& sync_flow_executor();

// The client of `server_url` with the token, when given; the URL check's text on failure.
[[nodiscard]] Result<SyncClientConfig, std::string> sync_client_for(std::string_view server_url,
                                                                    std::optional<SecretText> token = {});

// The interface language of the open deck (a short shared borrow).
Language state_language(const AppStateCell& cell);

// The account's handle as shown to the user, none without an identity.
std::optional<std::string> optional_account_label(const std::optional<std::string>& owner_identity);

}  // namespace brelin
