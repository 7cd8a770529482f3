/*
 * Runs the login, the local log-out and the two revocations as straight sequences on the GUI
 * thread. Each command loads the settings, stops at the first failure with a box, and changes the
 * stored login before it relabels the window and reports. The small helpers return none once they
 * have told the user what went wrong or the user has cancelled, so a command can simply return.
 * Requests run on a worker, in closures that own what they use. The commands differ mainly in
 * whether the server is asked and whether its refusal keeps the stored login.
 */
#include "commands/sync_login_commands.h"

#include <string>
#include <utility>

#include "commands/window_texts.h"
#include "common/text.h"
#include "settings/messages.h"
#include "settings/translations.h"
#include "sync/fedi_instance.h"
#include "sync/fedi_login.h"
#include "sync/sync_endpoints.h"

namespace brelin {
namespace {

// Gives the login steps one shared title. The log-out and revocation commands pass titles of their
// own.
void fail_login(UiPort& ui, Language language, std::string text) {
  show_error_message(ui, translated_text(language, "Could Not Log In to Sync Server"), std::move(text));
}

// The trimmed answer of a text entry; none after Cancel, and after an empty answer (reported).
std::optional<std::string> ask_login_value(UiPort& ui, Language language, std::string title,
                                           std::string prompt) {
  // None and an empty text are different answers: Cancel ends the flow silently, while an empty
  // text is reported below.
  const auto answer = ui.ask_text({std::move(title), std::move(prompt)});
  if (!answer) return std::nullopt;
  // Trimming comes before the emptiness check, so an answer of three spaces becomes an empty text
  // and is refused. There is no second prompt: the user has to start the command again.
  std::string value(trim_white_space(*answer));
  if (value.empty()) {
    fail_login(ui, language, translated_text(language, "The sync login value cannot be empty."));
    return std::nullopt;
  }
  return value;
}

// The instance as typed, once the instance rules accept it; reported otherwise.
std::optional<std::string> ask_instance(UiPort& ui, Language language) {
  auto instance = ask_login_value(
      ui, language, translated_text(language, "Sync Server Log In"),
      translated_text(language, "Enter the Mastodon-compatible instance to use for sync login."));
  if (!instance) return std::nullopt;
  // Only the verdict of the check is used; the text handed on is the trimmed answer itself.
  if (auto checked = validate_oauth_instance(*instance); !checked) {
    fail_login(ui, language, federated_oauth_error_text(checked.error()));
    return std::nullopt;
  }
  return instance;
}

// Sends the user to the authorisation page, which start_fedi_login has already checked.
void show_authorization_page(UiPort& ui, Language language, const std::string& url) {
  // False adds a box with the address to open by hand. The flow continues either way, and the code
  // prompt that follows is given the same address.
  const bool browser_started = ui.open_url_in_browser(url);
  if (!browser_started) {
    show_info_message(ui, translated_text(language, "Sync Authorization Code"),
                      message_open_authorization_url_manually(language, url));
  }
}

// Called once the stored login has been cleared. The window texts are redrawn first, so the menu
// already shows the logged-out state while the box is open.
void report_cleared(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, const SettingsStorage& settings,
                    std::string title, std::string text) {
  redraw_window_texts(cell, screen, settings);
  show_info_message(ui, std::move(title), std::move(text));
}

// Revokes the stored token on the server: Ok, or the failure's text; none after Cancel.
std::optional<Result<void, std::string>> revoke_stored_token(const AppStateCell& cell, UiPort& ui,
                                                             const AppConfig& config, Language language) {
  // A missing server address or token is returned as a failure text and not as none. The caller
  // therefore still clears the stored login and mentions the reason in its report.
  if (!config.sync_server_url) return Err{translated_text(language, kSetSyncServerHint)};
  if (!config.sync_bearer_token) return Err{translated_text(language, kLogInToSyncHint)};
  auto client = sync_client_for(*config.sync_server_url, config.sync_bearer_token);
  if (!client) return Err{client.error()};
  // The client is moved into the closure because the job must own what it uses: a cancelled wait
  // returns at once while the job may still be running.
  auto revoked = wait_for_sync_request(contact_sync_server(cell, ui, *config.sync_server_url),
                                       [client = std::move(*client)](const SyncRequestExecutor& executor) {
                                         return logout_sync_token(executor, client);
                                       });
  // The outer layer is the wait and the inner one the server's answer. The outer one must be
  // tested first, since there is no answer to read after Cancel.
  if (!revoked) return std::nullopt;
  if (!*revoked) return Err{sync_error_text(revoked->error())};
  return Result<void, std::string>(Ok{});
}

// The instance's authorisation page and the login token; none after Cancel or a failure (reported).
std::optional<FediLoginStart> start_login(const SyncServerContact& server, UiPort& ui, Language language,
                                          const SyncClientConfig& client, const std::string& instance) {
  // The client and the instance are captured by copy. After Cancel this function returns while the
  // request may still be running, and references would then point to values that are gone.
  auto started = wait_for_sync_request(server, [client, instance](const SyncRequestExecutor& executor) {
    return start_fedi_login(executor, client, instance);
  });
  if (!started) return std::nullopt;
  if (!*started) {
    fail_login(ui, language, sync_error_text(started->error()));
    return std::nullopt;
  }
  // The first star opens the optional of the wait, the second the server's result. Both were
  // checked above.
  return std::move(**started);
}

// The account's login for the pasted code; none after Cancel or a failure (reported).
std::optional<FediLoginResult> complete_login(const SyncServerContact& server, UiPort& ui, Language language,
                                              const SyncClientConfig& client, const std::string& login_token,
                                              const std::string& code) {
  // Captures copies for the same reason as start_login. The login token must be the one
  // start_login returned, as it ties the pasted code to that login.
  auto login =
      wait_for_sync_request(server, [client, login_token, code](const SyncRequestExecutor& executor) {
        return complete_fedi_login(executor, client, login_token, code);
      });
  if (!login) return std::nullopt;
  if (!*login) {
    fail_login(ui, language, sync_error_text(login->error()));
    return std::nullopt;
  }
  return std::move(**login);
}

}  // namespace

// Nothing is stored until both requests have succeeded, so leaving at any earlier step keeps the
// previous login as it was.
void sync_log_in_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                         const SettingsStorage& settings) {
  const Language language = state_language(cell);
  const auto config = load_settings(settings);
  if (!config) return fail_login(ui, language, settings_error_text(config.error()));
  if (!config->sync_server_url) {
    return show_error_message(ui, translated_text(language, "Deck Sync Settings Missing"),
                              translated_text(language, kSetSyncServerHint));
  }
  // A reference into config, which therefore has to live until the login has been saved under this
  // address.
  const std::string& server_url = *config->sync_server_url;
  const auto instance = ask_instance(ui, language);
  if (!instance) return;
  // Made without a bearer token, unlike the clients of the revocations: the token is what this
  // login is about to obtain.
  auto client = sync_client_for(server_url);
  if (!client) return fail_login(ui, language, client.error());
  // One contact serves both requests, so the start and the completion of the login go to the same
  // server.
  const SyncServerContact server = contact_sync_server(cell, ui, server_url);
  const auto started = start_login(server, ui, language, *client, *instance);
  if (!started) return;
  show_authorization_page(ui, language, started->authorization_url);
  const auto code = ask_login_value(ui, language, translated_text(language, "Sync Authorization Code"),
                                    message_sync_login_browser_opened(language, started->authorization_url));
  if (!code) return;
  auto login = complete_login(server, ui, language, *client, started->login_token, *code);
  if (!login) return;
  // The label must be taken before the next statement, which moves the identity out of the login
  // result.
  const std::string label = account_display_label(login->owner_identity);
  auto saved = save_sync_login(settings, server_url, std::move(login->owner_identity),
                               std::move(login->bearer_token), language);
  if (!saved) return fail_login(ui, language, settings_error_text(saved.error()));
  // Reached only after a successful save, because the labels are made from the stored settings.
  redraw_window_texts(cell, screen, settings);
  show_info_message(ui, translated_text(language, "Sync Login Finished"),
                    message_sync_logged_in_as(language, label));
}

