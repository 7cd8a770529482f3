// The sync API as a test double: decks, tokens, quota and the fediverse login, behind FakeSyncServer.
// Tests set its state, point the client at the server, and read what was received.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "sync/fake_sync_server.h"

namespace brelin::test {

// The bundles the fake server holds for one deck.
struct FakeDeckBundles {
  std::string owner_token;  // the token that uploaded them; only it may replace them or read the history
  std::string revision;
  std::string visibility = "private";
  std::optional<std::string> content;        // the shared content bundle
  std::optional<std::string> study_history;  // the owner's bundle with the review database
  std::optional<std::string> device_name;
};

class FakeSyncApi {
 public:
  // Deck status objects by deck UUID; decks in `private_decks` answer 403 to strangers.
  std::map<std::string, std::string> decks;
  std::set<std::string> private_decks;
  // The account's own deck list answer for a valid token.
  std::string own_decks_json = "[]";
  std::string quota_json = "{}";
  std::set<std::string> valid_tokens = {"token-1"};
  // Login: the authorization URL returned for an instance ("{instance}" is replaced), the code accepted.
  std::string authorization_url =
      "https://{instance}/oauth/authorize?response_type=code&client_id=brelin"
      "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts";
  std::string accepted_code = "code-1";
  std::string issued_token = "token-2";
  // Uploaded bundles by deck UUID. An upload checks the owner (403), the expected revision (409 in the JSON
  // form), the lengths and hashes of the parts (400) and the storage limit (507); a download of the
  // owner's study history needs the owner's token (403 otherwise).
  std::map<std::string, FakeDeckBundles> bundles;
  std::optional<std::uint64_t> storage_limit_bytes;
  int next_revision = 1;
  // Forced answers by "METHOD target", for the malformed and unusual answers tests need.
  std::map<std::string, ScriptedAnswer> overrides;

  ScriptedAnswer answer(const ReceivedRequest& request);

 private:
  bool authorised(const ReceivedRequest& request) const;
  ScriptedAnswer deck_request(const ReceivedRequest& request, const std::string& uuid);
  ScriptedAnswer upload(const ReceivedRequest& request, const std::string& uuid);
  ScriptedAnswer download(const ReceivedRequest& request, const std::string& uuid, const std::string& kind);
  ScriptedAnswer login_start(const ReceivedRequest& request) const;
  ScriptedAnswer login_complete(const ReceivedRequest& request);

  std::mutex mutex_;
};

}  // namespace brelin::test
