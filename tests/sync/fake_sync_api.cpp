/*
 * Plays a sync server in memory: answer() takes one request, tries the forced answers first, then
 * routes by method and path to the handlers below. Completing a login adds a token that
 * authorised() accepts until a logout removes it. Uploads fill the bundles that downloads read
 * back, while the deck listing comes from a separate map that uploads do not touch. All of this
 * state is guarded by the lock taken in answer(), and the handlers rely on it without locking
 * themselves.
 */
#include "sync/fake_sync_api.h"

#include "sync/sync_records.h"

namespace brelin::test {

namespace {

// The body must already be valid JSON, as it is passed on unchanged.
ScriptedAnswer json_answer(int status, std::string body) {
  return http_answer(status, std::move(body), {{"Content-Type", "application/json"}});
}

ScriptedAnswer text_answer(int status, std::string body) { return http_answer(status, std::move(body)); }

// Call this only after authorised() has accepted the request: it reads the header without checking
// that it exists and skips the 7 characters of "Bearer ".
std::string token_of(const ReceivedRequest& request) { return request.header("Authorization")->substr(7); }

// A missing header counts as 0, while a value that does not start with a number makes std::stoull
// throw.
std::size_t length_header(const ReceivedRequest& request, std::string_view name) {
  const auto value = request.header(name);
  return value ? std::stoull(*value) : 0;
}

// An absent value becomes a bare null, without quotes. The text goes in unescaped, so it must not
// contain quotes or backslashes.
std::string json_text(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "null"; }

}  // namespace

// The prefix test comes before substr(7), which keeps the cut within the header's length.
bool FakeSyncApi::authorised(const ReceivedRequest& request) const {
  const auto header = request.header("Authorization");
  return header && header->starts_with("Bearer ") && valid_tokens.count(header->substr(7)) > 0;
}

ScriptedAnswer FakeSyncApi::answer(const ReceivedRequest& request) {
  std::lock_guard lock(mutex_);
  // The key is method, space and full target, query included, such as "GET /api/v1/quota". A
  // forced answer skips the login check and changes no state, so a forced upload stores nothing.
  const auto forced = overrides.find(request.method + " " + request.target);
  if (forced != overrides.end()) return forced->second;
  const std::string& target = request.target;
  const std::string deck_prefix = "/api/v1/decks/";
  if (request.method == "GET" && target == "/api/v1/decks") {
    std::string list = "[";
    for (const auto& [uuid, deck] : decks) {
      if (private_decks.count(uuid) > 0) continue;
      // The list starts as "[", so a length above 1 means a deck is already in it and a comma is
      // due. With no public decks the result is "[]".
      list += (list.size() > 1 ? "," : "") + deck;
    }
    return json_answer(200, list + "]");
  }
  if (request.method == "GET" && target == "/api/v1/me/decks") {
    if (!authorised(request)) return text_answer(401, "login required\n");
    return json_answer(200, own_decks_json);
  }
  // The prefix ends in a slash, so the plain listing path does not match it. Every method is
  // passed on, and an unsupported one gets 405 there instead of the 404 at the end.
  if (target.starts_with(deck_prefix)) return deck_request(request, target.substr(deck_prefix.size()));
  if (request.method == "GET" && target == "/api/v1/quota") return json_answer(200, quota_json);
  if (request.method == "POST" && target == "/api/v1/auth/logout") {
    if (!authorised(request)) return text_answer(401, "login required");
    // Only the token that was sent is dropped; logout-all clears every token, whoever holds it.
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

// The checks run in a fixed order: login, owner, revision, lengths, hashes, storage limit. Nothing
// is stored and no revision number is used up until all have passed.
ScriptedAnswer FakeSyncApi::upload(const ReceivedRequest& request, const std::string& uuid) {
  if (!authorised(request)) return text_answer(401, "login required");
  const auto existing = bundles.find(uuid);
  // A deck belongs to the token that first uploaded it, so a different token is refused even if it
  // is valid.
  if (existing != bundles.end() && existing->second.owner_token != token_of(request))
    return text_answer(403, "not the owner");
  const auto expected = request.header("X-Brelin-Expected-Revision");
  const std::optional<std::string> actual =
      existing == bundles.end() ? std::nullopt : std::optional(existing->second.revision);
  // Both sides are optional, and two empty ones are equal, so a first upload must leave the header
  // out. Sending "r2" when "r3" is stored gives 409 with both values, and leaving the header out
  // for an existing deck gives 409 with a null expected_revision.
  if (expected != actual) {
    return json_answer(409, R"({"error":"revision_conflict","expected_revision":)" + json_text(expected) +
                                R"(,"actual_revision":)" + json_text(actual) + "}");
  }
  const std::size_t content_length = length_header(request, "X-Brelin-Content-Length");
  const std::size_t history_length = length_header(request, "X-Brelin-Study-History-Length");
  // The body is the content followed directly by the study history, and the two lengths say where
  // to cut. Lengths of 10 and 4 need a body of exactly 14 bytes.
  if (content_length + history_length != request.body.size())
    return text_answer(400, "bundle lengths differ");
  FakeDeckBundles stored{token_of(request),
                         "r" + std::to_string(next_revision),
                         request.header("X-Brelin-Visibility").value_or("private"),
                         std::nullopt,
                         std::nullopt,
                         std::nullopt};
  // A length of 0 leaves the field empty, which later tells a part that was not sent from one that
  // was.
  if (content_length > 0) stored.content = request.body.substr(0, content_length);
  if (history_length > 0) stored.study_history = request.body.substr(content_length);
  // A missing hash header never equals a computed hash, so each part that was sent needs its own.
  // Parts that were not sent are not checked.
  if ((stored.content && request.header("X-Brelin-Content-Hash") != sync_bundle_hash(*stored.content)) ||
      (stored.study_history &&
       request.header("X-Brelin-Study-History-Hash") != sync_bundle_hash(*stored.study_history))) {
    return text_answer(400, "bundle hash mismatch");
  }
  if (storage_limit_bytes && request.body.size() > *storage_limit_bytes)
    return text_answer(507, "storage quota exceeded");
  stored.device_name = request.header("X-Brelin-Device-Name");
  ++next_revision;
  const std::string hash = sync_bundle_hash(stored.study_history ? *stored.study_history : *stored.content);
  // Copied now because stored is moved into the map before the answer is built.
  const std::string revision = stored.revision;
  // The whole entry is replaced, so an upload without study history also removes the history
  // stored earlier.
  bundles[uuid] = std::move(stored);
  return json_answer(201, R"({"revision":")" + revision + R"(","bundle_hash":")" + hash + R"("})");
}

ScriptedAnswer FakeSyncApi::download(const ReceivedRequest& request, const std::string& uuid,
                                     const std::string& kind) {
  const auto found = bundles.find(uuid);
  if (found == bundles.end()) return text_answer(404, "not found");
  const FakeDeckBundles& deck = found->second;
  // authorised() has to come first, since token_of() depends on it.
  const bool owner = authorised(request) && token_of(request) == deck.owner_token;
  const bool history = kind == "owner-study-history";
  // Study history is for the owner whatever the visibility; content is withheld from others only
  // when the deck is private.
  if ((history || deck.visibility == "private") && !owner) return text_answer(403, "not yours");
  const std::optional<std::string>& bytes = history ? deck.study_history : deck.content;
  // The deck may exist without the requested part, for example when only content was uploaded.
  if (!bytes) return text_answer(404, "no such bundle");
  std::vector<std::pair<std::string, std::string>> headers{
      {"X-Brelin-Revision", deck.revision},
      {"X-Brelin-Visibility", deck.visibility},
      {"X-Brelin-Bundle-Hash", sync_bundle_hash(*bytes)},
      {"X-Brelin-Includes-Review-Database", history ? "true" : "false"}};
  if (deck.device_name) headers.emplace_back("X-Brelin-Last-Upload-Device-Name", *deck.device_name);
  return http_answer(200, *bytes, std::move(headers));
}

// Here uuid is everything after the deck prefix, so it may still carry a suffix: "abc/upload" is
// cut to "abc" for upload(), and "abc/download?kind=owner-study-history" is split into "abc" and
// the kind. Anything else is looked up whole in decks.
ScriptedAnswer FakeSyncApi::deck_request(const ReceivedRequest& request, const std::string& uuid) {
  const std::string upload_suffix = "/upload";
  const std::string download_marker = "/download?kind=";
  if (request.method == "POST" && uuid.ends_with(upload_suffix))
    return upload(request, uuid.substr(0, uuid.size() - upload_suffix.size()));
  if (const auto marker = uuid.find(download_marker); request.method == "GET" && marker != std::string::npos)
    return download(request, uuid.substr(0, marker), uuid.substr(marker + download_marker.size()));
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
    // Removes the listed deck only; bundles uploaded under the same uuid can still be downloaded.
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
  // 10 is the length of "{instance}". The change is made on a copy, so the stored template still
  // has its placeholder for the next login.
  if (placeholder != std::string::npos) url.replace(placeholder, 10, *instance);
  return json_answer(201, R"({"login_token":"login-1","authorization_url":")" + url + R"("})");
}

ScriptedAnswer FakeSyncApi::login_complete(const ReceivedRequest& request) {
  // The token is the fixed one handed out by login_start(), but whether a login was started is not
  // tracked. An absent header fails the comparison like a wrong one.
  if (request.header("X-Brelin-Login-Token") != "login-1") return text_answer(400, "unknown login");
  if (request.header("X-Brelin-Authorization-Code") != accepted_code) return text_answer(400, "invalid code");
  // From here on authorised() accepts this token.
  valid_tokens.insert(issued_token);
  return json_answer(201, R"({"token_type":"Bearer","owner_identity":"@me@example.org","access_token":")" +
                              issued_token + R"("})");
}

}  // namespace brelin::test