void sync_log_out_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                          const SettingsStorage& settings) {
  const Language language = state_language(cell);
  const std::string failure_title = translated_text(language, "Could Not Invalidate Sync Token");
  const auto config = load_settings(settings);
  if (!config) return show_error_message(ui, failure_title, settings_error_text(config.error()));
  // Read before the login is cleared, since the final message still names the account. It may be
  // none when no identity is stored, and the log-out goes on regardless.
  const auto label = optional_account_label(config->sync_owner_identity);
  // A failed clearing ends the command before the redraw, so neither the labels nor a message
  // claim a log-out that did not happen.
  if (auto cleared = clear_stored_sync_login(settings, language); !cleared) {
    return show_error_message(ui, failure_title, settings_error_text(cleared.error()));
  }
  report_cleared(cell, ui, screen, settings, translated_text(language, "Sync Token Invalidated"),
                 message_cleared_sync_login(language, label));
}

void sync_invalidate_token_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                   const SettingsStorage& settings) {
  const Language language = state_language(cell);
  const auto config = load_settings(settings);
  if (!config) {
    return show_error_message(ui, translated_text(language, "Could Not Invalidate Sync Tokens"),
                              settings_error_text(config.error()));
  }
  const auto label = optional_account_label(config->sync_owner_identity);
  // The stored token is needed for this request, so it has to run before the login is cleared.
  // None ends the command with the login still stored.
  const auto revoked = revoke_stored_token(cell, ui, *config, language);
  if (!revoked) return;
  // The inner result of the revocation is deliberately not tested yet: a server that refuses or
  // cannot be reached does not keep the user logged in here.
  if (auto cleared = clear_stored_sync_login(settings, language); !cleared) {
    return show_error_message(ui, translated_text(language, "Could Not Log Out of Sync Server"),
                              settings_error_text(cleared.error()));
  }
  std::string text = message_invalidated_sync_token(language, label);
  // A failed revocation is added after a blank line, so a single box reports both the local
  // log-out and the server's failure.
  if (!*revoked) text += "\n\n" + message_could_not_revoke_sync_token(language, revoked->error());
  report_cleared(cell, ui, screen, settings, translated_text(language, "Sync Logout Finished"),
                 std::move(text));
}

