/*
 * Tests both steps of the fediverse login against the fake sync API over a real loopback
 * connection. Starting a login sends the instance and gets back a login token and an authorization
 * URL; completing it sends that token with the user's code and gets back a bearer token and an
 * identity. Tests change the fake's state between calls, then compare the client's error text or
 * the headers the server recorded. Much of the weight lies on the authorization URL, which the
 * client must refuse unless it points to the requested instance and asks for exactly the expected
 * access.
 */
#include "sync/fedi_login.h"

#include <gtest/gtest.h>

#include <vector>

#include "sync/fake_sync_api.h"

namespace brelin {
namespace {

using test::FakeSyncApi;
using test::FakeSyncServer;
using test::http_answer;
using test::ReceivedRequest;

// Turns a result into one string, so a single EXPECT_EQ covers both outcomes: an unexpected
// success shows up as "(succeeded)" in place of the error text.
template <class T>
std::string error_of(const Result<T, SyncError>& result) {
  return result ? std::string("(succeeded)") : sync_error_text(result.error());
}

// The member order matters: api_ is declared before server_, so it exists before the server thread
// can call the handler and is destroyed after that thread has been joined. The handler returns
// before its answer is sent, so a test may change api_ once a call has received its answer.
class FediLoginTest : public ::testing::Test {
 protected:
  FediLoginTest() : server_([this](const ReceivedRequest& request) { return api_.answer(request); }) {}

  SyncClientConfig config() const { return *validate_sync_server_url(server_.url()); }
  Result<FediLoginStart, SyncError> start(std::string_view instance) {
    return start_fedi_login(executor_, config(), instance);
  }
  // Needs at least one recorded request, as back() on an empty vector is undefined. It returns a
  // copy, because requests() itself gives a temporary vector.
  ReceivedRequest last_request() const { return server_.requests().back(); }

  FakeSyncApi api_;
  FakeSyncServer server_;
  SyncRequestExecutor executor_{SyncTrustAnchors{}};
};

TEST_F(FediLoginTest, LogsInThroughTheInstance) {
  auto login = start("Social.Example");
  ASSERT_TRUE(login) << error_of(login);
  EXPECT_EQ(login->login_token, "login-1");
  // The fake puts the instance into its URL as it was typed. The login still succeeds, so the host
  // comparison must ignore case.
  EXPECT_EQ(login->authorization_url,
            "https://Social.Example/oauth/authorize?response_type=code&client_id=brelin"
            "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts");
  EXPECT_EQ(last_request().target, "/api/v1/auth/fedi/start");
  EXPECT_EQ(last_request().header("X-Brelin-Fedi-Instance"), "Social.Example");
  // Neither step of the login sends a bearer token; the second one is checked further down.
  EXPECT_EQ(last_request().header("Authorization"), std::nullopt);

  auto result = complete_fedi_login(executor_, config(), login->login_token, "code-1");
  ASSERT_TRUE(result) << error_of(result);
  EXPECT_EQ(result->bearer_token.reveal(), "token-2");
  EXPECT_EQ(result->owner_identity, "@me@example.org");
  // Kept in a variable because each last_request() call makes a new copy, and the two iterators
  // below must come from the same vector.
  const auto completion = last_request();
  // Compares the last two headers as a list, which also fixes their order and spelling; header()
  // would ignore case and position.
  const std::vector<std::pair<std::string, std::string>> sent(completion.headers.end() - 2,
                                                              completion.headers.end());
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                      {"X-Brelin-Login-Token", "login-1"}, {"X-Brelin-Authorization-Code", "code-1"}}));
  EXPECT_EQ(last_request().header("Authorization"), std::nullopt);

  EXPECT_EQ(error_of(complete_fedi_login(executor_, config(), "login-1", "wrong")),
            "sync HTTP protocol error: invalid code");
}

