// What the Sync menu's flows share: the stored login, the client of the configured server, the fixed
// hints of the failure boxes, and the loading of brelin.ini.
//
// Threads: the GUI thread. Every request runs on a worker behind the UiPort's wait (wait_for_sync_request),
// each bounded by the transport's time limit. The bearer token lives only in SyncLogin and the client
// configuration, never in a text.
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

// How a flow reaches the configured sync server: each request on a worker thread behind the UiPort's
// "Contacting {server}..." wait, with its own copy of the state's executor (a cancelled request outlives
// the flow).
struct SyncServerContact {
  UiPort& ui;
  SyncRequestWait wait;
  SyncRequestExecutor executor;
};

// The contact of `server_url` in the state's language with the state's executor (a short shared borrow).
SyncServerContact contact_sync_server(const AppStateCell& cell, UiPort& ui, std::string server_url);

namespace sync_wait_detail {

// What the worker leaves for the flow: the answer, or the exception the request ended with.
template <class Answer>
struct Outcome {
  std::optional<Answer> answer;
  std::exception_ptr failure;
};

template <class Request>
using AnswerOf = std::invoke_result_t<Request&, const SyncRequestExecutor&>;

// Runs `request(executor)` behind the wait; none after Cancel. The request must own what it uses.
template <class Request>
std::optional<AnswerOf<Request>> run(const SyncServerContact& server, bool cancellable, Request request) {
  auto outcome = std::make_shared<Outcome<AnswerOf<Request>>>();
  SyncRequestWait wait = server.wait;
  wait.cancellable = cancellable;
  const SyncRequestEnd end = server.ui.run_sync_request(
      wait, [outcome, executor = server.executor, request = std::move(request)]() mutable {
        try {
          outcome->answer.emplace(request(executor));
        } catch (...) {
          outcome->failure = std::current_exception();
        }
      });
  if (end == SyncRequestEnd::Cancelled) return std::nullopt;
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  return std::move(outcome->answer);
}

}  // namespace sync_wait_detail

// The answer of `request(executor)`, run behind the wait; an exception it ended with is thrown here.
template <class Request>
sync_wait_detail::AnswerOf<Request> wait_for_sync_request(const SyncServerContact& server, Request request) {
  return sync_wait_detail::run(server, false, std::move(request)).value();
}

// The same behind a wait with Cancel: none when the user cancelled, and the answer that comes later is
// dropped. `request` must own everything it uses (capture by value).
template <class Request>
std::optional<sync_wait_detail::AnswerOf<Request>> wait_for_cancellable_sync_request(
    const SyncServerContact& server, Request request) {
  return sync_wait_detail::run(server, true, std::move(request));
}

// The client of `server_url` with the token, when given; the URL check's text on failure.
[[nodiscard]] Result<SyncClientConfig, std::string> sync_client_for(std::string_view server_url,
                                                                    std::optional<SecretText> token = {});

// The interface language of the open deck (a short shared borrow).
Language state_language(const AppStateCell& cell);

// The account's handle as shown to the user, none without an identity.
std::optional<std::string> optional_account_label(const std::optional<std::string>& owner_identity);

}  // namespace brelin
