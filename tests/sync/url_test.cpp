/*
 * Feeds literal inputs to the URL parser and the form decoder and compares what comes out. Most
 * URLs go through parse_url and then serialize_url, so a wrong split and a wrong join both show as
 * a different string. Other tests read the parsed fields directly, where a joined string could
 * hide which part a byte landed in. A failed parse holds an error instead of a URL, so each test
 * checks the result before reading a field from it.
 */
#include "sync/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelin {
namespace {

// Both members are C strings, which end at their first NUL; inputs with a NUL inside need the
// std::string list further down.
struct UrlCase {
  const char* input;
  const char* serialised;  // nullptr: parsing fails
};

TEST(ParseUrl, SerialisesSpecialUrlsAsTheStandardDoes) {
  // Ports are read as numbers, so 0443 is 443, the https default, and is dropped. In an IPv4 host
  // the last number fills the bytes left over: 257 is 1*256 + 1, so 192.168.257 gives 192.168.1.1.
  // A leading 0 means octal (0177 is 127), which is why 09 fails. In IPv6 the longest run of zeros
  // shrinks to "::", but a lone zero stays. The bücher literals are split because a hex escape
  // would swallow the "c" after it as another digit.
  const std::vector<UrlCase> cases = {
      {"HTTPS://Example.COM", "https://example.com/"},
      {"  https://example.com:443/  ", "https://example.com/"},
      {"https://example.com:0443", "https://example.com/"},
      {"https://example.com:8443", "https://example.com:8443/"},
      {"http://example.com:80/", "http://example.com/"},
      {"https://h:", "https://h/"},
      {"https://user:pass@h/", "https://user:pass@h/"},
      {"https://:pass@h", "https://:pass@h/"},
      {"https://user:@h", "https://user@h/"},
      {"https://a@b:c:d@h/", "https://a%40b:c%3Ad@h/"},
      {"https://h/a/./b/../c", "https://h/a/c"},
      {"https://h/a/%2e%2E/b/.%2e", "https://h/"},
      {"https://h/a/.", "https://h/a/"},
      {"https:\\\\h\\a\\b", "https://h/a/b"},
      {"https:h/x", "https://h/x"},
      {"https:///h", "https://h/"},
      {"https://h?", "https://h/?"},
      {"https://h#", "https://h/#"},
      {"https://h/p q\"<>`{}", "https://h/p%20q%22%3C%3E%60%7B%7D"},
      {"https://h/?a b'\"", "https://h/?a%20b%27%22"},
      {"https://h/#a b`", "https://h/#a%20b%60"},
      {"https://h/\xc3\xa9?\xc3\xa9#\xc3\xa9", "https://h/%C3%A9?%C3%A9#%C3%A9"},
      {"https://h/a\tb\nc", "https://h/abc"},
      {"https://ex%41mple.COM", "https://example.com/"},
      {"https://0x7f.1/", "https://127.0.0.1/"},
      {"https://127.1", "https://127.0.0.1/"},
      {"https://0177.0.0.1", "https://127.0.0.1/"},
      {"https://2130706433", "https://127.0.0.1/"},
      {"https://192.168.257", "https://192.168.1.1/"},
      {"https://1.2.3.4.", "https://1.2.3.4/"},
      {"https://0x.0", "https://0.0.0.0/"},
      {"https://[0:0:0:0:0:0:0:1]:8443", "https://[::1]:8443/"},
      {"https://[::FFFF:192.168.1.1]", "https://[::ffff:c0a8:101]/"},
      {"https://[1:0:0:2:0:0:0:3]", "https://[1:0:0:2::3]/"},
      {"https://[1:0:2:0:3:0:4:0]", "https://[1:0:2:0:3:0:4:0]/"},
      {"https://[2001:DB8::1]", "https://[2001:db8::1]/"},
      {"https://b\xc3\xbc"
       "cher.example",
       "https://xn--bcher-kva.example/"},
      {"https://B\xc3\x9c"
       "CHER.example",
       "https://xn--bcher-kva.example/"},
      {"https://XN--BCHER-KVA.example", "https://xn--bcher-kva.example/"},
      {"https://example.com./", "https://example.com./"},
      {"ftp://h:21/x", "ftp://h/x"},
      {"mailto:a@b", "mailto:a@b"},
      {"foo://Host:99/p?q#f", "foo://Host:99/p?q#f"},
      // failures
      {"example.com", nullptr},
      {"1http://h", nullptr},
      {"https://", nullptr},
      {"https://user@", nullptr},
      {"https://user@/p", nullptr},
      {"https://:8443", nullptr},
      {"https://h:99999", nullptr},
      {"https://h:80x", nullptr},
      {"https://h:-1", nullptr},
      {"https://h%2f", nullptr},
      {"https://h<", nullptr},
      {"https://a b", nullptr},
      {"https://1.2.3.4.5", nullptr},
      {"https://192.168.0.256", nullptr},
      {"https://256.0.0.1", nullptr},
      {"https://09.1", nullptr},
      {"https://a.0x", nullptr},
      {"https://[1::", nullptr},
      {"https://[::1]x", nullptr},
      {"https://[1:2:3:4:5:6:7:8:9]", nullptr},
      {"https://xn--a.example", nullptr},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.input);
    if (c.serialised == nullptr) {
      EXPECT_FALSE(url) << c.input << " parsed as " << (url ? serialize_url(*url) : "");
      continue;
    }
    // ASSERT, because the next line dereferences the result; a failure here ends the test and
    // leaves the later cases unrun.
    ASSERT_TRUE(url) << c.input << ": " << url.error().description;
    EXPECT_EQ(serialize_url(*url), c.serialised) << c.input;
  }
}

