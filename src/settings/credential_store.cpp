/*
 * Keeps sync tokens in a map behind one mutex, which every operation on the map holds until it
 * returns, so a concurrent reader sees a token either before or after a replacement. No path here
 * returns an error.
 */
#include "settings/credential_store.h"

namespace brelin {

const std::string& credential_store_error_text(const CredentialStoreError& error) {
  return error.description;
}

Result<std::optional<SecretText>, CredentialStoreError> InMemoryCredentialStore::read_token(
    const CredentialKey& key) const {
  const std::lock_guard lock(mutex_);
  const auto found = tokens_.find(key);
  if (found == tokens_.end()) return std::optional<SecretText>();
  return std::optional<SecretText>(found->second);
}

Result<void, CredentialStoreError> InMemoryCredentialStore::store_token(const CredentialKey& key,
                                                                        const SecretText& token) {
  const std::lock_guard lock(mutex_);
  // Plain insert would keep the old token when the key is already present.
  tokens_.insert_or_assign(key, token);
  return Ok{};
}

Result<void, CredentialStoreError> InMemoryCredentialStore::remove_token(const CredentialKey& key) {
  const std::lock_guard lock(mutex_);
  tokens_.erase(key);
  return Ok{};
}

std::size_t InMemoryCredentialStore::size() const {
  const std::lock_guard lock(mutex_);
  return tokens_.size();
}

}  // namespace brelin
