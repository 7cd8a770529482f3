/*
 * Sends one sync request and gives the rules for reading its answer. send_sync_request checks the
 * header values, builds the target and passes the request to the HTTPS or the loopback transport.
 * The sync_transport helpers collect a body within a size limit, and the head parser and length
 * lookup interpret what arrived. Afterwards a caller takes the body through sync_response_text, or
 * turns the status into an error with sync_http_status_error.
 */
#include "sync/sync_http_client.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/ascii_text.h"
#include "common/numbers.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "sync/sync_http_transport.h"

namespace brelin {

namespace sync_transport {

// Huge pages are requested right after the reserve, before the body is written, so that the first
// writes can already be backed by them. Bodies under 8 MiB (four pages of 2 MiB) skip this.
void reserve_body(std::string& body, std::uint64_t length) {
  body.reserve(length);
  constexpr std::uintptr_t kHugePage = 2u << 20;
  if (length < 4 * kHugePage) return;
  // Only the whole huge pages inside the buffer; the advice is a hint, so its failure changes nothing.
  const auto start = reinterpret_cast<std::uintptr_t>(body.data());
  // The start is rounded up and the end down to 2 MiB. A buffer at 0x300010 with a length of
  // 0x900000 gives 0x400000 to 0xC00000, four whole pages.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + length) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

namespace {

// Grows the room to at least `needed`. A fresh buffer is reserved and filled, because reserving on the body
// itself may round up to twice its room, past the limit.
void grow_body(std::string& body, std::size_t needed, std::uint64_t limit) {
  std::uint64_t room = std::max<std::uint64_t>(needed, std::uint64_t{body.capacity()} * 2);
  // Past a quarter of the limit, the buffer goes straight to the full limit, so it is not copied
  // again. With a limit of 100 MiB, a capacity of 10 MiB grows to 20, but one of 20 MiB would
  // reach 40 and gets 100 instead.
  if (room > limit / 4) room = std::max<std::uint64_t>(limit, needed);
  std::string grown;
  grown.reserve(static_cast<std::size_t>(room));
  grown.append(body);
  body.swap(grown);
}

}  // namespace

// On refusal the body keeps what it had. The piece must not be a view into the body itself,
// because growing frees the old buffer before the piece is appended.
Result<void, SyncError> append_body_within(std::string& body, std::string_view piece, std::uint64_t limit) {
  // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that could
  // overflow. With a limit of 10 and 7 bytes held, a piece of 3 fits and one of 4 is refused.
  if (body.size() > limit || piece.size() > limit - body.size())
    return Err{SyncError::protocol("server response body is too large")};
  const std::size_t needed = body.size() + piece.size();
  if (needed > body.capacity()) grow_body(body, needed, limit);
  body.append(piece);
  return Ok{};
}

// Strips just spaces and tabs, unlike trim_white_space. The result is a view into the argument and
// lives no longer than its text.
std::string_view trim_http_white_space(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace sync_transport

namespace {

// The header name lines of the plain-http head, split at CR LF.
std::vector<std::string_view> split_crlf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      // The rest is added even when empty, so the result has at least one line and the caller may
      // use front(). "A\r\nB\r\n" gives "A", "B" and "".
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

// Splits at runs of Unicode white space. Bytes that do not decode count as part of a word, and
// trailing white space yields no empty word.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t offset = 0;
  while (offset < line.size()) {
    while (offset < line.size()) {
      const DecodedChar c = decode_utf8_at(line, offset);
      if (!(c.valid && is_unicode_white_space(c.code_point))) break;
      offset += c.length;
    }
    const std::size_t start = offset;
    while (offset < line.size()) {
      const DecodedChar c = decode_utf8_at(line, offset);
      if (c.valid && is_unicode_white_space(c.code_point)) break;
      offset += c.length;
    }
    if (offset > start) words.push_back(line.substr(start, offset - start));
  }
  return words;
}

// "HTTP/1.1 404 Not Found" gives 404: the version after "HTTP/" is not examined, and words after
// the code are ignored.
Result<std::uint16_t, SyncError> parse_status_line(std::string_view line) {
  const auto words = split_words(line);
  if (words.empty()) return Err{SyncError::protocol("missing HTTP version")};
  if (words[0].size() < 5 || !words[0].starts_with("HTTP/"))
    return Err{SyncError::protocol("invalid HTTP status line")};
  if (words.size() < 2) return Err{SyncError::protocol("missing HTTP status code")};
  const auto code = parse_decimal_u64(words[1], PlusSign::Accepted);
  // The bound makes the cast to 16 bits lossless; it does not limit the code to three digits.
  if (!code || *code > 65535) return Err{SyncError::protocol("invalid HTTP status code")};
  return static_cast<std::uint16_t>(*code);
}

// A header length value as the expected length, or the refusal naming the header.
Result<std::optional<std::uint64_t>, SyncError> header_length(
    const std::map<std::string, std::string>& headers, const std::string& key, const char* display_name) {
  const auto found = headers.find(key);
  // An absent header is a success without a value; only a present but unreadable one is an error.
  if (found == headers.end()) return std::optional<std::uint64_t>{};
  const auto value = parse_decimal_u64(found->second, PlusSign::Accepted);
  if (!value) return Err{SyncError::protocol(std::string("server response has invalid ") + display_name)};
  return std::optional<std::uint64_t>{*value};
}

}  // namespace

SyncRequestExecutor::SyncRequestExecutor(SyncTrustAnchors trust_anchors, SyncTransportLimits limits)
    : trust_anchors_(std::move(trust_anchors)), limits_(limits) {}

const SyncRequestExecutor& default_sync_request_executor() {
  // Built on the first call, with initialisation that is safe across threads, and then shared by
  // later callers.
  static const SyncRequestExecutor executor(built_in_sync_trust_anchors());
  return executor;
}

// Leading slashes of the path are dropped and one is put back: base "/sync" with "//api" gives
// "/sync/api". A base path must therefore not end in a slash if the target is to have a single one
// there.
std::string sync_request_target(const SyncClientConfig& config, std::string_view path) {
  const std::size_t first = path.find_first_not_of('/');
  const std::string_view rest = first == std::string_view::npos ? std::string_view() : path.substr(first);
  return config.base_path + "/" + std::string(rest);
}

// A line break would end the header early and make the rest of the value a line of its own.
Result<void, SyncError> check_sync_header_value(std::string_view value) {
  if (has_line_break(value))
    return Err{SyncError::protocol("sync HTTP header values must not contain line breaks")};
  return Ok{};
}

Result<SyncResponse, SyncError> send_sync_request(const SyncRequestExecutor& executor,
                                                  const SyncClientConfig& config, std::string_view method,
                                                  std::string_view path, const SyncHeaders& headers,
                                                  std::string_view body, SyncProgressCallback upload_progress,
                                                  SyncProgressCallback download_progress) {
  // The values are checked before a transport is chosen, so a refused header means nothing was
  // sent.
  for (const auto& header : headers) {
    auto checked = check_sync_header_value(header.second);
    if (!checked) return Err{std::move(checked.error())};
  }
  const sync_transport::PreparedRequest request{
      method, sync_request_target(config, path), headers, body, upload_progress, download_progress};
  if (config.https) return sync_transport::send_over_https(executor, config, request);
  return sync_transport::send_over_loopback_http(executor.limits(), config, request);
}

SyncError sync_http_status_error(SyncResponse response) {
  // Held in a local so that the text outlives the trimmed view taken from it.
  const std::string lossy = to_valid_utf8_lossy(response.body);
  std::string detail = outside_text_for_message(trim_white_space(lossy));
  if (response.status == 400) return SyncError::protocol(std::move(detail));
  if (response.status >= 500 && response.status <= 599) return SyncError::server(std::move(detail));
  return SyncError::protocol("unexpected HTTP status " + std::to_string(response.status) + ": " + detail);
}

Result<std::string, SyncError> sync_response_text(SyncResponse response) {
  // Strict here, while the error path above replaces bad bytes: this text goes on to be parsed,
  // not just shown.
  if (!is_valid_utf8(response.body)) return Err{SyncError::protocol("server response is not UTF-8")};
  return std::move(response.body);
}

Result<HttpResponseHead, SyncError> parse_http_response_head(std::string_view head) {
  const auto lines = split_crlf(head);
  auto status = parse_status_line(lines.front());
  if (!status) return Err{std::move(status.error())};
  HttpResponseHead parsed;
  parsed.status = *status;
  for (std::size_t index = 1; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    // The line ends closing the head leave empty lines after the split.
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Err{SyncError::protocol("invalid HTTP response header")};
    const std::string_view name = trim_white_space(line.substr(0, colon));
    if (name.empty()) return Err{SyncError::protocol("empty HTTP response header name")};
    // Names are stored in lower case, which the length lookup relies on. A repeated header
    // overwrites the earlier value, and later colons stay in the value because the split is at the
    // first one.
    parsed.headers[ascii_lowercase(name)] = std::string(trim_white_space(line.substr(colon + 1)));
  }
  return parsed;
}

Result<std::optional<std::uint64_t>, SyncError> expected_response_body_length(
    std::optional<std::uint64_t> transport_length, const std::map<std::string, std::string>& headers) {
  if (transport_length) return transport_length;
  auto content_length = header_length(headers, "content-length", "Content-Length");
  // Returns on an unreadable Content-Length as well as on a present one, so a bad value never
  // falls through to the bundle header. A length of 0 counts as present.
  if (!content_length || *content_length) return content_length;
  return header_length(headers, "x-brelin-bundle-length", "X-Brelin-Bundle-Length");
}

}  // namespace brelin
