/*
 * Runs a small HTTP or HTTPS server on loopback for tests, on a background thread that starts with
 * the object and ends in its destructor. The thread polls the listening socket, accepts one
 * connection, reads one request, records it under a mutex, asks the handler for an answer, writes
 * the pieces and closes the connection. The test thread may read or clear the recorded requests
 * meanwhile, which is what the mutex is for. A second server accepts connections and merely holds
 * them open. The last function makes the certificates that the TLS mode needs by running the
 * openssl command.
 */
#include "sync/fake_sync_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "test_support/temp_dir.h"

namespace brelin::test {

namespace {

// A listening TCP socket on 127.0.0.1 with a port of the system's choice.
int listen_on_loopback(std::uint16_t& port) {
  // The port in the zeroed address stays 0, which asks the system for a free one. getsockname then
  // reads back the port that was chosen, in network byte order, hence the ntohs below.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("could not listen on loopback");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char holds for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Reads and writes either plain bytes or TLS records on one accepted connection.
class Connection {
 public:
  // Takes over both handles: the destructor frees the TLS session first, since its shutdown
  // message still needs the open socket, and then closes the descriptor. A null ssl means plain
  // TCP.
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() {
    if (ssl_ != nullptr) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }

  // Both branches give a value of 0 or less at the end of the stream or on an error, so callers
  // need one test for either mode.
  long read(char* out, std::size_t size) {
    if (ssl_ != nullptr) return SSL_read(ssl_, out, static_cast<int>(size));
    return ::recv(fd_, out, size, 0);
  }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      // A send may take just part of the bytes, so the loop drops what was written and goes on
      // with the rest. MSG_NOSIGNAL turns a vanished client into an error result on the plain
      // path.
      const long written = ssl_ != nullptr ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                                           : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
};

// Gathers bytes until the blank line that ends the head, then reads on until the body has
// Content-Length bytes. Returns nothing if the client closes or fails before that, so a partial
// request is neither recorded nor answered.
std::optional<ReceivedRequest> read_request(Connection& connection) {
  std::string buffer;
  char chunk[65536];
  std::size_t head_end = std::string::npos;
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    const long got = connection.read(chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  ReceivedRequest request;
  std::istringstream head(buffer.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  std::istringstream status_line(line);
  status_line >> request.method >> request.target;
  std::size_t content_length = 0;
  while (std::getline(head, line)) {
    // getline splits at the line feed and leaves the carriage return, which would otherwise end up
    // in the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    if (lower(line.substr(0, colon)) == "content-length")
      content_length = std::stoull(trim(line.substr(colon + 1)));
  }
  // The reads above may already have taken part of the body along with the head. The 4 skips the
  // blank line's "\r\n\r\n".
  request.body = buffer.substr(head_end + 4);
  while (request.body.size() < content_length) {
    const long got = connection.read(chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    request.body.append(chunk, static_cast<std::size_t>(got));
  }
  return request;
}

// Throws on a non-zero result, so a failed step stops the setup. The exception carries the command
// text because the callers send the command's error output to /dev/null.
void run_command(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

}  // namespace

std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(name)) return value;
  }
  return std::nullopt;
}

ScriptedAnswer http_answer(int status, std::string body,
                           std::vector<std::pair<std::string, std::string>> headers) {
  // For status 201 and body "ab" without headers this gives "HTTP/1.1 201
  // Answer\r\nContent-Length: 2\r\n\r\nab" as a single piece.
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Answer\r\n";
  bool has_length = false;
  for (const auto& [name, value] : headers) {
    head += name + ": " + value + "\r\n";
    // A length given by the caller is kept even if it differs from the body's size, so a test can
    // announce more or fewer bytes than it sends.
    has_length = has_length || lower(name) == "content-length";
  }
  if (!has_length) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "\r\n";
  return ScriptedAnswer{{head + body}};
}

struct FakeSyncServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

FakeSyncServer::FakeSyncServer(RequestHandler handler, std::optional<TlsServerIdentity> tls)
    : handler_(std::move(handler)) {
  // TLS writes to a client that has gone away would otherwise end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  if (tls) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(tls_->context, tls->certificate_chain.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context, tls->private_key.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("could not load the test server identity");
    }
  }
  // The socket and the TLS context must be ready before the thread starts, because serve() uses
  // both at once.
  listen_fd_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

// port_ is declared before listen_fd_, so its default 0 is set first and the port written by
// listen_on_loopback survives.
NeverAnsweringServer::NeverAnsweringServer() : listen_fd_(listen_on_loopback(port_)) {
  thread_ = std::thread([this] { hold_connections(); });
}

NeverAnsweringServer::~NeverAnsweringServer() {
  stopping_ = true;
  // The join comes before held_ is read, since that vector has no lock and belongs to the thread
  // until it ends.
  thread_.join();
  for (const int fd : held_) ::close(fd);
  ::close(listen_fd_);
}

std::string NeverAnsweringServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::size_t NeverAnsweringServer::connections() const { return accepted_; }

void NeverAnsweringServer::hold_connections() {
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    // The 20 ms limit lets the loop look at stopping_ again even when no client connects, so the
    // destructor's join does not hang.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    held_.push_back(fd);
    ++accepted_;
  }
}

FakeSyncServer::~FakeSyncServer() {
  stopping_ = true;
  // A connection being served is finished first, so a handler that blocks also delays this join.
  thread_.join();
  ::close(listen_fd_);
}

std::string FakeSyncServer::url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> FakeSyncServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeSyncServer::forget_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  requests_.shrink_to_fit();
}

