/*
 * Tests the HTTP client beneath the sync endpoints, from its pure helpers up to whole requests.
 * The helpers for targets, response heads, body lengths and status errors are called directly with
 * literal input. Whole requests then go to a fake server that sends scripted bytes, first over
 * plain http on loopback and then over https through libcurl, with certificates made for the test
 * run. Both transports are held to similar rules on redirects, size limits, timeouts and progress
 * calls, though they classify some failures differently.
 */
#include "sync/sync_http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sync/fake_sync_server.h"
#include "sync/sync_http_transport.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::FakeSyncServer;
using test::http_answer;
using test::ReceivedRequest;
using test::ScriptedAnswer;

// The result is dereferenced, so `url` has to be one that passes validation.
SyncClientConfig config_for(const std::string& url) {
  auto config = validate_sync_server_url(url);
  EXPECT_TRUE(config) << sync_error_text(config.error());
  return *config;
}

// Built once on first use and shared by the plain http tests. It holds no trust anchors, so the
// https tests build executors of their own.
const SyncRequestExecutor& plain_executor() {
  static const SyncRequestExecutor executor(SyncTrustAnchors{}, SyncTransportLimits{});
  return executor;
}

// Sends a GET without extra headers, body or upload callback, so a test can vary just the server's
// answer, the executor's limits and the download callback.
Result<SyncResponse, SyncError> get_from(const FakeSyncServer& server, const SyncRequestExecutor& executor,
                                         SyncProgressCallback download = {}) {
  return send_sync_request(executor, config_for(server.url()), "GET", "/api/v1/decks", {}, "", {},
                           std::move(download));
}

std::string error_of(const Result<SyncResponse, SyncError>& result) {
  return result ? std::string("(succeeded)") : sync_error_text(result.error());
}

// ---- Pure helpers ----------------------------------------------------------------------------------

TEST(SyncRequestTarget, JoinsBasePathAndPathWithOneSlash) {
  const auto root = config_for("https://h");
  // Slashes around the base path are dropped: "//base/x/" contributes "/base/x", whichever way the
  // request path begins.
  const auto based = config_for("https://h//base/x/");
  for (const char* path : {"api/v1/decks", "/api/v1/decks", "//api/v1/decks"}) {
    EXPECT_EQ(sync_request_target(root, path), "/api/v1/decks") << path;
    EXPECT_EQ(sync_request_target(based, path), "/base/x/api/v1/decks") << path;
  }
  // With neither a base path nor a path, the target is still "/", because a request line cannot
  // have an empty target.
  EXPECT_EQ(sync_request_target(root, ""), "/");
}

TEST(ParseHttpResponseHead, ReadsStatusAndHeadersOrRefuses) {
  // One input covers several lenient rules: a plus sign before the status, spaces around a header
  // name, an empty line between headers, and names stored in lower case. X-Name occurs twice and
  // the later value replaces "a: b".
  auto parsed = parse_http_response_head(
      "HTTP/1.1 +200\r\n  X-Name  : a: b  \r\n\r\nx-name: second\r\nContent-Type: text/plain");
  ASSERT_TRUE(parsed) << sync_error_text(parsed.error());
  EXPECT_EQ(parsed->status, 200);
  EXPECT_EQ(parsed->headers.at("x-name"), "second");
  EXPECT_EQ(parsed->headers.at("content-type"), "text/plain");

  // A status line alone is enough; the reason phrase and the headers may both be absent.
  auto first_only = parse_http_response_head("HTTP/1.0 404");
  ASSERT_TRUE(first_only);
  EXPECT_EQ(first_only->status, 404);
  auto repeated = parse_http_response_head("HTTP/1.1 200 OK\r\nA: x:y \r\nB: 1");
  ASSERT_TRUE(repeated);
  // The line is split at its first colon, so the value keeps its own colon and loses just the
  // space at the end.
  EXPECT_EQ(repeated->headers.at("a"), "x:y");

  // Each head pairs with the exact message expected. "HTTP/" passes as a version and fails for
  // want of a status, while "HTTP 200" fails for want of the slash. 70000 is above 65535, the
  // largest 16-bit value, "2OO" contains letters, and " : value" has an empty name once trimmed.
  const std::vector<std::pair<const char*, const char*>> refusals = {
      {"", "missing HTTP version"},
      {"   ", "missing HTTP version"},
      {"HTTP/", "missing HTTP status code"},
      {"HTTP 200", "invalid HTTP status line"},
      {"HTTPS/1.1 200", "invalid HTTP status line"},
      {"HTTP/1.1 70000", "invalid HTTP status code"},
      {"HTTP/1.1 -1", "invalid HTTP status code"},
      {"HTTP/1.1 2OO", "invalid HTTP status code"},
      {"HTTP/1.1 200\r\nNoColon", "invalid HTTP response header"},
      {"HTTP/1.1 200\r\n : value", "empty HTTP response header name"},
  };
  for (const auto& [head, message] : refusals) {
    auto refused = parse_http_response_head(head);
    ASSERT_FALSE(refused) << head;
    EXPECT_EQ(refused.error(), SyncError::protocol(message)) << head;
  }
}

