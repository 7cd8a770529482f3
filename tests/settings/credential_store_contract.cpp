/*
 * Parameterized checks that store, read back and remove tokens through the CredentialStore the
 * fixture builds for each test. Reads go through read_text, writes and removals through expect_ok,
 * so a store error is reported with its own text. Tests that store a token remove it at the end,
 * because a store that keeps data beyond the test would otherwise hand the leftover to the next
 * one.
 */
#include "credential_store_contract.h"

#include <string>

namespace brelin::test {
namespace {

// A failed read and an absent token both return nullopt, but the failure also records a test
// failure, so an expected nullopt cannot hide an error.
std::optional<std::string> read_text(const CredentialStore& store, const CredentialKey& key) {
  auto token = store.read_token(key);
  if (!token) {
    ADD_FAILURE() << "read failed: " << credential_store_error_text(token.error());
    return std::nullopt;
  }
  if (!*token) return std::nullopt;
  return std::string((*token)->reveal());
}

void expect_ok(const Result<void, CredentialStoreError>& result) {
  EXPECT_TRUE(result) << (result ? "" : credential_store_error_text(result.error()));
}

const CredentialKey kKey{"/opt/brelin/brelin.ini", "https://sync.example.test/"};

TEST_P(CredentialStoreContract, StoredTokenIsReadBackAndReplacedByTheNextOne) {
  EXPECT_EQ(read_text(store(), kKey), std::nullopt);
  expect_ok(store().store_token(kKey, SecretText("first-token")));
  EXPECT_EQ(read_text(store(), kKey), "first-token");
  expect_ok(store().store_token(kKey, SecretText("second-token")));
  EXPECT_EQ(read_text(store(), kKey), "second-token");
  expect_ok(store().remove_token(kKey));
}

TEST_P(CredentialStoreContract, TokenIsOnlyReadForItsOwnSettingsFileAndServer) {
  expect_ok(store().store_token(kKey, SecretText("owned-token")));
  // Each entry changes the file, the URL or both; the second drops just the trailing slash, so a
  // store that normalises URLs fails here.
  const CredentialKey others[] = {
      {kKey.settings_file, "https://other.example.test/"},
      {kKey.settings_file, "https://sync.example.test"},  // not the same text
      {"/home/someone/brelin.ini", kKey.sync_server_url},
      {"", ""},
  };
  for (const CredentialKey& other : others) {
    EXPECT_EQ(read_text(store(), other), std::nullopt) << other.settings_file << " " << other.sync_server_url;
  }
  expect_ok(store().store_token(others[0], SecretText("other-server-token")));
  EXPECT_EQ(read_text(store(), kKey), "owned-token");
  EXPECT_EQ(read_text(store(), others[0]), "other-server-token");

  expect_ok(store().remove_token(others[0]));
  EXPECT_EQ(read_text(store(), others[0]), std::nullopt);
  EXPECT_EQ(read_text(store(), kKey), "owned-token");
  expect_ok(store().remove_token(kKey));
}

TEST_P(CredentialStoreContract, RemovingAnAbsentTokenSucceeds) {
  expect_ok(store().remove_token(kKey));
  expect_ok(store().remove_token(kKey));
  EXPECT_EQ(read_text(store(), kKey), std::nullopt);
}

TEST_P(CredentialStoreContract, KeysAndTokensWithUnusualCharactersSurvive) {
  const CredentialKey key{"/tmp/dir with blanks/\xC3\xB1/brelin.ini", "https://sync.example.test/a?b=c&d=e"};
  const std::string token(512, 'x');
  // The stored token is 512 + 1 + 3 = 516 bytes, ending in the UTF-8 euro sign.
  expect_ok(store().store_token(key, SecretText(token + "-\xE2\x82\xAC")));
  EXPECT_EQ(read_text(store(), key), token + "-\xE2\x82\xAC");
  expect_ok(store().remove_token(key));
}

}  // namespace
}  // namespace brelin::test
