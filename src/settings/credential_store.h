// The user's credential store, which keeps the sync login token outside the settings file.
//
// One token is kept per settings file and sync server URL, so a token is only ever read for, and sent to,
// the server that issued it. Implementations may be called from any thread (the sync workers save
// settings on their own threads); each call is complete in itself.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/result.h"
#include "common/secret_text.h"

namespace brelin {

// Which token: the settings file it belongs to and the sync server that issued it.
struct CredentialKey {
  std::string settings_file;  // the settings file's absolute path as UTF-8 text
  std::string sync_server_url;

  friend auto operator<=>(const CredentialKey&, const CredentialKey&) = default;
};

// A failure of the store itself: no keyring to ask at all (no session bus, no Secret Service on it), or
// any other failure (access refused, a locked keyring...) with the store's own description.
struct CredentialStoreError {
  enum class Kind { Failed, NoKeyring };
  std::string description;
  Kind kind = Kind::Failed;

  static CredentialStoreError no_keyring(std::string description) {
    return {std::move(description), Kind::NoKeyring};
  }
};

const std::string& credential_store_error_text(const CredentialStoreError& error);

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The token stored under exactly this key, or none when there is none. Errors: the store could not
  // be asked.
  [[nodiscard]] virtual Result<std::optional<SecretText>, CredentialStoreError> read_token(
      const CredentialKey& key) const = 0;
  // Stores the token under the key, replacing what was there. Errors: the store refused or could not be
  // reached; what was stored before is then unchanged.
  [[nodiscard]] virtual Result<void, CredentialStoreError> store_token(const CredentialKey& key,
                                                                       const SecretText& token) = 0;
  // Removes the token under the key; removing a token that does not exist succeeds. Errors: the store
  // could not be reached.
  [[nodiscard]] virtual Result<void, CredentialStoreError> remove_token(const CredentialKey& key) = 0;
};

// A store that lives in memory only: for tests and for a program run without a user session store.
// Thread-safe.
class InMemoryCredentialStore final : public CredentialStore {
 public:
  [[nodiscard]] Result<std::optional<SecretText>, CredentialStoreError> read_token(
      const CredentialKey& key) const override;
  [[nodiscard]] Result<void, CredentialStoreError> store_token(const CredentialKey& key,
                                                               const SecretText& token) override;
  [[nodiscard]] Result<void, CredentialStoreError> remove_token(const CredentialKey& key) override;

  // The number of tokens held, for tests that check nothing was left behind.
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<CredentialKey, SecretText> tokens_;
};

}  // namespace brelin
