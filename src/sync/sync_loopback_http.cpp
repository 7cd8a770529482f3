// Plain HTTP/1.1 to a loopback sync server: one connection per request, closed by the server after its
// answer. The socket is only ever connected to the loopback address written in the URL (never a name
// lookup), so a request and its token cannot leave this machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/numbers.h"
#include "common/secret_text.h"
#include "common/text.h"
#include "platform/io_error.h"
#include "sync/sync_http_transport.h"

namespace brelin::sync_transport {

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

// Owns one socket descriptor.
class Socket {
 public:
  // Takes over the descriptor, and also accepts the -1 of a failed ::socket call; the caller tests
  // valid() before using it.
  explicit Socket(int fd) : fd_(fd) {}
  // Descriptor 0 is a legal one, so the test is for negative values: -1 marks both a failed open
  // and a moved-from object, and neither is closed.
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  // Leaves -1 in the source, so that when a Socket is handed out of connect_to_loopback the
  // descriptor is closed once, by its last owner.
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&&) = delete;

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Callers pass errno straight in as an argument, which fixes its value before the string building
// here or the closing of a socket can overwrite it. A socket timeout that expires in send or recv
// is reported as EAGAIN or EWOULDBLOCK, hence the separate wording for those two.
SyncError connection_error(const char* action, int error_number) {
  if (error_number == EAGAIN || error_number == EWOULDBLOCK) {
    return SyncError::connection(std::string(action) + ": timed out");
  }
  return SyncError::connection(std::string(action) + ": " + errno_description(error_number));
}

// A socket address for the loopback host of the configuration.
struct LoopbackAddress {
  // Large enough and suitably aligned for both address families. It starts zeroed, so the IPv6
  // flow label and scope id, which ipv6_address does not set, stay 0.
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// The port is converted to network byte order here, while `address` must already be in it, as
// inet_pton delivers it.
LoopbackAddress ipv4_address(in_addr address, std::uint16_t port) {
  LoopbackAddress result;
  auto* ipv4 = reinterpret_cast<sockaddr_in*>(&result.storage);
  ipv4->sin_family = AF_INET;
  ipv4->sin_port = htons(port);
  ipv4->sin_addr = address;
  result.length = sizeof(sockaddr_in);
  return result;
}

LoopbackAddress ipv6_address(in6_addr address, std::uint16_t port) {
  LoopbackAddress result;
  auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
  ipv6->sin6_family = AF_INET6;
  ipv6->sin6_port = htons(port);
  ipv6->sin6_addr = address;
  result.length = sizeof(sockaddr_in6);
  return result;
}

// The addresses to try, in order: the literal address itself, or for localhost 127.0.0.1 then ::1.
// Empty for anything that is not loopback.
std::vector<LoopbackAddress> loopback_addresses(const std::string& host, std::uint16_t port) {
  if (!is_loopback_sync_host(host)) return {};
  std::string bare = host;
  // inet_pton takes no brackets, so "[::1]" from a URL becomes "::1". The size test comes first
  // because front() and back() must not be called on an empty string.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  in_addr ipv4{};
  if (inet_pton(AF_INET, bare.c_str(), &ipv4) == 1) return {ipv4_address(ipv4, port)};
  in6_addr ipv6{};
  if (inet_pton(AF_INET6, bare.c_str(), &ipv6) == 1) return {ipv6_address(ipv6, port)};
  in_addr localhost4{};
  // INADDR_LOOPBACK is in host byte order and needs htonl; in6addr_loopback is already a byte
  // array in network order.
  localhost4.s_addr = htonl(INADDR_LOOPBACK);
  // Reached by a host that passed the loopback test but is no literal address. Both families are
  // offered because a server may listen on only one of them.
  return {ipv4_address(localhost4, port), ipv6_address(in6addr_loopback, port)};
}

// The same limit goes to receiving and sending. If the first setsockopt fails, the second is
// skipped, so errno still belongs to the call that failed.
Result<void, SyncError> set_socket_timeouts(int fd, std::chrono::milliseconds timeout) {
  timeval value{};
  // Splits milliseconds into whole seconds and the remaining microseconds: 2500 ms gives 2 s and
  // 500000 us. A result of zero in both fields means no timeout at all to the socket layer.
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0) {
    return Err{connection_error("could not set socket timeouts", errno)};
  }
  return Ok{};
}

// Returns the first socket that connects. When every address fails, the error of the last one is
// reported, so for localhost that is the ::1 attempt. Each attempt has its own socket, closed at
// the end of its loop turn, and its own timeout.
Result<Socket, SyncError> connect_to_loopback(const SyncClientConfig& config,
                                              std::chrono::milliseconds timeout) {
  const auto addresses = loopback_addresses(config.host, config.port);
  if (addresses.empty())
    return Err{SyncError::connection("plain http is only allowed to loopback addresses")};
  SyncError last_error = SyncError::connection("could not connect");
  for (const auto& address : addresses) {
    Socket socket(::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) {
      last_error = connection_error("could not open socket", errno);
      continue;
    }
    // Timeouts first, so that the connect itself is bounded too.
    auto timeouts = set_socket_timeouts(socket.fd(), timeout);
    // Gives up at once instead of trying the next address, unlike a failed open or connect.
    if (!timeouts) return Err{std::move(timeouts.error())};
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
      return socket;
    }
    last_error = connection_error("could not connect", errno);
  }
  return Err{std::move(last_error)};
}

