/*
 * Runs the sync endpoint functions against an in-process fake server and checks both what they
 * return and what they put on the wire. Each test gets a fresh fixture in which a scripted API
 * object answers the requests that the fake server receives. A test sets up the API's state or
 * overrides a route, calls an endpoint, then compares the value or error text and looks at the
 * last recorded request. Errors are compared as text, so their wording is pinned here too.
 */
#include "sync/sync_endpoints.h"

#include <gtest/gtest.h>

#include "sync/fake_sync_api.h"

namespace brelin {
namespace {

using test::FakeSyncApi;
using test::FakeSyncServer;
using test::http_answer;
using test::ReceivedRequest;
using test::ScriptedAnswer;

const char kUuid[] = "123e4567-e89b-12d3-a456-426614174000";
const char kOtherUuid[] = "223e4567-e89b-12d3-a456-426614174000";

// `extra` is pasted in just before the closing brace, so a non-empty value must bring its own
// leading comma, as in `,"title":"Verbs"`.
std::string deck_json(const std::string& uuid, const std::string& extra = "") {
  return R"({"deck_uuid":")" + uuid +
         R"(","revision":"r1","visibility":"public","owner_identity":"@me@example.org","content_bundle_hash":"sha256:aa")" +
         extra + "}";
}

// Turns success into the marker "(succeeded)", so one string comparison covers both outcomes and
// an unexpected success shows up as a readable mismatch.
template <class T>
std::string error_of(const Result<T, SyncError>& result) {
  return result ? std::string("(succeeded)") : sync_error_text(result.error());
}

class SyncEndpointsTest : public ::testing::Test {
 protected:
  // The handler captures `this` and reads `api_`, so `api_` has to be declared before `server_`:
  // it is then built first and destroyed last, and outlives the server that calls into it.
  SyncEndpointsTest() : server_([this](const ReceivedRequest& request) { return api_.answer(request); }) {
    api_.decks[kUuid] = deck_json(kUuid, R"(,"title":"Verbs","card_count":3)");
    api_.decks[kOtherUuid] = deck_json(kOtherUuid);
    // The second deck stays in `decks` but is private: the public listing leaves it out and a
    // status request for it is refused.
    api_.private_decks.insert(kOtherUuid);
  }

  // The slash added to the server's URL makes these tests run with a base URL that ends in one,
  // while the expected targets still begin with a single slash. Without a token the config is
  // built from an empty optional.
  SyncClientConfig config(std::optional<std::string> token = std::nullopt) const {
    auto validated = validate_sync_server_url(server_.url() + "/");
    EXPECT_TRUE(validated);
    std::optional<SecretText> secret;
    if (token) secret = SecretText(*token);
    return with_sync_bearer_token(*validated, std::move(secret));
  }
  const SyncRequestExecutor& executor() const { return executor_; }
  // Needs at least one request to have reached the server, since it takes the last element of the
  // recorded list.
  ReceivedRequest last_request() const { return server_.requests().back(); }
  // The key is method, space and path, such as "GET /api/v1/decks". Forcing the same route again
  // replaces the earlier answer.
  void force(const std::string& route, ScriptedAnswer answer) { api_.overrides[route] = std::move(answer); }

  FakeSyncApi api_;
  FakeSyncServer server_;
  SyncRequestExecutor executor_{SyncTrustAnchors{}};
};

TEST_F(SyncEndpointsTest, ListsAndReadsDecks) {
  auto public_decks = list_public_remote_decks(executor(), config("token-1"));
  ASSERT_TRUE(public_decks) << error_of(public_decks);
  ASSERT_EQ(public_decks->size(), 1u);
  EXPECT_EQ((*public_decks)[0].details.title, "Verbs");
  // The config does hold a token, but the public listing must not send it.
  EXPECT_EQ(last_request().header("Authorization"), std::nullopt);

  api_.own_decks_json = "[" + deck_json(kOtherUuid, R"(,"study_history_bundle_hash":"sha256:bb")") + "]";
  auto own = list_own_remote_decks(executor(), config("token-1"));
  ASSERT_TRUE(own) << error_of(own);
  ASSERT_EQ(own->size(), 1u);
  EXPECT_EQ((*own)[0].study_history_bundle_hash, "sha256:bb");
  EXPECT_EQ(last_request().method, "GET");
  EXPECT_EQ(last_request().target, "/api/v1/me/decks");
  EXPECT_EQ(last_request().header("Authorization"), "Bearer token-1");
  EXPECT_EQ(last_request().body, "");

  auto status = fetch_remote_deck_status(executor(), config("token-1"), kUuid);
  ASSERT_TRUE(status) << error_of(status);
  EXPECT_EQ(status->deck_uuid, kUuid);
  EXPECT_EQ(last_request().target, std::string("/api/v1/decks/") + kUuid);
  EXPECT_EQ(last_request().header("Authorization"), std::nullopt);  // never sent, even with a login
}

