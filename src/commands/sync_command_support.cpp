/*
 * Turns the settings and the application state into what a sync request needs: a login, an
 * executor with its wait, and a client configuration. The login checks build on each other, so
 * that brelin.ini and the token lookup at the start are judged by the same rule.
 */
#include "commands/sync_command_support.h"

#include <memory>
#include <utility>

#include "sync/sync_remote_records.h"

namespace brelin {

std::optional<SyncLogin> stored_sync_login(const AppConfig& config) {
  if (!config.sync_owner_identity || !config.sync_bearer_token) return std::nullopt;
  return SyncLogin{*config.sync_owner_identity, *config.sync_bearer_token};
}

bool has_sync_login(const AppConfig& config) {
  return config.sync_server_url && stored_sync_login(config).has_value();
}

bool has_stored_sync_login(const SettingsStorage& settings) {
  const auto config = load_settings(settings);
  return config && has_sync_login(*config);
}

SyncLoginLookup::SyncLoginLookup(const SettingsStorage& settings, const std::optional<AppConfig>& read) {
  // An identity without a token still starts the lookup, because the token may be held only by the
  // store. Without a lookup logged_in_ keeps its false.
  if (!read || !read->sync_owner_identity) return;
  lookup_ = fork_work([this, &settings, config = std::make_shared<AppConfig>(clone_app_config(*read))] {
    take_sync_token_from_store(settings, *config);
    logged_in_ = has_sync_login(*config);
  });
}

bool SyncLoginLookup::logged_in() {
  lookup_.join();
  return logged_in_;
}

SyncServerContact contact_sync_server(const AppStateCell& cell, UiPort& ui, std::string_view server_url) {
  auto state = cell->borrow();
  // The borrow lasts until the executor is copied into the result and ends on return, before a
  // caller opens the wait.
  return {ui, sync_request_wait(state->language, server_url, true), *state->services.sync_executor};
}

Result<SyncClientConfig, std::string> sync_client_for(std::string_view server_url,
                                                      std::optional<SecretText> token) {
  auto client = validate_sync_server_url(server_url);
  if (!client) return Err{sync_error_text(client.error())};
  return with_sync_bearer_token(std::move(*client), std::move(token));
}

Language state_language(const AppStateCell& cell) { return cell->borrow()->language; }

std::optional<std::string> optional_account_label(const std::optional<std::string>& owner_identity) {
  if (!owner_identity) return std::nullopt;
  return account_display_label(*owner_identity);
}

}  // namespace brelin