// send may accept only part of the bytes, so the view shrinks until nothing is left: of 10 bytes
// with 4 accepted, the next turn offers the remaining 6. An empty view succeeds without any call.
Result<void, SyncError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE,
    // which by default ends the process; with it the failure arrives as an ordinary errno.
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      // A signal interrupted the call before any byte was taken, so the same bytes are offered
      // again.
      if (errno == EINTR) continue;
      return Err{connection_error("could not write request", errno)};
    }
    if (written == 0) return Err{SyncError::connection("could not write request: no bytes accepted")};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Ok{};
}

std::string request_head(const SyncClientConfig& config, const PreparedRequest& request) {
  std::string head;
  head.append(request.method).append(" ").append(request.target).append(" HTTP/1.1\r\n");
  head.append("Host: ").append(config.authority).append("\r\n");
  // AnswerReader reads until the connection closes, so the server must be told not to keep it
  // open.
  head.append("Connection: close\r\n");
  // Counts the bytes that write_request sends after the head, and is written as 0 for an empty
  // body.
  head.append("Content-Length: ").append(std::to_string(request.body.size())).append("\r\n");
  for (const auto& [name, value] : request.headers)
    head.append(name).append(": ").append(value).append("\r\n");
  head.append("\r\n");
  return head;
}

Result<void, SyncError> write_request(int fd, const SyncClientConfig& config,
                                      const PreparedRequest& request) {
  // The head may carry the bearer token; it is wiped once written.
  const SecretText head_text(request_head(config, request));
  auto head = write_all(fd, head_text.reveal());
  if (!head) return head;
  const std::uint64_t total = request.body.size();
  if (request.body.empty()) {
    // A request without a body still gets one report, so a listener hears that the upload step is
    // over.
    if (request.upload_progress) request.upload_progress(0, 0);
    return Ok{};
  }
  std::uint64_t written = 0;
  // The body goes out in steps so that progress can be reported between them. A body of two and a
  // half steps makes three reports, the last with `written` equal to `total`; a step that fails is
  // not reported.
  for (std::string_view rest = request.body; !rest.empty();) {
    const std::string_view piece = rest.substr(0, kSyncTransferStepBytes);
    auto sent = write_all(fd, piece);
    if (!sent) return sent;
    rest.remove_prefix(piece.size());
    written += piece.size();
    if (request.upload_progress) request.upload_progress(written, total);
  }
  return Ok{};
}

// The answer head, parsed, with the expected body length.
struct ParsedHead {
  HttpResponseHead head;
  std::optional<std::uint64_t> expected_length;
  std::size_t body_offset = 0;  // first byte after the blank line
};

// `blank_line` is the offset where the blank line starts, so a head of 120 bytes has its body at
// offset 124. The size limit covers the head without the blank line, and is tested before the text
// is decoded or parsed.
Result<ParsedHead, SyncError> parse_head_text(std::string_view buffer, std::size_t blank_line) {
  const std::string_view head_text = buffer.substr(0, blank_line);
  if (head_text.size() > kMaxSyncResponseHeadBytes)
    return Err{SyncError::protocol("server response headers are too large")};
  if (!is_valid_utf8(head_text)) return Err{SyncError::protocol("server response headers are not UTF-8")};
  auto head = parse_http_response_head(head_text);
  if (!head) return Err{std::move(head.error())};
  auto expected = expected_response_body_length(std::nullopt, head->headers);
  if (!expected) return Err{std::move(expected.error())};
  return ParsedHead{std::move(*head), *expected, blank_line + kBlankLine.size()};
}

// Looks for the blank line that ends the head, resuming where the last search stopped.
std::optional<std::size_t> find_blank_line(std::string_view buffer, std::size_t searched_up_to) {
  if (buffer.size() < kBlankLine.size()) return std::nullopt;
  // The four bytes may be split between two reads, so the search steps back three. If 100 bytes
  // were searched and they end in "\r\n\r", the next search starts at 97 and finds the blank line
  // once "\n" arrives.
  const std::size_t from = searched_up_to >= 3 ? searched_up_to - 3 : 0;
  const std::size_t found = buffer.find(kBlankLine, from);
  if (found == std::string_view::npos) return std::nullopt;
  return found;
}

// Reads the answer until the server closes the connection. Until the head is complete every byte goes to
// `head_buffer_`; after it the body goes to its own buffer, reserved for the announced length (address
// space only, so an announcement that is never sent costs nothing), and is never copied again.
class AnswerReader {
 public:
  // Keeps references to both arguments, so they must outlive the reader.
  AnswerReader(const SyncTransportLimits& limits, SyncProgressCallback& download_progress)
      : limits_(limits), download_progress_(download_progress) {}