TEST_F(SyncEndpointsTest, WithoutATokenNoHeaderGoesOutAndTheServerDecides) {
  const struct {
    const char* name;
    std::function<std::string()> call;
  } calls[] = {
      {"own decks", [&] { return error_of(list_own_remote_decks(executor(), config())); }},
      {"delete", [&] { return error_of(delete_remote_deck(executor(), config(), kUuid)); }},
      {"logout", [&] { return error_of(logout_sync_token(executor(), config())); }},
      {"logout all", [&] { return error_of(logout_all_sync_tokens(executor(), config())); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    // Compares only the start, so text after the server's reason does not matter.
    EXPECT_TRUE(c.call().starts_with("sync HTTP protocol error: unexpected HTTP status 401: login required"));
    EXPECT_EQ(last_request().header("Authorization"), std::nullopt);
  }
  // Unlike the four calls above, the quota request succeeds without a login.
  auto quota = fetch_sync_quota(executor(), config());
  ASSERT_TRUE(quota) << error_of(quota);
  EXPECT_EQ(last_request().header("Authorization"), std::nullopt);
}

TEST_F(SyncEndpointsTest, SpecialStatusesOfDeckRequests) {
  EXPECT_EQ(error_of(fetch_remote_deck_status(executor(), config(), "323e4567-e89b-12d3-a456-426614174000")),
            "remote deck was not found");
  // This deck exists but is private, so the error differs from the one for an unknown UUID.
  EXPECT_EQ(error_of(fetch_remote_deck_status(executor(), config(), kOtherUuid)),
            "sync download is not allowed");
  EXPECT_EQ(
      error_of(delete_remote_deck(executor(), config("token-1"), "323e4567-e89b-12d3-a456-426614174000")),
      "remote deck was not found");
  EXPECT_EQ(error_of(delete_remote_deck(executor(), config("token-1"), kOtherUuid)),
            "sync deletion is not allowed: not yours");  // the server's reason

  auto deleted = delete_remote_deck(executor(), config("token-1"), kUuid);
  ASSERT_TRUE(deleted) << error_of(deleted);
  EXPECT_EQ(last_request().method, "DELETE");
  // The missing entry shows that the server carried out the deletion, which the returned success
  // alone would not prove.
  EXPECT_EQ(api_.decks.count(kUuid), 0u);
}

// The reason of a refused deletion comes from the server: quoted like every server text, a NUL cannot cut
// the error box short nor a line break start a line of its own.
TEST_F(SyncEndpointsTest, TheServersReasonForARefusedDeletionIsQuotedSafely) {
  using namespace std::string_literals;
  // The `s` suffix keeps the whole literal. As a plain C string the body would end at the NUL and
  // the bytes after it would go untested.
  force(std::string("DELETE /api/v1/decks/") + kUuid, http_answer(403, "not yours\0\r\nDeck deleted\n"s));
  const std::string text = error_of(delete_remote_deck(executor(), config("token-1"), kUuid));
  EXPECT_TRUE(text.starts_with("sync deletion is not allowed: not yours")) << text;
  EXPECT_NE(text.find("Deck deleted"), std::string::npos) << text;
  // The suffix matters here too: without it the search set would be cut to nothing at its leading
  // NUL and this check could not fail.
  EXPECT_EQ(text.find_first_of("\0\r\n"s), std::string::npos) << text;
}

TEST_F(SyncEndpointsTest, AcceptsExactlyStatus200) {
  const std::string deck_route = std::string("DELETE /api/v1/decks/") + kUuid;
  // HTTP counts 204 as success, but it is refused here. The error text ends in a space because the
  // body that would follow is empty.
  force(deck_route, http_answer(204, ""));
  EXPECT_EQ(error_of(delete_remote_deck(executor(), config("token-1"), kUuid)),
            "sync HTTP protocol error: unexpected HTTP status 204: ");
  // A deletion or logout answered with 200 succeeds even if the body is not UTF-8. The deck
  // listing further down has to read its body as text and refuses such bytes.
  force(deck_route, http_answer(200, "\xff\xfe not UTF-8"));
  EXPECT_EQ(error_of(delete_remote_deck(executor(), config("token-1"), kUuid)), "(succeeded)");
  force("POST /api/v1/auth/logout", http_answer(200, "\xc3"));
  EXPECT_EQ(error_of(logout_sync_token(executor(), config("token-1"))), "(succeeded)");
  force("POST /api/v1/auth/logout-all", http_answer(201, "created"));
  EXPECT_EQ(error_of(logout_all_sync_tokens(executor(), config("token-1"))),
            "sync HTTP protocol error: unexpected HTTP status 201: created");
  // 503 becomes a server error and 400 a protocol error. Both show just the trimmed body, whereas
  // the other refused statuses also name their number.
  force("GET /api/v1/decks", http_answer(503, " down for maintenance \n"));
  EXPECT_EQ(error_of(list_public_remote_decks(executor(), config())),
            "sync server error: down for maintenance");
  force("GET /api/v1/decks", http_answer(400, "  bad request\n"));
  EXPECT_EQ(error_of(list_public_remote_decks(executor(), config())),
            "sync HTTP protocol error: bad request");
  force("GET /api/v1/decks", http_answer(302, "", {{"Location", "https://elsewhere.example/"}}));
  EXPECT_EQ(error_of(list_public_remote_decks(executor(), config())),
            "sync HTTP protocol error: unexpected HTTP status 302: ");
  force("GET /api/v1/decks", http_answer(200, "[\xff]"));
  EXPECT_EQ(error_of(list_public_remote_decks(executor(), config())),
            "sync HTTP protocol error: server response is not UTF-8");
  force(std::string("GET /api/v1/decks/") + kUuid, http_answer(409, "conflict"));
  EXPECT_EQ(error_of(fetch_remote_deck_status(executor(), config(), kUuid)),
            "sync HTTP protocol error: unexpected HTTP status 409: conflict");
}

TEST_F(SyncEndpointsTest, LogoutsRevokeTokensOnTheServer) {
  api_.valid_tokens = {"token-1", "token-9"};
  ASSERT_TRUE(logout_sync_token(executor(), config("token-1")));
  EXPECT_EQ(last_request().target, "/api/v1/auth/logout");
  EXPECT_EQ(api_.valid_tokens, (std::set<std::string>{"token-9"}));
  // The first logout revoked just the token it sent, so this call has to use the one that is left.
  ASSERT_TRUE(logout_all_sync_tokens(executor(), config("token-9")));
  EXPECT_EQ(last_request().target, "/api/v1/auth/logout-all");
  EXPECT_TRUE(api_.valid_tokens.empty());
}

TEST_F(SyncEndpointsTest, ReadsTheQuota) {
  // A null limit is read as an empty optional, not as zero and not as an error.
  api_.quota_json = R"({"max_decks_per_owner":null,"owner_deck_count":3})";
  auto quota = fetch_sync_quota(executor(), config("token-1"));
  ASSERT_TRUE(quota) << error_of(quota);
  EXPECT_EQ(quota->owner_deck_count, 3u);
  EXPECT_EQ(quota->max_decks_per_owner, std::nullopt);
  EXPECT_EQ(last_request().header("Authorization"), "Bearer token-1");
  api_.quota_json = "[]";
  EXPECT_EQ(error_of(fetch_sync_quota(executor(), config("token-1"))),
            "sync HTTP protocol error: quota response is not a JSON object");
  // A fraction is refused rather than rounded, and the error names the field.
  api_.quota_json = R"({"owner_deck_count":2.5})";
  EXPECT_EQ(error_of(fetch_sync_quota(executor(), config("token-1"))),
            "sync HTTP protocol error: quota response contains invalid unsigned integer owner_deck_count");
}

TEST(BearerAuthorizationValue, PrefixesTheToken) {
  EXPECT_EQ(bearer_authorization_value(SecretText(std::string("abc"))).reveal(), "Bearer abc");
}

}  // namespace
}  // namespace brelin
