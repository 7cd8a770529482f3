// The bundle upload and download requests on the wire, their answers, and the transfer progress.
#include "sync/sync_bundle_requests.h"

#include <gtest/gtest.h>

#include <vector>

#include "sync/fake_sync_api.h"
#include "sync/sync_records.h"
#include "test_support/expect_ok.h"

namespace brelin::test {
namespace {

constexpr char kUuid[] = "123e4567-e89b-12d3-a456-426614174000";
// The routes are the keys under which answer() stores a scripted reply. The download key includes
// the query, and kind=shared belongs to the false that download() passes below.
const std::string kUploadRoute = std::string("POST /api/v1/decks/") + kUuid + "/upload";
const std::string kDownloadRoute = std::string("GET /api/v1/decks/") + kUuid + "/download?kind=shared";

// The hash is taken before the bytes are moved. Inside the braces the members are set from left to
// right, so a hash computed there would see a string that was already emptied by the move.
SyncBundle bundle_of(std::string bytes, bool includes_review_database) {
  std::string hash = sync_bundle_hash(bytes);
  return SyncBundle{std::move(bytes), std::move(hash), includes_review_database};
}

// Comparing the whole list of names checks the order of the headers and also that no unexpected
// one was sent.
std::vector<std::string> header_names(const ReceivedRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  return names;
}

// A success becomes a fixed text, so a case that expects an error fails with a readable difference
// instead of reading the error of a result that has none.
template <class T>
std::string error_of(const Result<T, SyncError>& result) {
  return result ? std::string("(succeeded)") : sync_error_text(result.error());
}

class SyncBundleRequestsTest : public ::testing::Test {
 protected:
  // Without a token the configuration carries no secret, and the request then goes out without an
  // Authorization header.
  SyncClientConfig config(std::optional<std::string> token = std::nullopt) const {
    auto validated = validate_sync_server_url(server_.url());
    EXPECT_OK(validated);
    std::optional<SecretText> secret;
    if (token) secret = SecretText(*token);
    return with_sync_bearer_token(*validated, std::move(secret));
  }
  // Every upload expects revision r3 and names the device Laptop, so those two headers are present
  // in each header list below; the content and history headers depend on the bundles passed.
  SyncUploadRequest request(std::optional<SyncBundle> content, std::optional<SyncBundle> history) const {
    return *new_sync_upload_request(kUuid, "acct:me@example.org", DeckVisibility::Public, "r3", "Laptop",
                                    std::move(content), std::move(history));
  }
  // The reporter starts at 300, the value at which the transfer phase begins; a finished transfer
  // brings it to 750.
  Result<SyncUploadReceipt, SyncError> upload(SyncUploadRequest request, std::optional<std::string> token) {
    return upload_deck_bundle_request(executor_, config(token), std::move(request),
                                      TransferProgressReporter{sink(), 300, kSyncPhaseUploading});
  }
  Result<DownloadedDeckBundle, SyncError> download(std::optional<std::string> token = std::nullopt) {
    return download_deck_bundle_request(executor_, config(token), kUuid, false,
                                        TransferProgressReporter{sink(), 300, kSyncPhaseDownloading});
  }
  // The sink keeps a pointer to the fixture and appends each report, so progress_ holds the
  // reports of all the requests of a test in the order they were sent.
  SyncProgressSink sink() {
    return [this](SyncProgress progress) { progress_.push_back(progress); };
  }
  void answer(const std::string& route, ScriptedAnswer scripted) {
    api_.overrides[route] = std::move(scripted);
  }