  Result<SyncResponse, SyncError> read(int fd) {
    char chunk[kSyncTransferStepBytes];
    while (true) {
      // The receive timeout starts anew with each call: it limits how long the server may stay
      // silent, not how long the whole answer may take.
      const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return Err{connection_error("could not read response", errno)};
      }
      // Zero bytes means the server has closed its side, the normal end of an answer; only then
      // can the body length be judged.
      if (got == 0) return finish();
      auto progressed = after_read(std::string_view(chunk, static_cast<std::size_t>(got)));
      if (!progressed) return Err{std::move(progressed.error())};
    }
  }

 private:
  Result<void, SyncError> after_read(std::string_view received) {
    if (head_) {
      auto appended = append_body_within(body_, received, limits_.max_body_bytes);
      if (!appended) return appended;
    } else {
      head_buffer_.append(received);
      auto found = look_for_head();
      if (!found) return found;
      // The head is still incomplete, so there is no length to report yet.
      if (!head_) return Ok{};
    }
    // The first report comes with the read that completes the head and already counts the body
    // bytes in it: 1000 bytes received, 200 of them head and blank line, report 800.
    if (download_progress_) download_progress_(body_.size(), head_->expected_length);
    return Ok{};
  }

  Result<void, SyncError> look_for_head() {
    const auto blank_line = find_blank_line(head_buffer_, searched_up_to_);
    searched_up_to_ = head_buffer_.size();
    if (!blank_line) {
      // A head within the limit would have shown its blank line by this size, so waiting for more
      // bytes is pointless and the buffer stops growing.
      if (head_buffer_.size() > kMaxSyncResponseHeadBytes + kBlankLine.size())
        return Err{SyncError::protocol("server response headers are too large")};
      return Ok{};
    }
    auto parsed = parse_head_text(head_buffer_, *blank_line);
    if (!parsed) return Err{std::move(parsed.error())};
    // Must come before reserve_body, or the server's announcement alone would decide how much is
    // reserved.
    if (parsed->expected_length && *parsed->expected_length > limits_.max_body_bytes)
      return Err{SyncError::protocol("server response body is too large")};
    head_ = std::move(*parsed);
    if (head_->expected_length) reserve_body(body_, *head_->expected_length);
    // The read that completed the head may also hold the start of the body. Those bytes are copied
    // to `body_` before the resize below cuts them from the head buffer.
    auto appended = append_body_within(body_, std::string_view(head_buffer_).substr(head_->body_offset),
                                       limits_.max_body_bytes);
    head_buffer_.resize(head_->body_offset);
    return appended;
  }

  Result<SyncResponse, SyncError> finish() {
    if (!head_) {
      // The stream ended inside the head, or the head was never complete.
      const auto blank_line = find_blank_line(head_buffer_, 0);
      if (!blank_line) return Err{SyncError::protocol("server response did not contain HTTP headers")};
      auto parsed = parse_head_text(head_buffer_, *blank_line);
      if (!parsed) return Err{std::move(parsed.error())};
      head_ = std::move(*parsed);
    }
    const std::uint64_t body_bytes = body_.size();
    if (body_bytes > limits_.max_body_bytes)
      return Err{SyncError::protocol("server response body is too large")};
    const auto content_length = head_->head.headers.find("content-length");
    if (content_length != head_->head.headers.end()) {
      const auto announced = parse_decimal_u64(content_length->second, PlusSign::Accepted);
      if (!announced) return Err{SyncError::protocol("server response has invalid Content-Length")};
      // An exact match is required, so a connection that breaks after 480 of 500 announced bytes
      // is an error and not a short body. Without the header, the close alone marks the end.
      if (*announced != body_bytes)
        return Err{SyncError::protocol("server response body length does not match Content-Length")};
    }
    SyncResponse response;
    response.status = head_->head.status;
    // The header map is moved out only now, because `content_length` points into it.
    response.headers = std::move(head_->head.headers);
    response.body = std::move(body_);
    return response;
  }

  const SyncTransportLimits& limits_;
  SyncProgressCallback& download_progress_;
  std::string head_buffer_;
  std::size_t searched_up_to_ = 0;
  std::optional<ParsedHead> head_;
  std::string body_;
};

}  // namespace

// The whole request is written before any of the answer is read. The local `socket` stays open
// until read() returns, and its destructor closes it on every path out.
Result<SyncResponse, SyncError> send_over_loopback_http(const SyncTransportLimits& limits,
                                                        const SyncClientConfig& config,
                                                        const PreparedRequest& request) {
  auto socket = connect_to_loopback(config, limits.timeout);
  if (!socket) return Err{std::move(socket.error())};
  auto written = write_request(socket->fd(), config, request);
  if (!written) return Err{std::move(written.error())};
  return AnswerReader(limits, request.download_progress).read(socket->fd());
}

}  // namespace brelin::sync_transport