TEST_F(FediLoginTest, RefusesUnsafeAuthorizationUrls) {
  const std::string good_query =
      "?response_type=code&client_id=brelin&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts";
  // Each row departs from a good URL in one respect, so the reason can come from just that check.
  // Port 8443 makes it a different instance, a slash after "authorize" a different path, and a
  // bare "#" already counts as a fragment. The client_id "+%20+" decodes to three spaces and is
  // treated as empty. In the last row "+" separates two scopes, and the extra one is refused.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"http://social.example/oauth/authorize" + good_query, "authorization URL must use https"},
      {"https://me@social.example/oauth/authorize" + good_query,
       "authorization URL must not contain user information"},
      {"https://evil.example/oauth/authorize" + good_query,
       "authorization URL must use the requested instance"},
      {"https://social.example:8443/oauth/authorize" + good_query,
       "authorization URL must use the requested instance"},
      {"https://social.example/oauth/authorize/" + good_query,
       "authorization URL must point to /oauth/authorize"},
      {"https://social.example/oauth/authorize" + good_query + "#",
       "authorization URL must not contain a fragment"},
      {"https://social.example/oauth/authorize" + good_query + "&response_type=code",
       "authorization URL repeats a required OAuth parameter"},
      {"https://social.example/oauth/authorize?response_type=code&redirect_uri=urn:ietf:wg:oauth:2.0:oob"
       "&scope=read:accounts",
       "authorization URL is missing a required OAuth parameter"},
      {"https://social.example/oauth/authorize?response_type=token&client_id=b"
       "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts",
       "authorization URL must request an OAuth code response"},
      {"https://social.example/oauth/authorize?response_type=code&client_id=b"
       "&redirect_uri=https://evil.example/&scope=read:accounts",
       "authorization URL must use Brelin's out-of-band redirect URI"},
      {"https://social.example/oauth/authorize?response_type=code&client_id=+%20+"
       "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts",
       "authorization URL must contain a client_id"},
      {"https://social.example/oauth/authorize?response_type=code&client_id=b"
       "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts+write:statuses",
       "authorization URL must request only read:accounts"},
  };
  for (const auto& [url, reason] : cases) {
    api_.authorization_url = url;
    EXPECT_EQ(error_of(start("social.example")),
              std::string("sync HTTP protocol error: sync server returned unsafe OAuth authorization URL: ") +
                  reason)
        << url;
  }

  // Harmless variations that must pass: the explicit default port, a host in capitals, an extra
  // state parameter, percent-encoded values, and spaces (written as "+") around the scope.
  const std::vector<std::string> accepted = {
      "https://social.example:443/oauth/authorize" + good_query,
      "https://SOCIAL.example/oauth/authorize?state=x&response_type=code&client_id=b"
      "&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob&scope=+read%3Aaccounts+",
  };
  for (const auto& url : accepted) {
    api_.authorization_url = url;
    EXPECT_EQ(error_of(start("social.example")), "(succeeded)") << url;
  }
  // 99999 is above the highest port, 65535, so the URL does not parse at all. That gives the
  // "invalid OAuth URL" message instead of the "unsafe" one used for URLs that parse but break a
  // rule.
  api_.authorization_url = "https://social.example:99999/oauth/authorize";
  EXPECT_EQ(error_of(start("social.example")),
            "sync HTTP protocol error: sync server returned invalid OAuth URL: invalid port number");
}

// Hosts that a lenient IDNA step would read as the instance while the browser opens another name.
TEST_F(FediLoginTest, RefusesAuthorizationUrlsWhoseHostOnlyLooksLikeTheInstance) {
  const std::string path_and_query =
      "/oauth/authorize?response_type=code&client_id=brelin&redirect_uri=urn:ietf:wg:oauth:2.0:oob"
      "&scope=read:accounts";
  // This prefix goes with hosts that parse but are not the requested instance; the one below goes
  // with hosts that cannot be parsed.
  const std::string unsafe =
      "sync HTTP protocol error: sync server returned unsafe OAuth authorization URL: ";
  const std::string invalid = "sync HTTP protocol error: sync server returned invalid OAuth URL: ";
  const struct {
    const char* instance;
    std::string authorization_host;  // as it stands in the server's JSON answer
    std::string error;
  } cases[] = {
      {"fosstodon.example", "fo\xe1\xba\x9etodon.example",
       unsafe + "authorization URL must use the requested instance"},
      {"fosstodon.example", "fo%E1%BA%9Etodon.example",
       unsafe + "authorization URL must use the requested instance"},
      {"fosstodon.example", "fo\xe1\xba\x9etodon.example:443",
       unsafe + "authorization URL must use the requested instance"},
      {"fosstodon.example", "fo%e1%ba%9etodon.example:443",
       unsafe + "authorization URL must use the requested instance"},
      {"social.example", "social.example%00.xn--evil.com", invalid + "invalid domain character"},
      {"social.example", "social.example\\u0000.xn--evil.com", invalid + "invalid host character"},
      {"social.example", "social.example%00.evil.com", invalid + "invalid domain character"},
  };
  for (const auto& c : cases) {
    api_.authorization_url = "https://" + c.authorization_host + path_and_query;
    EXPECT_EQ(error_of(start(c.instance)), c.error) << c.authorization_host;
  }
  // The counterpart: the small sharp s in the URL and the capital one in the instance name the
  // same host, so this pair is accepted.
  api_.authorization_url = "https://fo\xc3\x9ftodon.example" + path_and_query;
  EXPECT_EQ(error_of(start("fo\xe1\xba\x9etodon.example")), "(succeeded)");
}

