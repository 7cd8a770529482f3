#include "sync/fake_sync_api.h"

namespace brelin::test {

namespace {

ScriptedAnswer json_answer(int status, std::string body) {
  return http_answer(status, std::move(body), {{"Content-Type", "application/json"}});
}

ScriptedAnswer text_answer(int status, std::string body) { return http_answer(status, std::move(body)); }

}  // namespace

bool FakeSyncApi::authorised(const ReceivedRequest& request) const {
  const auto header = request.header("Authorization");
  return header && header->starts_with("Bearer ") && valid_tokens.count(header->substr(7)) > 0;
}

ScriptedAnswer FakeSyncApi::answer(const ReceivedRequest& request) {
  std::lock_guard lock(mutex_);
  const auto forced = overrides.find(request.method + " " + request.target);
  if (forced != overrides.end()) return forced->second;
  const std::string& target = request.target;
  const std::string deck_prefix = "/api/v1/decks/";
  if (request.method == "GET" && target == "/api/v1/decks") {
    std::string list = "[";
    for (const auto& [uuid, deck] : decks) {
      if (private_decks.count(uuid) > 0) continue;
      list += (list.size() > 1 ? "," : "") + deck;
    }
    return json_answer(200, list + "]");
  }
  if (request.method == "GET" && target == "/api/v1/me/decks") {
    if (!authorised(request)) return text_answer(401, "login required\n");
    return json_answer(200, own_decks_json);
  }
  if (target.starts_with(deck_prefix)) return deck_request(request, target.substr(deck_prefix.size()));
  if (request.method == "GET" && target == "/api/v1/quota") return json_answer(200, quota_json);
  if (request.method == "POST" && target == "/api/v1/auth/logout") {
    if (!authorised(request)) return text_answer(401, "login required");
    valid_tokens.erase(request.header("Authorization")->substr(7));
    return text_answer(200, "");
  }
  if (request.method == "POST" && target == "/api/v1/auth/logout-all") {
    if (!authorised(request)) return text_answer(401, "login required");
    valid_tokens.clear();
    return text_answer(200, "{}");
  }
  if (request.method == "POST" && target == "/api/v1/auth/fedi/start") return login_start(request);
  if (request.method == "POST" && target == "/api/v1/auth/fedi/complete") return login_complete(request);
  return text_answer(404, "no such endpoint");
}

ScriptedAnswer FakeSyncApi::deck_request(const ReceivedRequest& request, const std::string& uuid) {
  const auto deck = decks.find(uuid);
  if (request.method == "GET") {
    if (deck == decks.end()) return text_answer(404, "not found");
    if (private_decks.count(uuid) > 0) return text_answer(403, "private");
    return json_answer(200, deck->second);
  }
  if (request.method == "DELETE") {
    if (!authorised(request)) return text_answer(401, "login required");
    if (deck == decks.end()) return text_answer(404, "not found");
    if (private_decks.count(uuid) > 0) return text_answer(403, "not yours");
    decks.erase(deck);
    return text_answer(200, "deleted");
  }
  return text_answer(405, "method not allowed");
}

ScriptedAnswer FakeSyncApi::login_start(const ReceivedRequest& request) const {
  const auto instance = request.header("X-Brelin-Fedi-Instance");
  if (!instance || instance->empty()) return text_answer(400, "missing instance");
  std::string url = authorization_url;
  const auto placeholder = url.find("{instance}");
  if (placeholder != std::string::npos) url.replace(placeholder, 10, *instance);
  return json_answer(201, R"({"login_token":"login-1","authorization_url":")" + url + R"("})");
}

ScriptedAnswer FakeSyncApi::login_complete(const ReceivedRequest& request) {
  if (request.header("X-Brelin-Login-Token") != "login-1") return text_answer(400, "unknown login");
  if (request.header("X-Brelin-Authorization-Code") != accepted_code) return text_answer(400, "invalid code");
  valid_tokens.insert(issued_token);
  return json_answer(201, R"({"token_type":"Bearer","owner_identity":"@me@example.org","access_token":")" +
                              issued_token + R"("})");
}

}  // namespace brelin::test