void sync_invalidate_all_tokens_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                        const SettingsStorage& settings) {
  const Language language = state_language(cell);
  const auto config = load_settings(settings);
  if (!config) {
    return show_error_message(ui, translated_text(language, "Could Not Log Out of Sync Server"),
                              settings_error_text(config.error()));
  }
  const std::string failure_title = translated_text(language, "Could Not Invalidate Sync Tokens");
  // Checked before the question because the question names the account. The server address and the
  // token are checked after it, as only the request needs them.
  if (!config->sync_owner_identity)
    return show_error_message(ui, failure_title, translated_text(language, kLogInToSyncHint));
  const std::string label = account_display_label(*config->sync_owner_identity);
  if (!ask_yes_no(ui, Question::InvalidateAllSyncTokens,
                  translated_text(language, "Invalidate All Sync Tokens?"),
                  message_invalidate_all_sync_tokens_question(language, label))) {
    return;
  }
  if (!config->sync_server_url)
    return show_error_message(ui, failure_title, translated_text(language, kSetSyncServerHint));
  if (!config->sync_bearer_token)
    return show_error_message(ui, failure_title, translated_text(language, kLogInToSyncHint));
  // The client carries the stored token, which identifies the account whose tokens the server is
  // to revoke.
  auto client = sync_client_for(*config->sync_server_url, config->sync_bearer_token);
  if (!client) return show_error_message(ui, failure_title, client.error());
  auto revoked = wait_for_sync_request(contact_sync_server(cell, ui, *config->sync_server_url),
                                       [client = std::move(*client)](const SyncRequestExecutor& executor) {
                                         return logout_all_sync_tokens(executor, client);
                                       });
  if (!revoked) return;
  // Returns before the clearing below, so after a refusal the stored login remains and the command
  // can be tried again. sync_invalidate_token_command does the opposite and clears in either case.
  if (!*revoked) return show_error_message(ui, failure_title, sync_error_text(revoked->error()));
  // A failure here concerns this computer alone: the server has already accepted the revocation,
  // and the box shows the settings error.
  if (auto cleared = clear_stored_sync_login(settings, language); !cleared) {
    return show_error_message(ui, failure_title, settings_error_text(cleared.error()));
  }
  report_cleared(cell, ui, screen, settings, translated_text(language, "Sync Tokens Invalidated"),
                 message_invalidated_all_sync_tokens(language, label));
}

}  // namespace brelin