// A NUL must not end a host early on its way to the IDNA library, nor anywhere else.
TEST(ParseUrl, RefusesANulInEveryHost) {
  using namespace std::string_literals;
  // The s suffix keeps the length, so the bytes after \0 stay in the string. The %00 rows hold
  // plain text that becomes a NUL only when the host is percent-decoded.
  const std::vector<std::string> cases = {
      "https://social.example%00.xn--evil.com/oauth/authorize",
      "https://127.0.0.1%00.xn--a.com/",
      "https://b\xc3\xbc%00.example/",
      "https://social.example\0.xn--evil.com/"s,
      "https://social.example\0/"s,
      "https://[::1\0x]/"s,
      "foo://a\0b/"s,
  };
  for (const auto& input : cases) {
    auto url = parse_url(input);
    EXPECT_FALSE(url) << input << " parsed as " << (url ? serialize_url(*url) : "");
  }
}

// Capital sharp s is mapped as current IDNA and browsers map it: to small sharp s, not to "ss".
TEST(ParseUrl, MapsCapitalSharpSToSmallSharpS) {
  auto small = parse_url("https://fo\xc3\x9ftodon.example/");
  ASSERT_TRUE(small) << small.error().description;
  // Without this check the comparisons below would also pass if both letters were mapped to "ss".
  EXPECT_NE(small->host, "fosstodon.example");
  // The same letter as raw UTF-8, percent-encoded, and among capitals with a default port;
  // comparing only the host leaves the port out of it.
  for (const char* input : {"https://fo\xe1\xba\x9etodon.example/", "https://fo%E1%BA%9Etodon.example/",
                            "https://FO\xe1\xba\x9eTODON.example:443/"}) {
    auto capital = parse_url(input);
    ASSERT_TRUE(capital) << input << ": " << capital.error().description;
    EXPECT_EQ(capital->host, small->host) << input;
  }
}

TEST(ParseUrl, KeepsThePartsApart) {
  auto url = parse_url("https://:secret@Example.org:0443/oauth/authorize?a=1#");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "");
  EXPECT_EQ(url->password, "secret");
  EXPECT_EQ(url->host, "example.org");
  // 0443 equals the scheme's default, so no port is stored and port_or_default supplies 443.
  EXPECT_EQ(url->port, std::nullopt);
  EXPECT_EQ(url->port_or_default(), 443);
  EXPECT_EQ(url->path, "/oauth/authorize");
  EXPECT_EQ(url->query, "a=1");
  EXPECT_EQ(url->fragment, "");

  auto plain = parse_url("https://h");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->query, std::nullopt);
  EXPECT_EQ(plain->fragment, std::nullopt);
  EXPECT_EQ(parse_url("https://h:x").error().description, "invalid port number");
}

TEST(ParseFormUrlencoded, DecodesPairs) {
  const std::vector<std::pair<std::string, std::string>> expected = {{"a", "1"},
                                                                     {"b", "x y"},
                                                                     {"c", ""},
                                                                     {"d", ":%zz"},
                                                                     {"\xc3\xa9", "\xc3\xa9"},
                                                                     {"e", "="},
                                                                     {"bad", "\xef\xbf\xbd"},
                                                                     {"", "v"}};
  // Empty pieces, as between "&&" or after the last "&", give no pair, but "=v" gives one with an
  // empty name. Only the first "=" splits, so "e==" has the value "=". "%zz" is not hex and stays
  // as written, and the byte FF, invalid in UTF-8, becomes U+FFFD (EF BF BD).
  EXPECT_EQ(parse_form_urlencoded("a=1&b=x+y&&c&d=%3A%zz&%C3%A9=%c3%a9&e==&bad=%FF&=v&"), expected);
  EXPECT_TRUE(parse_form_urlencoded("").empty());
}

}  // namespace
}  // namespace brelin