void FakeSyncServer::serve() {
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) serve_connection(fd);
  }
}

void FakeSyncServer::serve_connection(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_->context);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      ERR_clear_error();
      // Hands the session and the socket to a Connection just for its destructor, which releases
      // them on this early return.
      Connection failed(fd, ssl);
      return;
    }
  }
  Connection connection(fd, ssl);
  auto request = read_request(connection);
  if (!request) return;
  {
    // Recorded before the handler runs, so a test can see a request whose handler is still
    // waiting. The lock ends with this block, or requests() would block for as long as the handler
    // does.
    std::lock_guard lock(mutex_);
    requests_.push_back(*request);
  }
  const ScriptedAnswer answer = handler_(*request);
  for (std::size_t index = 0; index < answer.pieces.size(); ++index) {
    if (index > 0 && answer.pause.count() > 0) std::this_thread::sleep_for(answer.pause);
    const bool last = index + 1 == answer.pieces.size();
    // With pieces {head, block} and repeat_last_piece 3, the head is sent once and the block three
    // times. The pause falls once, before the first block, and not between the repeats.
    const std::size_t times = last ? answer.repeat_last_piece : 1;
    for (std::size_t round = 0; round < times; ++round) {
      if (!connection.write(answer.pieces[index])) return;
    }
  }
}

TestCertificateAuthority make_test_certificate_authority(const std::filesystem::path& folder) {
  const std::string dir = folder.string();
  // -nodes leaves the private keys unencrypted, so that loading them asks for no passphrase.
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run_command("openssl req -x509 -batch" + ec + " -keyout '" + dir + "/ca.key' -out '" + dir +
              "/ca.crt' -days 2 -subj '/CN=Brelin Test CA' -addext 'basicConstraints=critical,CA:TRUE' "
              "-addext 'keyUsage=critical,keyCertSign,cRLSign' 2>/dev/null");
  run_command("openssl req -batch" + ec + " -keyout '" + dir + "/server.key' -out '" + dir +
              "/server.csr' -subj '/CN=127.0.0.1' 2>/dev/null");
  {
    // The inner block closes the stream, so the extensions are on disk before openssl reads them.
    // The subject alternative name is what a client matches when it connects to 127.0.0.1.
    std::ofstream extensions(folder / "server.ext");
    extensions << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\nkeyUsage=critical,digitalSignature\n";
  }
  run_command("openssl x509 -req -in '" + dir + "/server.csr' -CA '" + dir + "/ca.crt' -CAkey '" + dir +
              "/ca.key' -CAcreateserial -out '" + dir + "/server.crt' -days 2 -extfile '" + dir +
              "/server.ext' 2>/dev/null");
  return TestCertificateAuthority{read_file_bytes(folder / "ca.crt"),
                                  TlsServerIdentity{folder / "server.crt", folder / "server.key"}};
}

}  // namespace brelin::test
