// The upload and download jobs on the large deck (50,000 cards, 1,000,000 answers, 200 MB of audio) against
// the loopback fake server, side by side with what they cost at the least: writing (or restoring) the same
// bundle locally plus sending it once with the curl tool. Target: each job within 1.5 times that sum.
//
// The job's own extra work is reading the bundle back and hashing it (upload), hashing and writing the
// received bytes (download), the settings file and the safety backup of the restore.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "backups/deck_bundle.h"
#include "large_deck_bench_data.h"
#include "settings/credential_store.h"
#include "sync/fake_sync_api.h"
#include "sync/sync_download_job.h"
#include "sync/sync_records.h"
#include "sync/sync_upload_job.h"
#include "test_support/temp_dir.h"

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin {
namespace {

namespace fs = std::filesystem;

using bench::must;
using bench::run_command;

constexpr char kDeckUuid[] = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";
constexpr char kToken[] = "token-1";

// The deck, the fake server and a program folder beside them, set up once per run.
struct SyncBench {
  bench::LargeDeck deck{std::string(kDeckUuid)};
  InMemoryCredentialStore credentials;
  test::FakeSyncApi api;
  test::FakeSyncServer server{[this](const test::ReceivedRequest& request) { return api.answer(request); }};
  SyncRequestExecutor executor{SyncTrustAnchors{}};

  fs::path program() const { return deck.root() / "program"; }
  SettingsStorage settings() { return SettingsStorage(program() / "brelin.ini", credentials); }

  SyncUploadJob upload_job() {
    return SyncUploadJob{.settings = settings(),
                         .sync_server_url = server.url() + "/",
                         .temp_folder = program() / "sync-temp",
                         .deck_path = deck.deck(),
                         .review_db_path = deck.review_db(),
                         .deck_uuid = kDeckUuid,
                         .owner_identity = "acct:me@example.org",
                         .bearer_token = SecretText(kToken),
                         .expected_revision = UploadExpectedRevision::none(),
                         .services = {executor, system_file_system()}};
  }
  SyncDownloadJob download_job() {
    return SyncDownloadJob{.settings = settings(),
                           .sync_server_url = server.url() + "/",
                           .temp_folder = program() / "sync-temp",
                           .deck_uuid = kDeckUuid,
                           .current_deck_path = program() / "decks" / "open.brelin-deck",
                           .decks_folder = program() / "decks",
                           .backups_folder = program() / "backups",
                           .bearer_token = SecretText(kToken),
                           .owner_identity = "acct:me@example.org",
                           .owner_study_history = true,
                           .services = {executor, system_file_system()}};
  }
  // Clears what the last round left: the server's copies and the restored files.
  void reset() {
    api.bundles.clear();
    server.forget_requests();
    fs::remove_all(program() / "decks");
    fs::remove_all(program() / "backups");
  }
  // The server holds the deck's study-history bundle, as after an upload.
  void publish() {
    reset();
    auto uploaded = run_sync_upload(upload_job(), [](SyncProgress) {});
    if (!uploaded) throw std::runtime_error(uploaded.error());
    server.forget_requests();
  }
  std::string curl(const std::string& arguments) const {
    // No "Expect: 100-continue": the fake server never sends the interim answer curl would wait for.
    return "curl --silent --show-error --fail -H 'Expect:' -H 'Authorization: Bearer " + std::string(kToken) +
           "' " + arguments;
  }
};

SyncBench& sync_bench() {
  static SyncBench instance;
  return instance;
}

void BM_UploadJob(benchmark::State& state) {
  SyncBench& b = sync_bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
    auto outcome = run_sync_upload(b.upload_job(), [](SyncProgress) {});
    if (!outcome) state.SkipWithError(outcome.error().c_str());
  }
  if (const auto stored = b.api.bundles.find(kDeckUuid); stored != b.api.bundles.end())
    state.counters["bundle_MB"] = static_cast<double>(stored->second.study_history->size()) / 1e6;
}
BENCHMARK(BM_UploadJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Writes the study-history bundle as the job does.
void write_local_bundle(SyncBench& b, const fs::path& bundle) {
  auto store = open_review_store(b.deck.review_db());
  if (!store) throw std::runtime_error("could not open the review database");
  must(write_deck_bundle_with_review_snapshot(b.deck.deck(), b.deck.review_db(), *store, bundle));
}

// curl sends the bundle to the same endpoint with the same headers, so the server does the same work. The
// bundle's bytes depend only on the deck's content, so its hash is taken once, outside the timing.
void BM_LocalBundleThenCurlSend(benchmark::State& state) {
  SyncBench& b = sync_bench();
  const fs::path bundle = b.deck.root() / "local-upload.zip";
  write_local_bundle(b, bundle);
  const std::string bytes = test::read_file_bytes(bundle);
  const std::string send =
      b.curl("--output /dev/null -H 'X-Brelin-Visibility: private' -H 'X-Brelin-Study-History-Hash: " +
             sync_bundle_hash(bytes) +
             "' -H 'X-Brelin-Study-History-Length: " + std::to_string(bytes.size()) + "' --data-binary @'" +
             bundle.string() + "' " + b.server.url() + "/api/v1/decks/" + kDeckUuid + "/upload");
  for (auto _ : state) {
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
    write_local_bundle(b, bundle);
    run_command(send);
  }
}
BENCHMARK(BM_LocalBundleThenCurlSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DownloadJob(benchmark::State& state) {
  SyncBench& b = sync_bench();
  b.publish();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(b.program() / "decks");
    b.server.forget_requests();
    state.ResumeTiming();
    auto outcome = download_and_restore_sync_bundle(b.download_job(), [](SyncProgress) {});
    if (!outcome) state.SkipWithError(outcome.error().c_str());
  }
}
BENCHMARK(BM_DownloadJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlReceiveThenLocalRestore(benchmark::State& state) {
  SyncBench& b = sync_bench();
  b.publish();
  const fs::path bundle = b.deck.root() / "local-download.zip";
  const std::string url =
      b.server.url() + "/api/v1/decks/" + kDeckUuid + "/download?kind=owner-study-history";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(b.program() / "decks");
    b.server.forget_requests();
    state.ResumeTiming();
    run_command(b.curl("--output '" + bundle.string() + "' '" + url + "'"));
    auto plan = must(open_deck_bundle(bundle, b.program() / "decks"));
    must(restore_deck_bundle(bundle, b.program() / "decks", b.program() / "backups", 0, plan));
  }
}
BENCHMARK(BM_CurlReceiveThenLocalRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace brelin
