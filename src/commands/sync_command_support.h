// What the Sync menu's flows share: the stored login, the client of the configured server, the fixed
// hints of the failure boxes, and the loading of brelin.ini.
//
// Threads: the GUI thread. Every request runs on a worker behind the UiPort's wait (wait_for_sync_request),
// each bounded by the transport's time limit and ended sooner by Cancel. The bearer token lives only in
// SyncLogin and the client configuration, never in a text.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/app_state.h"
#include "commands/ui_port.h"
#include "commands/work_beside_window.h"
#include "common/fork_join.h"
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

// The one rule for "logged in": the settings name a sync server and hold a login.
bool has_sync_login(const AppConfig& config);

// has_sync_login of brelin.ini; false when it cannot be read. Reads the file at every call.
bool has_stored_sync_login(const SettingsStorage& settings);

// has_sync_login of the settings the start read without the credential store, once their token is looked up
// in it on a thread of its own while the start goes on: the menus then show the login from the start on,
// and no menu opening asks the store (D-Bus, and a prompt where the keyring is locked).
// Threads: made, asked and destroyed by one thread; `settings` must outlive it.
class SyncLoginLookup {
 public:
  // No lookup for settings that could not be read (no login) or that hold no identity to log in with.
  SyncLoginLookup(const SettingsStorage& settings, const std::optional<AppConfig>& read);
  SyncLoginLookup(const SyncLoginLookup&) = delete;
  SyncLoginLookup& operator=(const SyncLoginLookup&) = delete;

  // Waits for the lookup: whether the settings hold a login.
  bool logged_in();

 private:
  bool logged_in_ = false;  // written by the lookup's thread, read after the join
  ForkedWork lookup_;       // last, so that it starts once the member above exists
};

// How a flow reaches the configured sync server: each request on a worker thread behind the UiPort's
// "Contacting {server}..." wait, which Cancel ends, with its own copy of the state's executor (a cancelled
// request outlives the flow).
struct SyncServerContact {
  UiPort& ui;
  WorkWait wait;
  SyncRequestExecutor executor;
};

// The contact of `server_url` in the state's language with the state's executor (a short shared borrow).
SyncServerContact contact_sync_server(const AppStateCell& cell, UiPort& ui, std::string_view server_url);

template <class Request>
using SyncAnswerOf = std::invoke_result_t<Request&, const SyncRequestExecutor&>;

// The answer of `request(executor)`, run behind the wait; none when the user cancelled, and the answer that
// comes later is dropped. An exception the request ended with is thrown here. `request` must own everything
// it uses (capture by value).
template <class Request>
std::optional<SyncAnswerOf<Request>> wait_for_sync_request(const SyncServerContact& server, Request request) {
  auto done = run_for_answer(server.ui, server.wait,
                             [executor = server.executor, request = std::move(request)](
                                 const WorkDisplay&) mutable { return request(executor); });
  if (done.failure) std::rethrow_exception(done.failure);
  return std::move(done.answer);
}

// The client of `server_url` with the token, when given; the URL check's text on failure.
[[nodiscard]] Result<SyncClientConfig, std::string> sync_client_for(std::string_view server_url,
                                                                    std::optional<SecretText> token = {});

// The interface language of the open deck (a short shared borrow).
Language state_language(const AppStateCell& cell);

// The account's handle as shown to the user, none without an identity.
std::optional<std::string> optional_account_label(const std::optional<std::string>& owner_identity);

}  // namespace brelin
