/*
 * Checks how a typed server URL becomes a connection configuration and which hosts count as
 * loopback. One table lists URLs that pass and compares the parts they are split into. Another
 * lists URLs that fail and compares the full error text, which also fixes which reason wins when
 * several apply. The loopback rule is then tested on the host alone, because it decides whether
 * plain http is allowed. Validation leaves the token empty, and the last test adds one in a
 * separate step.
 */
#include "sync/sync_client_config.h"

#include <gtest/gtest.h>

#include <vector>

namespace brelin {
namespace {

// The authority leaves out the default port, 443 for https and 80 for http, while port is always
// filled in. An IPv6 host keeps its brackets, and the base path has no slash at its end.
struct AcceptedUrl {
  const char* url;
  const char* host;
  const char* authority;
  const char* base_path;
  std::uint16_t port;
  bool https;
};

TEST(ValidateSyncServerUrl, AcceptsAndSplitsServerUrls) {
  // Outer slashes of the path collapse but inner ones stay: //a/b// becomes /a/b, while /a//b is
  // unchanged. Leading zeros of a port are dropped before it is compared with the default, so
  // 000443 vanishes from the authority. The host ends at the last colon, which splits a:1:2 into
  // host a:1 and port 2.
  const std::vector<AcceptedUrl> cases = {
      {"  https://h  ", "h", "h", "", 443, true},
      {"https://h/", "h", "h", "", 443, true},
      {"https://h//a/b//", "h", "h", "/a/b", 443, true},
      {"https://h/a//b", "h", "h", "/a//b", 443, true},
      {"https://h:443/", "h", "h", "", 443, true},
      {"https://h:8443", "h", "h:8443", "", 8443, true},
      {"https://h:08443", "h", "h:8443", "", 8443, true},
      {"https://h:000443", "h", "h", "", 443, true},
      {"http://localhost:0000008080", "localhost", "localhost:8080", "", 8080, false},
      {"https://Sync.Example", "Sync.Example", "Sync.Example", "", 443, true},
      {"http://localhost:80", "localhost", "localhost", "", 80, false},
      {"https://a:1:2", "a:1", "a:1:2", "", 2, true},
      {"https://[::1]:8443", "[::1]", "[::1]:8443", "", 8443, true},
      {"http://localhost:8080", "localhost", "localhost:8080", "", 8080, false},
      {"http://LOCALHOST", "LOCALHOST", "LOCALHOST", "", 80, false},
      {"http://127.0.0.2:5000/api", "127.0.0.2", "127.0.0.2:5000", "/api", 5000, false},
      {"http://[::1]:8080", "[::1]", "[::1]:8080", "", 8080, false},
      {"https://h:0", "h", "h:0", "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto config = validate_sync_server_url(c.url);
    // The assertion ends the test at the first refused URL, since the lines below need a
    // configuration to read.
    ASSERT_TRUE(config) << sync_error_text(config.error());
    EXPECT_EQ(config->host, c.host);
    EXPECT_EQ(config->authority, c.authority);
    EXPECT_EQ(config->base_path, c.base_path);
    EXPECT_EQ(config->port, c.port);
    EXPECT_EQ(config->https, c.https);
    EXPECT_FALSE(config->bearer_token.has_value());
  }
}

TEST(ValidateSyncServerUrl, RefusesWithTheFirstFailingReason) {
  const char* const kWhiteSpace = "sync server URL must not contain whitespace or control characters";
  const char* const kScheme = "sync server URL must start with http:// or https://";
  const char* const kNoHost = "sync server URL is missing a host";
  const char* const kUserInfo = "sync server URL must not contain user information";
  const char* const kHostPort = "invalid host and port";
  const char* const kPort = "sync server URL has an invalid port";
  const char* const kQuery = "sync server URL must not contain a query string or fragment";
  const char* const kPlain =
      "plain http sync URLs are only allowed for local loopback development; use https:// for deployed sync "
      "servers";
  // White space at the ends is trimmed, as the accepted URLs show, but inside the URL it is
  // refused. The scheme must be in lower case although the host localhost may be in any case. An @
  // is refused in the path too, and 0000070000 is still above 65535 once its zeros are dropped.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"https://h /x", kWhiteSpace},
      {"https://h\x7f", kWhiteSpace},
      {"https://h\xc2\x85x", kWhiteSpace},  // U+0085, a C1 control
      {"https://h\xe2\x80\x83x", kWhiteSpace},
      {"", kScheme},
      {"HTTPS://h", kScheme},
      {"ftp://h", kScheme},
      {"https:/h", kScheme},
      {"https://", kNoHost},
      {"https:///path", kNoHost},
      {"https://user@h", kUserInfo},
      {"https://h/p@q", kUserInfo},
      {"https://h:", kHostPort},
      {"https://:8443", kHostPort},
      {"https://h:x", kPort},
      {"https://h:70000", kPort},
      {"https://h:0000070000", kPort},
      {"https://h:99999999999999999999999", kPort},
      {"https://h:+80", kPort},
      {"https://[::1", "IPv6 host is missing a closing bracket"},
      {"https://[::1]x", "invalid IPv6 host and port"},
      {"https://[::1]:", kPort},
      {"https://h?x=1", kQuery},
      {"https://h/p?x", kQuery},
      {"https://h/p#f", kQuery},
      {"https://h:x?y", kPort},  // the port is read before the query check
      {"http://10.0.0.1", kPlain},
      {"http://localhost.", kPlain},
      {"http://sync-host", kPlain},
  };
  for (const auto& [url, reason] : cases) {
    SCOPED_TRACE(url);
    auto config = validate_sync_server_url(url);
    ASSERT_FALSE(config);
    // All refusals share one kind, so only the reason after the common prefix tells them apart.
    EXPECT_EQ(config.error().kind, SyncError::Kind::InvalidServerUrl);
    EXPECT_EQ(sync_error_text(config.error()), std::string("invalid sync server URL: ") + reason);
  }
}

TEST(LoopbackSyncHost, AcceptsOnlyStrictLoopbackForms) {
  // An IPv4 address needs four plain decimal parts and a first part of 127, so short, octal,
  // hexadecimal and single-number spellings fail. One pair of brackets is removed around any form,
  // but not two. The long spelling of ::1 is accepted, the IPv4-mapped one is not.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"localhost", true},   {"LocalHost", true},       {"[localhost]", true},
      {"127.0.0.1", true},   {"127.255.255.254", true}, {"[127.0.0.1]", true},
      {"::1", true},         {"[::1]", true},           {"[0:0:0:0:0:0:0:1]", true},
      {"localhost.", false}, {"localhost.evil", false}, {"0127.0.0.1", false},
      {"127.0.0.01", false}, {"127.0.0.999", false},    {"127.1", false},
      {"0x7f.0.0.1", false}, {"2130706433", false},     {"::ffff:127.0.0.1", false},
      {"[::1", false},       {"128.0.0.1", false},      {"", false},
      {"127.0.0.1 ", false}, {"[[::1]]", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(is_loopback_sync_host(host), loopback) << host;
}

TEST(SyncBearerToken, IsAddedToTheConfiguration) {
  auto config = with_sync_bearer_token(*validate_sync_server_url("https://h"), SecretText(std::string("t")));
  ASSERT_TRUE(config.bearer_token);
  EXPECT_EQ(config.bearer_token->reveal(), "t");
}

}  // namespace
}  // namespace brelin
