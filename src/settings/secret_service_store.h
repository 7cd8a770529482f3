// The credential store of the user's desktop session: the Secret Service over D-Bus (libsecret).
#pragma once

#include "settings/credential_store.h"

namespace brelin {

// Keeps each token as one item of the user's default keyring collection, with the settings file and the
// sync server URL as its attributes. Holds no state of its own; any thread may call it. Each call blocks
// until the Secret Service answers; without a running service every call fails with its description.
class SecretServiceCredentialStore final : public CredentialStore {
 public:
  [[nodiscard]] Result<std::optional<SecretText>, CredentialStoreError> read_token(
      const CredentialKey& key) const override;
  [[nodiscard]] Result<void, CredentialStoreError> store_token(const CredentialKey& key,
                                                               const SecretText& token) override;
  [[nodiscard]] Result<void, CredentialStoreError> remove_token(const CredentialKey& key) override;
};

// The store the program uses: the Secret Service store, which is stateless and lives for the whole program.
CredentialStore& system_credential_store();

}  // namespace brelin
