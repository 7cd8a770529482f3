// The sync API as a test double: decks, tokens, quota and the fediverse login, behind FakeSyncServer.
// Tests set its state, point the client at the server, and read what was received.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "sync/fake_sync_server.h"

namespace brelin::test {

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
  // Forced answers by "METHOD target", for the malformed and unusual answers tests need.
  std::map<std::string, ScriptedAnswer> overrides;

  ScriptedAnswer answer(const ReceivedRequest& request);

 private:
  bool authorised(const ReceivedRequest& request) const;
  ScriptedAnswer deck_request(const ReceivedRequest& request, const std::string& uuid);
  ScriptedAnswer login_start(const ReceivedRequest& request) const;
  ScriptedAnswer login_complete(const ReceivedRequest& request);

  std::mutex mutex_;
};

}  // namespace brelin::test
