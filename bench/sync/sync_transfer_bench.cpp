// Download throughput of the sync clients against the curl command-line tool, for one 100 MB answer
// from a local server: plain http through the loopback client, https through libcurl.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "sync/fake_sync_server.h"
#include "sync/sync_http_client.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::FakeSyncServer;
using test::ReceivedRequest;
using test::ScriptedAnswer;

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::size_t kChunks = 100;
// 1,048,576 × 100 = 104,857,600 bytes. The Content-Length header, the body check in run_client and
// the reported throughput all use this one value, so they must change together.
constexpr std::size_t kBodyBytes = kChunkBytes * kChunks;

// The chunk is built once and reused for each request; kChunks goes along with it so that the body
// adds up to the announced Content-Length.
ScriptedAnswer large_answer(const ReceivedRequest&) {
  static const std::string chunk(kChunkBytes, 'x');
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n";
  return ScriptedAnswer{{head, chunk}, {}, kChunks};
}

// Made on first use and then shared, so the CA the clients trust is the one that issued the
// server's certificate. The folder is declared first and is therefore destroyed after the
// authority.
const test::TestCertificateAuthority& test_authority() {
  static test::TempDir folder;
  static const auto authority = test::make_test_certificate_authority(folder.path());
  return authority;
}

// Five iterations count as 524,288,000 bytes. Callers reach this only after a full run, since a
// failed transfer returns earlier.
void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
}

void run_client(benchmark::State& state, const FakeSyncServer& server, const SyncRequestExecutor& executor) {
  const auto config = validate_sync_server_url(server.url());
  if (!config) {
    state.SkipWithError("bad server URL");
    return;
  }
  for (auto _ : state) {
    auto response = send_sync_request(executor, *config, "GET", "/api/v1/decks/x/bundle", {}, "");
    // The size is read only when there is a response, and the error below only when there is none.
    if (!response || response->body.size() != kBodyBytes) {
      state.SkipWithError(response ? "short body" : sync_error_text(response.error()).c_str());
      return;
    }
    benchmark::DoNotOptimize(response->body.data());
  }
  report(state);
}

// Each timed iteration includes starting a shell and a curl process. The shell parses the
// arguments, so callers must quote paths themselves; --fail turns HTTP error statuses into a
// non-zero exit.
void run_curl_tool(benchmark::State& state, const std::string& arguments) {
  const std::string command = "curl --silent --show-error --fail --output /dev/null " + arguments;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed (is the curl package installed?)");
      return;
    }
  }
  report(state);
}

void BM_LoopbackClient(benchmark::State& state) {
  FakeSyncServer server(large_answer);
  run_client(state, server, SyncRequestExecutor(SyncTrustAnchors{}));
}

void BM_CurlToolLoopback(benchmark::State& state) {
  FakeSyncServer server(large_answer);
  run_curl_tool(state, server.url() + "/api/v1/decks/x/bundle");
}

void BM_HttpsClient(benchmark::State& state) {
  FakeSyncServer server(large_answer, test_authority().server);
  run_client(state, server, SyncRequestExecutor(SyncTrustAnchors{test_authority().ca_certificate_pem}));
}

void BM_CurlToolHttps(benchmark::State& state) {
  static test::TempDir folder;
  const auto ca_file = folder / "ca.pem";
  // Written before the timed loop, because curl reads its CA from a file.
  test::write_file_bytes(ca_file, test_authority().ca_certificate_pem);
  FakeSyncServer server(large_answer, test_authority().server);
  run_curl_tool(state, "--cacert '" + ca_file.string() + "' " + server.url() + "/api/v1/decks/x/bundle");
}

// Wall time is needed because curl's work runs in a child process, which this process's CPU time
// would miss.
BENCHMARK(BM_LoopbackClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlToolLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HttpsClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlToolHttps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace brelin