TEST(ExpectedResponseBodyLength, PrefersTransportThenContentLengthThenBundleLength) {
  using Headers = std::map<std::string, std::string>;
  using Length = std::optional<std::uint64_t>;
  // The length known to the transport comes first, so the malformed Content-Length beside it
  // causes no error.
  EXPECT_EQ(*expected_response_body_length(7, Headers{{"content-length", "bad"}}), Length{7});
  EXPECT_EQ(*expected_response_body_length(
                std::nullopt, Headers{{"content-length", "+12"}, {"x-brelin-bundle-length", "99"}}),
            Length{12});
  EXPECT_EQ(*expected_response_body_length(std::nullopt, Headers{{"x-brelin-bundle-length", "99"}}),
            Length{99});
  // With no source for a length the call still succeeds and yields an empty optional. The leading
  // `*` unwraps the result, not that optional.
  EXPECT_EQ(*expected_response_body_length(std::nullopt, Headers{}), Length{});
  // The largest 64-bit value is accepted; the first refusal below is one higher and must be
  // reported as invalid instead of wrapping round to 0.
  EXPECT_EQ(*expected_response_body_length(std::nullopt, Headers{{"content-length", "18446744073709551615"}}),
            Length{18446744073709551615ull});

  // An empty value is an error, not a missing length. Digits split by a space and hexadecimal are
  // refused too, and the message names the header at fault.
  const std::vector<std::pair<Headers, const char*>> refusals = {
      {{{"content-length", "18446744073709551616"}}, "server response has invalid Content-Length"},
      {{{"content-length", "-1"}}, "server response has invalid Content-Length"},
      {{{"content-length", ""}}, "server response has invalid Content-Length"},
      {{{"content-length", "1 2"}}, "server response has invalid Content-Length"},
      {{{"x-brelin-bundle-length", "0x10"}}, "server response has invalid X-Brelin-Bundle-Length"},
  };
  for (const auto& [headers, message] : refusals) {
    auto refused = expected_response_body_length(std::nullopt, headers);
    ASSERT_FALSE(refused) << message;
    EXPECT_EQ(refused.error(), SyncError::protocol(message));
  }
}

TEST(SyncHttpStatusError, MapsStatusesAndTrimsTheBody) {
  // 400 and the range from 500 to 599 yield just the body; 600 falls outside that range and is
  // reported with its number like 302, 401 and 404. Unlike a successful body read as text, an
  // error body that is not UTF-8 is kept, with the bad byte replaced by U+FFFD. Whitespace at the
  // ends is trimmed, while control bytes inside become visible escapes. The explicit length 14
  // keeps the text after the NUL: 3 + 1 + 4 + 2 + 4.
  const struct {
    std::uint16_t status;
    std::string body;
    SyncError expected;
  } cases[] = {
      {400, "  bad deck \n", SyncError::protocol("bad deck")},
      {503, "", SyncError::server("")},
      {500, "\xff oops", SyncError::server("\xef\xbf\xbd oops")},
      {599, "x", SyncError::server("x")},
      {600, "x", SyncError::protocol("unexpected HTTP status 600: x")},
      {302, "moved", SyncError::protocol("unexpected HTTP status 302: moved")},
      {404, "", SyncError::protocol("unexpected HTTP status 404: ")},
      {401, " no token ", SyncError::protocol("unexpected HTTP status 401: no token")},
      {400, std::string("bad\0deck\r\nline", 14), SyncError::protocol("bad\\x00deck\\x0d\\x0aline")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sync_http_status_error(SyncResponse{c.status, {}, c.body}), c.expected) << c.status;
  }
}