TEST_F(FediLoginTest, ValidatesTheInstanceAfterTheServerAnswers) {
  EXPECT_EQ(error_of(start("127.0.0.1")),
            "sync HTTP protocol error: invalid federated instance URL: instance host must not be a private, "
            "loopback, link-local, or reserved IP address");
  // One recorded request shows that the instance was sent to the server first and refused by the
  // client afterwards.
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(FediLoginTest, RefusesMalformedAnswers) {
  // Some rows also fix which check comes first. The body with status 200 lacks authorization_url
  // too, yet the status is what gets reported; in the first row the missing login_token is
  // reported before the unusable URL "x". The token type is compared with case, so "bearer" is
  // refused, and a null access_token counts as missing.
  const struct {
    const char* route;
    const char* body;
    int status;
    const char* message;
  } cases[] = {
      {"POST /api/v1/auth/fedi/start", R"({"authorization_url":"x"})", 201,
       "sync HTTP protocol error: server response is missing login_token"},
      {"POST /api/v1/auth/fedi/start",
       R"({"login_token":"","authorization_url":"https://social.example/oauth/authorize?response_type=code&client_id=b&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts"})",
       201, "login_token must not be empty"},
      {"POST /api/v1/auth/fedi/start", R"({"login_token":"a"})", 200,
       "sync HTTP protocol error: unexpected HTTP status 200: {\"login_token\":\"a\"}"},
      {"POST /api/v1/auth/fedi/complete",
       R"({"token_type":"bearer","owner_identity":"o","access_token":"t"})", 201,
       "sync HTTP protocol error: server returned unsupported sync auth token type bearer"},
      {"POST /api/v1/auth/fedi/complete", R"({"owner_identity":"o","access_token":"t"})", 201,
       "sync HTTP protocol error: server response is missing token_type"},
      {"POST /api/v1/auth/fedi/complete", R"({"token_type":"Bearer","access_token":"t"})", 201,
       "sync HTTP protocol error: server response is missing owner_identity"},
      {"POST /api/v1/auth/fedi/complete",
       R"({"token_type":"Bearer","owner_identity":"o","access_token":null})", 201,
       "sync HTTP protocol error: server response is missing access_token"},
      {"POST /api/v1/auth/fedi/complete",
       R"({"token_type":"Bearer","owner_identity":"o","access_token":"a b"})", 201,
       "sync HTTP protocol error: sync auth bearer token must not contain whitespace"},
      {"POST /api/v1/auth/fedi/complete",
       R"({"token_type":"Bearer","owner_identity":" ","access_token":"ab"})", 201,
       "sync HTTP protocol error: owner_identity must not be empty"},
      {"POST /api/v1/auth/fedi/complete", "server exploded", 502, "sync server error: server exploded"},
  };
  for (const auto& c : cases) {
    // Removes the previous row's answer, so that the route under test is the only forced one.
    api_.overrides.clear();
    api_.overrides[c.route] = http_answer(c.status, c.body);
    // The end of the route decides which client call is made, since each call reaches just its own
    // route.
    const bool is_start = std::string_view(c.route).ends_with("start");
    const std::string error = is_start
                                  ? error_of(start("social.example"))
                                  : error_of(complete_fedi_login(executor_, config(), "login-1", "code-1"));
    EXPECT_EQ(error, c.message) << c.body;
  }

  // Spaces around the token are trimmed, whereas the space inside "a b" in the table above is an
  // error.
  api_.overrides["POST /api/v1/auth/fedi/complete"] =
      http_answer(201, R"({"token_type":"Bearer","owner_identity":"o","access_token":"  tok  "})");
  auto trimmed = complete_fedi_login(executor_, config(), "login-1", "code-1");
  ASSERT_TRUE(trimmed) << error_of(trimmed);
  EXPECT_EQ(trimmed->bearer_token.reveal(), "tok");
  // The forced good answer is still in place, so this failure must come from the client's own
  // check of the header value. A line break there could otherwise start a new header.
  EXPECT_EQ(error_of(complete_fedi_login(executor_, config(), "login-1", "code\n1")),
            "sync HTTP protocol error: sync HTTP header values must not contain line breaks");
}

}  // namespace
}  // namespace brelin