  std::vector<SyncProgress> progress_;
  // The server's callback reads api_, so api_ is declared first: members are destroyed in reverse
  // order, and the server is gone before the data it answers from.
  FakeSyncApi api_;
  FakeSyncServer server_{[this](const ReceivedRequest& request) { return api_.answer(request); }};
  SyncRequestExecutor executor_{SyncTrustAnchors{}};
};

TEST_F(SyncBundleRequestsTest, UploadSendsTheHeadersInOrderAndTheBundlesBackToBack) {
  answer(kUploadRoute, http_answer(201, R"({"revision":"r4","bundle_hash":"sha256:x"})"));
  // With a token and no history, Authorization follows the visibility and the two study-history
  // headers are absent.
  ASSERT_OK(upload(request(bundle_of("content", false), std::nullopt), "token-1"));
  auto sent = server_.requests().back();
  EXPECT_EQ(header_names(sent),
            (std::vector<std::string>{"Host", "Connection", "Content-Length", "X-Brelin-Visibility",
                                      "Authorization", "X-Brelin-Content-Hash", "X-Brelin-Content-Length",
                                      "X-Brelin-Expected-Revision", "X-Brelin-Device-Name"}));
  EXPECT_EQ(sent.header("X-Brelin-Visibility"), "public");
  EXPECT_EQ(sent.header("Authorization"), "Bearer token-1");
  // "content" is 7 bytes long.
  EXPECT_EQ(sent.header("X-Brelin-Content-Length"), "7");
  EXPECT_EQ(sent.header("X-Brelin-Expected-Revision"), "r3");
  EXPECT_EQ(sent.body, "content");

  // The scripted answer still applies to the route, so this second upload gets r4 too. It swaps
  // the conditions of the first: no token, but both bundles.
  auto receipt = upload(request(bundle_of("content", false), bundle_of("history", true)), std::nullopt);
  ASSERT_OK(receipt);
  EXPECT_EQ(receipt->revision, "r4");
  sent = server_.requests().back();
  EXPECT_EQ(header_names(sent),
            (std::vector<std::string>{"Host", "Connection", "Content-Length", "X-Brelin-Visibility",
                                      "X-Brelin-Content-Hash", "X-Brelin-Content-Length",
                                      "X-Brelin-Study-History-Hash", "X-Brelin-Study-History-Length",
                                      "X-Brelin-Expected-Revision", "X-Brelin-Device-Name"}));
  EXPECT_EQ(sent.header("X-Brelin-Study-History-Hash"), sync_bundle_hash("history"));
  // The bundles follow each other without a separator. Only the two length headers, 7 and 7, tell
  // where the content ends and the history begins.
  EXPECT_EQ(sent.body, "contenthistory");
  EXPECT_EQ(progress_.back(), (SyncProgress{750, kSyncPhaseUploading}));
}

TEST_F(SyncBundleRequestsTest, UploadAnswersBecomeReceiptsOrErrors) {
  // The status is looked at before the body: the 403 gets its fixed text although its body names a
  // revision conflict. A 409 counts as a conflict as plain text or as JSON, where null reads as
  // "none". A revision given as the number 4 is not accepted, so the whole body is reported as a
  // protocol error. Other bodies are quoted with the white space around them removed.
  const struct {
    const char* name;
    ScriptedAnswer answer;
    std::string text;
  } cases[] = {
      {"no bundle hash", http_answer(201, R"({"revision":"r4"})"),
       "sync HTTP protocol error: server response is missing bundle_hash"},
      {"forbidden", http_answer(403, R"({"error":"revision_conflict"})"),
       "sync upload is not allowed for this owner"},
      {"plain conflict", http_answer(409, "remote revision conflict: expected 4, found none"),
       "remote revision conflict: expected 4, found none"},
      {"json conflict",
       http_answer(409, R"({"error":"revision_conflict","expected_revision":null,"actual_revision":"r9"})"),
       "remote revision conflict: expected none, found r9"},
      {"numeric revision",
       http_answer(409, R"({"error":"revision_conflict","expected_revision":4,"actual_revision":"r9"})"),
       R"(sync HTTP protocol error: {"error":"revision_conflict","expected_revision":4,"actual_revision":"r9"})"},
      {"other 409", http_answer(409, "busy"), "sync HTTP protocol error: busy"},
      {"quota", http_answer(413, "deck limit reached\n"),
       "sync HTTP protocol error: unexpected HTTP status 413: deck limit reached"},
      {"server", http_answer(503, " down "), "sync server error: down"},
  };
  for (const auto& row : cases) {
    // Each row replaces the answer of the row before it on the same route.
    answer(kUploadRoute, row.answer);
    EXPECT_EQ(error_of(upload(request(bundle_of("content", false), std::nullopt), "token-1")), row.text)
        << row.name;
  }
}

TEST_F(SyncBundleRequestsTest, DownloadReadsTheHeadersAndVerifiesTheBody) {
  // Header names are matched without regard to case and the value is trimmed, so " r5 " under
  // x-brelin-REVISION is read as r5.
  answer(kDownloadRoute, http_answer(200, "bundle",
                                     {{"x-brelin-REVISION", " r5 "},
                                      {"X-Brelin-Visibility", "unlisted"},
                                      {"X-Brelin-Bundle-Hash", sync_bundle_hash("bundle")},
                                      {"X-Brelin-Includes-Review-Database", "false"},
                                      {"X-Brelin-Last-Upload-Device-Name", "Desk"}}));
  auto downloaded = download();
  ASSERT_OK(downloaded);
  EXPECT_EQ(downloaded->revision, "r5");
  EXPECT_EQ(downloaded->visibility, DeckVisibility::Unlisted);
  EXPECT_EQ(downloaded->bundle.bytes, "bundle");
  EXPECT_FALSE(downloaded->bundle.includes_review_database);
  EXPECT_EQ(downloaded->last_upload_device_name, "Desk");
  EXPECT_EQ(server_.requests().back().header("Authorization"), std::nullopt);
  // The starting value 300 is not reported, because the reporter sends only a value that differs
  // from its last one. The comparison with a full list also shows that no steps between came out
  // for this 6-byte body.
  EXPECT_EQ(progress_, (std::vector<SyncProgress>{{750, kSyncPhaseDownloading}}));

  // Both the visibility and the hash are missing here. The error names the visibility, so that
  // header is checked first.
  answer(kDownloadRoute, http_answer(200, "bundle", {{"X-Brelin-Revision", "r5"}}));
  EXPECT_EQ(error_of(download("token-1")),
            "sync HTTP protocol error: server response is missing x-brelin-visibility header");
  // A token in the configuration is sent for a shared download as well, though the first download
  // above worked without one.
  EXPECT_EQ(server_.requests().back().header("Authorization"), "Bearer token-1");
  answer(kDownloadRoute, http_answer(404, "gone"));
  // The bodies "gone" and "private" do not appear in the errors: these two statuses have fixed
  // texts.
  EXPECT_EQ(error_of(download()), "remote deck was not found");
  answer(kDownloadRoute, http_answer(403, "private"));
  EXPECT_EQ(error_of(download()), "sync download is not allowed");
}

TEST(TransferProgress, RunsFrom300To750AndSendsOnlyChanges) {
  std::vector<SyncProgress> sent;
  TransferProgressReporter reporter{[&](SyncProgress progress) { sent.push_back(progress); }, 300,
                                    kSyncPhaseUploading};
  // The value is 300 + 450 * done / total, rounded down: 500'000 of 1'000'000 gives 300 + 225 =
  // 525, and one byte more changes nothing. An unknown or zero total leaves 300, and more bytes
  // than announced stop at 750. In the last row 2^62 * 450 saturates at 2^64 - 1, which divided by
  // 2^62 gives 3, hence 303.
  const struct {
    std::uint64_t done;
    std::optional<std::uint64_t> total;
    std::uint32_t value;
  } steps[] = {{0, std::nullopt, 300},       {5, 0, 300},
               {500'000, 1'000'000, 525},    {500'001, 1'000'000, 525},
               {1'000'000, 1'000'000, 750},  {2'000'000, 1'000'000, 750},
               {1ull << 62, 1ull << 62, 303}};  // the product saturates rather than wraps
  for (const auto& step : steps) {
    report_transfer_progress(reporter, step.done, step.total);
    EXPECT_EQ(reporter.last_value, step.value) << step.done;
  }
  // Seven steps send three reports, since repeated values are dropped. The 303 after 750 is sent
  // all the same: a value has to differ from the last one, not exceed it.
  EXPECT_EQ(sent, (std::vector<SyncProgress>{
                      {525, kSyncPhaseUploading}, {750, kSyncPhaseUploading}, {303, kSyncPhaseUploading}}));
}

TEST(AccountDisplayLabel, ShowsAHandleOnlyForAFullAccountIdentity) {
  EXPECT_EQ(account_display_label("acct:name@instance"), "@name@instance");
  // The prefix, a name and an instance must all be there. A text that lacks one of them comes back
  // as it was, so an odd identity from a server is shown rather than lost.
  for (const char* unchanged : {"acct:@name", "acct:", "name@instance", "acct:name", ""}) {
    EXPECT_EQ(account_display_label(unchanged), unchanged);
  }
}

}  // namespace
}  // namespace brelin::test