TEST(SyncResponseText, RefusesInvalidUtf8) {
  EXPECT_EQ(*sync_response_text(SyncResponse{200, {}, "d\xc3\xa9j\xc3\xa0"}), "d\xc3\xa9j\xc3\xa0");
  // 0xC3 opens a two-byte sequence, but "(" cannot continue it, so the text is refused as a whole.
  auto refused = sync_response_text(SyncResponse{200, {}, "\xc3("});
  ASSERT_FALSE(refused);
  EXPECT_EQ(sync_error_text(refused.error()), "sync HTTP protocol error: server response is not UTF-8");
  // A tab is allowed in a header value, while a carriage return or a line feed is refused even on
  // its own.
  EXPECT_TRUE(check_sync_header_value("a\tb"));
  EXPECT_FALSE(check_sync_header_value("a\rb"));
  EXPECT_FALSE(check_sync_header_value("a\nb"));
}

// ---- Plain http over loopback ----------------------------------------------------------------------

TEST(LoopbackHttp, SendsTheExactRequestHeadAndBody) {
  FakeSyncServer server([](const ReceivedRequest&) { return http_answer(201, "{}"); });
  const auto config = config_for(server.url() + "/base/");
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> uploads;
  // Large enough to need several transfer steps, so the progress calls below have something to
  // show.
  const std::string body(150'000, 'b');
  auto response = send_sync_request(
      plain_executor(), config, "POST", "api/v1/x",
      {{"X-Brelin-Deck-Uuid", "u"}, {"Authorization", "Bearer t"}}, body,
      [&](std::uint64_t done, std::optional<std::uint64_t> total) { uploads.emplace_back(done, total); });
  ASSERT_TRUE(response) << error_of(response);
  EXPECT_EQ(response->status, 201);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/base/api/v1/x");
  // The comparison includes the order: the client's own headers come first, then the caller's in
  // the order given. It also proves that nothing else is sent.
  const std::vector<std::pair<std::string, std::string>> expected_headers = {
      {"Host", "127.0.0.1:" + std::to_string(server.port())},
      {"Connection", "close"},
      {"Content-Length", "150000"},
      {"X-Brelin-Deck-Uuid", "u"},
      {"Authorization", "Bearer t"}};
  EXPECT_EQ(requests[0].headers, expected_headers);
  EXPECT_EQ(requests[0].body, body);
  // Each call gives the running total, not the size of the step: two steps of 65,536 bytes make
  // 131,072, and the last 18,928 bring it to 150,000.
  const decltype(uploads) expected_uploads = {{65536, 150000}, {131072, 150000}, {150000, 150000}};
  EXPECT_EQ(uploads, expected_uploads);
}

TEST(LoopbackHttp, EmptyBodyHasZeroLengthAndOneProgressCall) {
  FakeSyncServer server([](const ReceivedRequest&) { return http_answer(200, ""); });
  // An empty body still reports once, with 0 of 0, so a caller that waits for completion gets its
  // signal.
  int calls = 0;
  auto response = send_sync_request(plain_executor(), config_for(server.url()), "DELETE", "/d", {}, "",
                                    [&](std::uint64_t done, std::optional<std::uint64_t> total) {
                                      ++calls;
                                      EXPECT_EQ(done, 0u);
                                      EXPECT_EQ(total, std::optional<std::uint64_t>{0});
                                    });
  ASSERT_TRUE(response) << error_of(response);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
}

TEST(LoopbackHttp, RefusesAHeaderWithALineBreakBeforeConnecting) {
  FakeSyncServer server([](const ReceivedRequest&) { return http_answer(200, ""); });
  auto response =
      send_sync_request(plain_executor(), config_for(server.url()), "GET", "/", {{"X", "a\r\nB: c"}}, "");
  EXPECT_EQ(error_of(response),
            "sync HTTP protocol error: sync HTTP header values must not contain line breaks");
  // The server saw no request, so the value was checked before anything was sent. Passed on as it
  // stands, it would have added a header "B: c" of its own.
  EXPECT_TRUE(server.requests().empty());
}

TEST(LoopbackHttp, ReadsAnswersAndTheirHeaders) {
  const std::string big(200'000, 'z');
  // The cases cover answers that must be accepted. The split one breaks the blank line that ends
  // the head across three pieces, so the search for it cannot look at one read at a time. Without
  // a Content-Length the close of the connection ends the body. A bundle length of 10 with a body
  // of 3 bytes is accepted here, while the same mismatch in Content-Length is refused in the next
  // test.
  const struct {
    const char* name;
    ScriptedAnswer answer;
    std::uint16_t status;
    std::string body;
  } cases[] = {
      {"302 is returned, not followed", http_answer(302, "moved", {{"Location", "https://elsewhere/"}}), 302,
       "moved"},
      {"no Content-Length reads to the close", ScriptedAnswer{{"HTTP/1.1 200 OK\r\n\r\nuntil close"}}, 200,
       "until close"},
      {"answer split in pieces",
       ScriptedAnswer{{"HTTP/1.1 200 OK\r", "\n\r", "\nab", "c"}, std::chrono::milliseconds(5)}, 200, "abc"},
      {"large body", http_answer(200, big), 200, big},
      {"bundle length is not compared", http_answer(200, "abc", {{"X-Brelin-Bundle-Length", "10"}}), 200,
       "abc"},
      {"status only", ScriptedAnswer{{"HTTP/1.1 +204\r\n\r\n"}}, 204, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case; its handler refers to `c`, which outlives it.
    FakeSyncServer server([&](const ReceivedRequest&) { return c.answer; });
    auto response = get_from(server, plain_executor());
    ASSERT_TRUE(response) << error_of(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
  }

  FakeSyncServer server([](const ReceivedRequest&) {
    return ScriptedAnswer{
        {"HTTP/1.1 200 OK\r\n  X-Brelin-Revision :  r:1  \r\nx-brelin-revision: r2\r\n"
         "Content-Length: 0\r\n\r\n"}};
  });
  auto response = get_from(server, plain_executor());
  ASSERT_TRUE(response) << error_of(response);
  // For a repeated header the last value wins, even when the two names differ in case and spacing.
  EXPECT_EQ(response->headers.at("x-brelin-revision"), "r2");
  EXPECT_EQ(response->headers.at("content-length"), "0");
}

TEST(LoopbackHttp, RefusesMalformedAnswers) {
  // Fills the head up to the limit exactly. "HTTP/1.1 200\r\nX: " takes 17 bytes and the filler
  // takes the rest, so one more "h" goes over. The blank line that ends the head is not counted.
  const std::string head_limit_filler(kMaxSyncResponseHeadBytes - std::string("HTTP/1.1 200\r\nX: ").size(),
                                      'h');
  // The body must match Content-Length in both directions: 4 bytes or 11 bytes against an
  // announced 10 are both refused. The endless head never sends its blank line, so the limit has
  // to apply while reading, not once the head is complete. 536870913 is one byte above the default
  // body limit, and that announcement is refused although just two bytes follow.
  const struct {
    const char* name;
    ScriptedAnswer answer;
    const char* message;
  } cases[] = {
      {"nothing", ScriptedAnswer{{""}}, "server response did not contain HTTP headers"},
      {"three bytes", ScriptedAnswer{{"HTT"}}, "server response did not contain HTTP headers"},
      {"no blank line", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nA: b\r\n"}},
       "server response did not contain HTTP headers"},
      {"short body", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"}},
       "server response body length does not match Content-Length"},
      {"long body", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcdefghijk"}},
       "server response body length does not match Content-Length"},
      {"bad length", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 1O\r\n\r\n"}},
       "server response has invalid Content-Length"},
      {"bad bundle length", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nX-Brelin-Bundle-Length: -3\r\n\r\n"}},
       "server response has invalid X-Brelin-Bundle-Length"},
      {"non-UTF-8 head", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nX: \xff\r\n\r\n"}},
       "server response headers are not UTF-8"},
      {"head too large", ScriptedAnswer{{"HTTP/1.1 200\r\nX: " + head_limit_filler + "h\r\n\r\n"}},
       "server response headers are too large"},
      {"endless head", ScriptedAnswer{{"HTTP/1.1 200\r\nX: ", std::string(70'000, 'h')}},
       "server response headers are too large"},
      {"announced body too large", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 536870913\r\n\r\nab"}},
       "server response body is too large"},
      {"bad status", ScriptedAnswer{{"HTTP/1.1 99999 OK\r\n\r\n"}}, "invalid HTTP status code"},
      {"not HTTP", ScriptedAnswer{{"SSH-2.0-OpenSSH\r\n\r\n"}}, "invalid HTTP status line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSyncServer server([&](const ReceivedRequest&) { return c.answer; });
    auto response = get_from(server, plain_executor());
    EXPECT_EQ(error_of(response), std::string("sync HTTP protocol error: ") + c.message);
  }

  // The largest head that fits is read.
  FakeSyncServer fits([&](const ReceivedRequest&) {
    return ScriptedAnswer{{"HTTP/1.1 200\r\nX: " + head_limit_filler + "\r\n\r\nok"}};
  });
  auto response = get_from(fits, plain_executor());
  ASSERT_TRUE(response) << error_of(response);
  EXPECT_EQ(response->body, "ok");
}

TEST(LoopbackHttp, StopsAtTheBodyLimitAndReportsDownloadProgress) {
  // The body limit is lowered to 100,000 bytes so that the test can reach it, and the tests below
  // go over it, with little data.
  const SyncRequestExecutor small(SyncTrustAnchors{}, SyncTransportLimits{std::chrono::seconds(5), 100'000});
  FakeSyncServer at_limit([](const ReceivedRequest&) {
    return http_answer(200, std::string(100'000, 'a'), {{"X-Brelin-Bundle-Length", "100000"}});
  });
  std::uint64_t last_done = 0;
  std::optional<std::uint64_t> last_total;
  auto accepted = get_from(at_limit, small, [&](std::uint64_t done, std::optional<std::uint64_t> total) {
    // Progress may repeat a value but must not go backwards.
    EXPECT_GE(done, last_done);
    last_done = done;
    last_total = total;
  });
  ASSERT_TRUE(accepted) << error_of(accepted);
  EXPECT_EQ(last_done, 100'000u);
  EXPECT_EQ(last_total, std::optional<std::uint64_t>{100'000});  // Content-Length wins over the bundle length

  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced);
    // Both ways past the limit: an announced body one byte too long, and one without a length,
    // where 101 times 1000 bytes make 101,000 and the excess shows up only while reading.
    FakeSyncServer over([&](const ReceivedRequest&) {
      return announced ? http_answer(200, std::string(100'001, 'a'))
                       : ScriptedAnswer{{"HTTP/1.1 200 OK\r\n\r\n", std::string(1000, 'a')}, {}, 101};
    });
    auto refused = get_from(over, small);
    EXPECT_EQ(error_of(refused), "sync HTTP protocol error: server response body is too large");
  }
}

// A body without a length grows up to the limit and never past it, whatever the pieces it arrives in.
TEST(AppendBodyWithin, GrowsToTheLimitAtMostAndRefusesBeyond) {
  constexpr std::uint64_t kLimit = 100'000;
  // The sizes reach the limit differently. 100 pieces of 1000 fill it exactly, while a second
  // transfer step would already pass it. With 4096 bytes, 24 pieces make 98,304 and the next would
  // make 102,400; by then the body has also outgrown the 90,000 bytes reserved for it.
  const struct {
    const char* name;
    std::size_t piece;
    std::size_t reserved;  // as for an announced length; 0 when none was announced
  } cases[] = {
      {"small pieces", 1000, 0},
      {"transfer steps", kSyncTransferStepBytes, 0},
      {"one byte after an odd start", 1, 0},
      {"past an announced length", 4096, 90'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    if (c.reserved > 0) sync_transport::reserve_body(body, c.reserved);
    const std::string piece(c.piece, 'a');
    // Tracks the largest capacity seen, not the size: a string that simply doubled its storage
    // could hold more memory than the limit while its content still fitted.
    std::size_t most = 0;
    while (body.size() + piece.size() <= kLimit) {
      ASSERT_TRUE(sync_transport::append_body_within(body, piece, kLimit));
      most = std::max(most, body.capacity());
    }
    const std::size_t kept = body.size();
    auto refused = sync_transport::append_body_within(body, piece, kLimit);
    ASSERT_FALSE(refused);
    EXPECT_EQ(sync_error_text(refused.error()),
              "sync HTTP protocol error: server response body is too large");
    // A refused piece is left out whole; the body is not filled up to the limit with part of it.
    EXPECT_EQ(body.size(), kept);
    EXPECT_LE(std::max(most, body.capacity()), kLimit);
  }
  // One byte below the limit: the first append fills it exactly and is accepted, the second is
  // refused.
  std::string full(kLimit - 1, 'a');
  EXPECT_TRUE(sync_transport::append_body_within(full, "b", kLimit));
  EXPECT_FALSE(sync_transport::append_body_within(full, "c", kLimit));
}

TEST(LoopbackHttp, ConnectionFailuresAreConnectionErrors) {
  // The server needs 600 ms for the rest of its head, three times the timeout of 200 ms, so the
  // read gives up first.
  const SyncRequestExecutor quick(SyncTrustAnchors{}, SyncTransportLimits{std::chrono::milliseconds(200)});
  FakeSyncServer slow([](const ReceivedRequest&) {
    return ScriptedAnswer{{"HTTP/1.1 200 OK\r\n", "\r\n"}, std::chrono::milliseconds(600)};
  });
  auto timed_out = get_from(slow, quick);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind, SyncError::Kind::Connection);
  EXPECT_EQ(error_of(timed_out), "sync HTTP connection failed: could not read response: timed out");

  std::uint16_t closed_port = 0;
  {
    // The server lives just long enough to supply a port number. Leaving the block destroys it, so
    // the request below finds nobody listening there.
    FakeSyncServer gone([](const ReceivedRequest&) { return http_answer(200, ""); });
    closed_port = gone.port();
  }
  auto refused = send_sync_request(quick, config_for("http://127.0.0.1:" + std::to_string(closed_port)),
                                   "GET", "/", {}, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SyncError::Kind::Connection);
}

TEST(LoopbackHttp, NeverConnectsAnywhereButLoopback) {
  // Configurations that did not come from the URL check still cannot leave the machine.
  SyncClientConfig config = config_for("http://127.0.0.1:9");
  // The host is replaced after validation, so the transport has to make its own check. It refuses
  // other spellings that some resolvers take for loopback, such as the leading zero in
  // "0127.0.0.1" and the short "127.1", as well as the private address 10.0.0.1. The request
  // carries a bearer header, which would otherwise cross the network unencrypted.
  for (const char* host : {"0127.0.0.1", "127.0.0.999", "example.org", "10.0.0.1", "127.1"}) {
    config.host = host;
    auto refused =
        send_sync_request(plain_executor(), config, "GET", "/", {{"Authorization", "Bearer s"}}, "");
    EXPECT_EQ(error_of(refused),
              "sync HTTP connection failed: plain http is only allowed to loopback addresses")
        << host;
  }
}

// ---- https through libcurl ---------------------------------------------------------------------------

class HttpsTest : public ::testing::Test {
 protected:
  // Certificates are made once for the whole suite and shared by its tests. Two independent
  // authorities are needed so that one can play the wrong issuer.
  static void SetUpTestSuite() {
    folder_ = new test::TempDir();
    authority_ = new test::TestCertificateAuthority(test::make_test_certificate_authority(folder_->path()));
    other_folder_ = new test::TempDir();
    other_authority_ =
        new test::TestCertificateAuthority(test::make_test_certificate_authority(other_folder_->path()));
  }
  // Each authority is deleted before the folder it was created in.
  static void TearDownTestSuite() {
    delete authority_;
    delete other_authority_;
    delete folder_;
    delete other_folder_;
  }
  // The executor trusts just this one authority, so a server with a certificate from the other one
  // must be refused.
  static SyncRequestExecutor trusting(const test::TestCertificateAuthority& authority) {
    return SyncRequestExecutor(SyncTrustAnchors{authority.ca_certificate_pem});
  }

  static inline test::TempDir* folder_ = nullptr;
  static inline test::TempDir* other_folder_ = nullptr;
  static inline test::TestCertificateAuthority* authority_ = nullptr;
  static inline test::TestCertificateAuthority* other_authority_ = nullptr;
};

TEST_F(HttpsTest, VerifiesTheServerAgainstTheGivenAuthorityOnly) {
  FakeSyncServer server(
      [](const ReceivedRequest&) {
        return http_answer(200, "[]", {{"X-Brelin-Revision", "  r1 "}, {"Content-Type", "application/json"}});
      },
      authority_->server);
  std::vector<std::uint64_t> uploads;
  auto response =
      send_sync_request(trusting(*authority_), config_for(server.url() + "/base"), "POST", "/api/v1/x",
                        {{"X-Brelin-Fedi-Instance", "example.org"}}, "body",
                        [&](std::uint64_t done, std::optional<std::uint64_t>) { uploads.push_back(done); });
  ASSERT_TRUE(response) << error_of(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "[]");
  // The name is in lower case and the value trimmed, as with plain http, so callers can look up
  // headers without knowing the transport.
  EXPECT_EQ(response->headers.at("x-brelin-revision"), "r1");
  EXPECT_EQ(uploads.back(), 4u);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/base/api/v1/x");
  EXPECT_EQ(request.body, "body");
  EXPECT_EQ(request.header("X-Brelin-Fedi-Instance"), "example.org");
  EXPECT_EQ(request.header("Content-Length"), "4");
  // libcurl adds an Accept header by default, and an Expect header to some uploads. Their absence
  // shows that the client suppresses what the caller did not ask for.
  EXPECT_EQ(request.header("User-Agent"), std::nullopt);
  EXPECT_EQ(request.header("Accept"), std::nullopt);
  EXPECT_EQ(request.header("Expect"), std::nullopt);

  // Tries the other authority and then, through the null entry, no authority at all. Both must
  // fail, and as a request error rather than a connection error.
  for (const test::TestCertificateAuthority* wrong :
       {other_authority_, static_cast<test::TestCertificateAuthority*>(nullptr)}) {
    const SyncRequestExecutor executor(SyncTrustAnchors{wrong ? wrong->ca_certificate_pem : std::string()});
    auto refused = send_sync_request(executor, config_for(server.url()), "GET", "/", {}, "");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, SyncError::Kind::Request) << error_of(refused);
  }
  // Still just the first request: the refused connections ended before any HTTP reached the
  // server.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpsTest, EmptyBodyHasZeroLengthAndOneProgressCall) {
  FakeSyncServer server([](const ReceivedRequest&) { return http_answer(200, ""); }, authority_->server);
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> uploads;
  auto response = send_sync_request(
      trusting(*authority_), config_for(server.url()), "DELETE", "/d", {}, "",
      [&](std::uint64_t done, std::optional<std::uint64_t> total) { uploads.emplace_back(done, total); });
  ASSERT_TRUE(response) << error_of(response);
  const decltype(uploads) expected = {{0, 0}};
  EXPECT_EQ(uploads, expected);
  EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
}

TEST_F(HttpsTest, ReturnsRedirectsAndEnforcesAnswerLimits) {
  FakeSyncServer redirect(
      [](const ReceivedRequest&) {
        return http_answer(302, "", {{"Location", "https://127.0.0.1:1/elsewhere"}});
      },
      authority_->server);
  auto moved = send_sync_request(trusting(*authority_), config_for(redirect.url()), "GET", "/", {}, "");
  ASSERT_TRUE(moved) << error_of(moved);
  // The redirect comes back as an ordinary answer. Following it would have meant a connection to
  // port 1 and a failure.
  EXPECT_EQ(moved->status, 302);

  // When no Content-Length is given, a bundle length above the limit is enough to refuse the
  // answer. Header bytes are held to a narrower rule than UTF-8 here: the encoded "é" is valid
  // UTF-8 and is refused all the same, as is the control byte 0x01.
  const struct {
    const char* name;
    ScriptedAnswer answer;
    const char* message;
  } cases[] = {
      {"announced too large", ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 536870913\r\n\r\nab"}},
       "server response body is too large"},
      {"announced bundle too large",
       ScriptedAnswer{
           {"HTTP/1.1 200 OK\r\nX-Brelin-Bundle-Length: 536870913\r\nConnection: close\r\n\r\nab"}},
       "server response body is too large"},
      {"control byte in header",
       ScriptedAnswer{{"HTTP/1.1 200 OK\r\nX: a\x01z\r\nContent-Length: 0\r\n\r\n"}},
       "server response header is not UTF-8"},
      {"non-ASCII byte in header",
       ScriptedAnswer{{"HTTP/1.1 200 OK\r\nX: caf\xc3\xa9\r\nContent-Length: 0\r\n\r\n"}},
       "server response header is not UTF-8"},
      {"bad bundle length",
       ScriptedAnswer{{"HTTP/1.1 200 OK\r\nX-Brelin-Bundle-Length: x\r\nConnection: close\r\n\r\n"}},
       "server response has invalid X-Brelin-Bundle-Length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSyncServer server([&](const ReceivedRequest&) { return c.answer; }, authority_->server);
    auto refused = send_sync_request(trusting(*authority_), config_for(server.url()), "GET", "/", {}, "");
    EXPECT_EQ(error_of(refused), std::string("sync HTTP protocol error: ") + c.message);
  }

  // No length is announced, so the limit has to stop the transfer part way: 101 times 1000 bytes
  // is more than 100,000.
  const SyncRequestExecutor small(SyncTrustAnchors{authority_->ca_certificate_pem},
                                  SyncTransportLimits{std::chrono::seconds(5), 100'000});
  FakeSyncServer unannounced(
      [](const ReceivedRequest&) {
        return ScriptedAnswer{
            {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(1000, 'a')}, {}, 101};
      },
      authority_->server);
  auto over = send_sync_request(small, config_for(unannounced.url()), "GET", "/", {}, "");
  EXPECT_EQ(error_of(over), "sync HTTP protocol error: server response body is too large");

  // Failures after the head has arrived happen while the body is read.
  const SyncRequestExecutor quick(SyncTrustAnchors{authority_->ca_certificate_pem},
                                  SyncTransportLimits{std::chrono::milliseconds(300)});
  FakeSyncServer slow(
      [](const ReceivedRequest&) {
        // The head and half the body arrive at once, but "cd" comes after 800 ms, well past the
        // timeout of 300 ms.
        return ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab", "cd"},
                              std::chrono::milliseconds(800)};
      },
      authority_->server);
  auto timed_out = send_sync_request(quick, config_for(slow.url()), "GET", "/", {}, "");
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind, SyncError::Kind::Connection) << error_of(timed_out);
  FakeSyncServer truncated(
      [](const ReceivedRequest&) {
        return ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"}};
      },
      authority_->server);
  auto short_body = send_sync_request(trusting(*authority_), config_for(truncated.url()), "GET", "/", {}, "");
  ASSERT_FALSE(short_body);
  // Over https a body cut short, here 4 bytes of 10, counts as a connection failure, while over
  // plain http the same answer is a protocol error.
  EXPECT_EQ(short_body.error().kind, SyncError::Kind::Connection) << error_of(short_body);

  // The server would answer this request, so the error comes from the client's own check of the
  // method.
  auto bad_method = send_sync_request(trusting(*authority_), config_for(redirect.url()), "GE T", "/", {}, "");
  EXPECT_EQ(error_of(bad_method), "sync HTTP protocol error: unsupported sync HTTP method GE T");
}

TEST(BuiltInTrustAnchors, HoldPublicRootsAndAreTheDefault) {
  const auto& pem = built_in_sync_trust_anchors().pem;
  EXPECT_NE(pem.find("-----BEGIN CERTIFICATE-----"), std::string::npos);
  // A lower bound on the size, so that a bundle cut down to a few certificates would be noticed.
  EXPECT_GT(pem.size(), 100'000u);
  EXPECT_EQ(default_sync_request_executor().trust_anchors().pem, pem);
  EXPECT_EQ(default_sync_request_executor().limits().timeout, std::chrono::seconds(30));
  // 512 times 1024 times 1024 bytes, the limit that the announced lengths of 536870913 in the
  // tests above exceed by one.
  EXPECT_EQ(default_sync_request_executor().limits().max_body_bytes, 536'870'912u);
}

}  // namespace
}  // namespace brelin
