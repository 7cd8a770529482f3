// A loopback test server for the sync client: plain HTTP or TLS on 127.0.0.1, one connection at a time,
// each answered by a handler and then closed. Answers are raw bytes, so tests can send anything.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brelin::test {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
  std::string body;

  // The value of the first header of that name (ASCII case ignored), if any.
  std::optional<std::string> header(std::string_view name) const;
};

// What the server sends back: the pieces are written in order with a pause between them, then the
// connection is closed.
struct ScriptedAnswer {
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
  // Sends the same piece this many times (large bodies without holding them in memory twice).
  std::size_t repeat_last_piece = 1;
};

// A whole answer: status line, headers (Content-Length added unless given), blank line, body.
ScriptedAnswer http_answer(int status, std::string body,
                           std::vector<std::pair<std::string, std::string>> headers = {});

using RequestHandler = std::function<ScriptedAnswer(const ReceivedRequest&)>;

// Certificate and key files of the server, for TLS.
struct TlsServerIdentity {
  std::filesystem::path certificate_chain;
  std::filesystem::path private_key;
};

class FakeSyncServer {
 public:
  explicit FakeSyncServer(RequestHandler handler, std::optional<TlsServerIdentity> tls = std::nullopt);
  ~FakeSyncServer();
  FakeSyncServer(const FakeSyncServer&) = delete;
  FakeSyncServer& operator=(const FakeSyncServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:{port}" or "https://127.0.0.1:{port}".
  std::string url() const;
  std::vector<ReceivedRequest> requests() const;
  // Drops the requests received so far (large bodies included).
  void forget_requests();

 private:
  struct Tls;
  void serve();
  void serve_connection(int fd);

  RequestHandler handler_;
  std::unique_ptr<Tls> tls_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

// A gate a request handler waits at (at most 20 seconds) until the test opens it, so a request is surely
// still running while the test looks. Any thread.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
  }
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A plain-http server on loopback that accepts every connection and never answers: the connections stay
// open, unread, until the server goes away. For the time limits of the requests.
class NeverAnsweringServer {
 public:
  NeverAnsweringServer();
  ~NeverAnsweringServer();
  NeverAnsweringServer(const NeverAnsweringServer&) = delete;
  NeverAnsweringServer& operator=(const NeverAnsweringServer&) = delete;

  // "http://127.0.0.1:{port}".
  std::string url() const;
  // The connections accepted so far; any thread.
  std::size_t connections() const;

 private:
  void hold_connections();

  std::uint16_t port_ = 0;
  int listen_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};
  std::vector<int> held_;  // the holding thread's, until it is joined
  std::thread thread_;
};

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with the openssl
// command in `folder` at test time.
struct TestCertificateAuthority {
  std::string ca_certificate_pem;
  TlsServerIdentity server;
};
TestCertificateAuthority make_test_certificate_authority(const std::filesystem::path& folder);

}  // namespace brelin::test
