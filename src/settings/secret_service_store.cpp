/*
 * Keeps sync tokens in the desktop keyring through libsecret's blocking calls. Each operation
 * finds its item by the same schema and the same two attributes, takes ownership of the GLib error
 * it gets back, and turns a failure into a CredentialStoreError. That conversion separates a
 * keyring that cannot be reached from one that answered with a failure.
 */
#include "settings/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace brelin {
namespace {

// Built once, on the first call, and alive until the program ends. The entry with a null name
// closes the attribute list. The schema name and attribute names are part of how items are found,
// so changing one leaves stored tokens unreachable.
const SecretSchema& sync_token_schema() {
  static const SecretSchema schema = {"org.brelin.SyncToken",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"settings_file", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"sync_server_url", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return schema;
}

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// libsecret's own free wipes the password before releasing it.
struct PasswordDeleter {
  void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordDeleter>;

// Whether the error says that no keyring can be asked at all: the session bus cannot be reached (none set,
// none to start) or no Secret Service runs on it and none can be started.
bool means_no_keyring(const GError& error) {
  // A cancelled call tells nothing about whether a keyring exists, so it stays an ordinary
  // failure.
  if (error.domain == G_IO_ERROR) return error.code != G_IO_ERROR_CANCELLED;
  if (error.domain == G_SPAWN_ERROR || error.domain == G_SPAWN_EXIT_ERROR) return true;
  // Errors of other domains, libsecret's own among them, are reported as ordinary failures.
  if (error.domain != G_DBUS_ERROR) return false;
  switch (error.code) {
    // These codes mean that the service name has no owner or that starting the service failed.
    // Other bus errors, such as a denied access or a missing reply, fall to the default.
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      return true;
    default:
      return false;
  }
}

// `fallback` is used when a call failed without leaving an error or a message; otherwise the
// library's own message is passed on.
CredentialStoreError store_error(const ErrorPtr& error, const char* fallback) {
  if (!error || error->message == nullptr) return CredentialStoreError{fallback};
  if (means_no_keyring(*error)) return CredentialStoreError::no_keyring(error->message);
  return CredentialStoreError{error->message};
}

}  // namespace

Result<std::optional<SecretText>, CredentialStoreError> SecretServiceCredentialStore::read_token(
    const CredentialKey& key) const {
  // GLib requires the error pointer to be null before the call that may fill it.
  GError* raw_error = nullptr;
  // The attributes are name and value pairs in a variadic list, so the closing nullptr is
  // required: without it the call would read past its arguments.
  PasswordPtr password(secret_password_lookup_sync(&sync_token_schema(), nullptr, &raw_error, "settings_file",
                                                   key.settings_file.c_str(), "sync_server_url",
                                                   key.sync_server_url.c_str(), nullptr));
  const ErrorPtr error(raw_error);
  if (error) return Err{store_error(error, "the credential store could not be read")};
  // No password and no error means that nothing is stored under this key, which is a success with
  // an empty result.
  if (!password) return std::optional<SecretText>();
  return std::optional<SecretText>(SecretText(std::string(password.get())));
}

Result<void, CredentialStoreError> SecretServiceCredentialStore::store_token(const CredentialKey& key,
                                                                             const SecretText& token) {
  // The C call needs a terminated copy; it is wiped when `terminated` goes away.
  const SecretText terminated{std::string(token.reveal())};
  // Keyring managers show the label openly, so it carries the server URL and not the token.
  const std::string label = "Brelin sync login for " + key.sync_server_url;
  GError* raw_error = nullptr;
  // An item with the same attributes in the collection is updated, so storing again for one key
  // replaces its token.
  const gboolean stored = secret_password_store_sync(&sync_token_schema(), SECRET_COLLECTION_DEFAULT,
                                                     label.c_str(), terminated.reveal().data(), nullptr,
                                                     &raw_error, "settings_file", key.settings_file.c_str(),
                                                     "sync_server_url", key.sync_server_url.c_str(), nullptr);
  const ErrorPtr error(raw_error);
  if (error || !stored) return Err{store_error(error, "the credential store refused the token")};
  return Ok{};
}

Result<void, CredentialStoreError> SecretServiceCredentialStore::remove_token(const CredentialKey& key) {
  GError* raw_error = nullptr;
  // FALSE without an error only means that nothing was stored.
  secret_password_clear_sync(&sync_token_schema(), nullptr, &raw_error, "settings_file",
                             key.settings_file.c_str(), "sync_server_url", key.sync_server_url.c_str(),
                             nullptr);
  const ErrorPtr error(raw_error);
  // Only an error counts as failure, so removing a token that is already gone succeeds.
  if (error) return Err{store_error(error, "the credential store could not be changed")};
  return Ok{};
}

CredentialStore& system_credential_store() {
  // Constructed on the first call, even when several threads race for it; callers share the one
  // object and must not delete it.
  static SecretServiceCredentialStore store;
  return store;
}

}  // namespace brelin
