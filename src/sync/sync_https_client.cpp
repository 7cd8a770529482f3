// https through libcurl: a new easy handle per request, verification against the executor's trust list
// only, no redirects, https as the only protocol, no header of our own.
#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "common/ascii_text.h"
#include "common/secret_text.h"
#include "sync/sync_http_transport.h"

namespace brelin::sync_transport {

namespace {

// Handles are owned through this deleter, so every early return in send_over_https still frees the
// handle.
struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// Frees the whole chain from its head, so a CurlList must hold the first node and no two owners
// may share one.
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// libcurl's global set-up is not thread-safe; do it once for the process.
void initialise_curl_once() {
  // A thread that arrives while another is still inside the set-up waits here until it has
  // finished, so no handle is created too early.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Compares character ranges directly, so the process locale cannot widen what counts as a letter
// or digit.
bool is_token_character(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The empty check is needed because all_of is true for an empty range. "PUT" passes, while "PUT
// /x" fails at the space, so a method cannot spill into the rest of the request line.
bool is_method_token(std::string_view method) {
  return !method.empty() && std::all_of(method.begin(), method.end(), is_token_character);
}

// Takes an unsigned char because bytes from 128 up would be negative in a signed char. CR, LF, NUL
// and DEL (127) are all outside the accepted set.
bool is_visible_header_byte(unsigned char c) { return c == '\t' || (c >= 32 && c <= 126); }

// Feeds the in-memory body to libcurl and reports upload progress. Borrows the body, which outlives the
// transfer.
class ProgressBodyReader {
 public:
  ProgressBodyReader(std::string_view body, SyncProgressCallback& progress)
      : body_(body), progress_(progress) {}

  // Copies the next piece and returns its size; 0 tells libcurl that the body has ended. With
  // 100,000 bytes and a capacity of 65,536, successive calls return 65,536, then 34,464, then 0.
  // Progress therefore counts bytes handed to libcurl, not bytes the server has confirmed.
  std::size_t read(char* out, std::size_t capacity) {
    // offset_ never passes the body's size, so this subtraction cannot wrap.
    const std::size_t count = std::min(capacity, body_.size() - offset_);
    if (count == 0) {
      report_empty_body_sent();
      return 0;
    }
    std::copy_n(body_.data() + offset_, count, out);
    offset_ += count;
    // The sum is tested by subtraction before it is made, so the counter stops at its maximum
    // instead of wrapping to a small number.
    sent_ = count > std::numeric_limits<std::uint64_t>::max() - sent_
                ? std::numeric_limits<std::uint64_t>::max()
                : sent_ + count;
    if (progress_) progress_(sent_, body_.size());
    return count;
  }

  // libcurl takes a plain C function pointer, so the object arrives through the READDATA pointer
  // and must stay at one address during the transfer.
  static std::size_t callback(char* out, std::size_t size, std::size_t count, void* self) {
    return static_cast<ProgressBodyReader*>(self)->read(out, size * count);
  }

  // An empty body is reported once as (0, 0). libcurl never reads a body of length 0, so the request
  // also reports it once it has gone out.
  void report_empty_body_sent() {
    // The flag makes a second call harmless, since both read() and the code after the transfer may
    // get here.
    if (!body_.empty() || empty_reported_) return;
    empty_reported_ = true;
    if (progress_) progress_(0, 0);
  }

 private:
  std::string_view body_;
  std::size_t offset_ = 0;
  std::uint64_t sent_ = 0;
  bool empty_reported_ = false;
  SyncProgressCallback& progress_;
};

// Gathers the answer's headers and body, enforcing the limits as the bytes arrive.
class AnswerCollector {
 public:
  AnswerCollector(CURL* handle, const SyncTransportLimits& limits, SyncProgressCallback& progress)
      : handle_(handle), limits_(limits), progress_(progress) {}

  // Returning a count other than the one received makes libcurl abort the transfer. The 0 returned
  // here is that signal, and failure_ keeps the actual reason.
  static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self) {
    auto* collector = static_cast<AnswerCollector*>(self);
    return collector->on_header_line(std::string_view(data, size * count)) ? size * count : 0;
  }

  static std::size_t body_callback(char* data, std::size_t size, std::size_t count, void* self) {
    auto* collector = static_cast<AnswerCollector*>(self);
    return collector->on_body(std::string_view(data, size * count)) ? size * count : 0;
  }

  // Tells send_over_https whether a transport failure came before or after the final answer head,
  // which decides the kind of error.
  bool headers_complete() const { return headers_complete_; }
  const std::optional<SyncError>& failure() const { return failure_; }
  // This and take_body() move the data out, so call them once, after the transfer has ended.
  std::map<std::string, std::string> take_headers() { return std::move(headers_); }
  std::string take_body() { return std::move(body_); }

 private:
  // Turns "Content-Length: 12" into the entry "content-length" with value "12". Lower-case names
  // let later lookups use a single spelling.
  bool on_header_line(std::string_view line) {
    if (line.starts_with("HTTP/")) {  // a new answer head (after 1xx answers, the final one)
      headers_.clear();
      headers_complete_ = false;
      return true;
    }
    // The blank line has to be recognised before line ends are stripped; afterwards it would be an
    // empty line without a colon and be ignored.
    if (line == "\r\n" || line == "\n") return on_head_end();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view value = line.substr(colon + 1);
    // Checked before trimming and limited to tab and printable ASCII, so a value containing an
    // accented letter ends the transfer even when its bytes are valid UTF-8.
    if (!std::all_of(value.begin(), value.end(),
                     [](char c) { return is_visible_header_byte(static_cast<unsigned char>(c)); }))
      return fail(SyncError::protocol("server response header is not UTF-8"));
    headers_[ascii_lowercase(trim_http_white_space(line.substr(0, colon)))] =
        std::string(trim_http_white_space(value));
    return true;
  }

  bool on_head_end() {
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return true;  // an interim answer; the final head follows
    headers_complete_ = true;
    // libcurl reports -1 when the length is unknown; transport_length then stays empty and the
    // header map is consulted instead.
    curl_off_t announced = -1;
    curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    std::optional<std::uint64_t> transport_length;
    if (announced >= 0) transport_length = static_cast<std::uint64_t>(announced);
    auto expected = expected_response_body_length(transport_length, headers_);
    if (!expected) return fail(std::move(expected.error()));
    expected_ = *expected;
    // An announced 600,000,000 bytes is refused here under the default limit of 536,870,912,
    // before any of the body is stored. The announcement is not relied on further: on_body applies
    // the limit to the bytes that really arrive.
    if (expected_ && *expected_ > limits_.max_body_bytes)
      return fail(SyncError::protocol("server response body is too large"));
    // Address space only: pages are touched as the body arrives, so an unkept announcement costs nothing.
    if (expected_) reserve_body(body_, *expected_);
    return true;
  }

  bool on_body(std::string_view data) {
    auto appended = append_body_within(body_, data, limits_.max_body_bytes);
    if (!appended) return fail(std::move(appended.error()));
    // Reported after the append, so the figure is the total stored so far; the expected total is
    // empty when no length was announced.
    if (progress_) progress_(body_.size(), expected_);
    return true;
  }

  // Returns false so that a caller can record the error and stop the transfer in one return
  // statement.
  bool fail(SyncError error) {
    failure_ = std::move(error);
    return false;
  }

  CURL* handle_;
  const SyncTransportLimits& limits_;
  SyncProgressCallback& progress_;
  std::map<std::string, std::string> headers_;
  bool headers_complete_ = false;
  std::optional<std::uint64_t> expected_;
  std::string body_;
  std::optional<SyncError> failure_;
};

// The caller zeroes the buffer before the transfer, so an empty string means libcurl wrote no
// detail and the general text for the code is used.
std::string curl_failure_text(CURLcode code, const char* detail) {
  return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

// Adds every caller header, and removes the two that libcurl would otherwise add of its own accord.
Result<CurlList, SyncError> header_list(const SyncHeaders& headers) {
  CurlList list;
  // On failure curl_slist_append returns null and leaves the old list intact, so `list` still owns
  // it and frees it.
  auto append = [&list](const char* line) {
    curl_slist* extended = curl_slist_append(list.get(), line);
    if (extended == nullptr) return false;
    // For a list that already has nodes, the returned head is the same pointer. A plain reset()
    // would free the list it had just stored, so ownership is released first.
    list.release();
    list.reset(extended);
    return true;
  };
  for (const auto& [name, value] : headers) {
    // An empty value needs libcurl's "Name;" form, or the header would be dropped. libcurl keeps its own
    // copy of the line; ours may hold the bearer token and is wiped.
    const SecretText line(value.empty() ? name + ";" : name + ": " + value);
    // reveal() views a whole std::string, so its data is NUL-terminated.
    if (!append(line.reveal().data())) return Err{SyncError::request("out of memory")};
  }
  // A name with a colon and no value tells libcurl to leave out its own header. Without "Expect:",
  // a large upload could pause for an interim 100 answer.
  if (!append("Accept:") || !append("Expect:")) return Err{SyncError::request("out of memory")};
  return list;
}

// Stops at the first option libcurl refuses and returns false. libcurl copies the string options,
// so the temporary method string may die here, but it keeps the pointers to the header list and
// error buffer, which must outlive the transfer.
bool configure(CURL* handle, const SyncTrustAnchors& anchors, const SyncTransportLimits& limits,
               const std::string& url, std::string_view method, curl_off_t body_length, curl_slist* headers,
               char* error_buffer) {
  curl_blob trust{const_cast<char*>(anchors.pem.data()), anchors.pem.size(), CURL_BLOB_COPY};
  // The null CAINFO and CAPATH clear libcurl's default certificate locations, leaving the blob as
  // the source of trust. UPLOAD selects the read callback for the body and CUSTOMREQUEST then
  // replaces the PUT it implies, so every method takes the same route. The explicit size, even 0,
  // spares HTTP/1.1 a chunked upload.
  return curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count())) ==
             CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &trust) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(kSyncTransferStepBytes)) ==
             CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, body_length) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, std::string(method).c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
}

}  // namespace

Result<SyncResponse, SyncError> send_over_https(const SyncRequestExecutor& executor,
                                                const SyncClientConfig& config,
                                                const PreparedRequest& request) {
  if (!is_method_token(request.method))
    return Err{SyncError::protocol("unsupported sync HTTP method " + std::string(request.method))};
  initialise_curl_once();
  CurlEasy handle(curl_easy_init());
  if (!handle) return Err{SyncError::request("could not create the HTTP client")};
  auto headers = header_list(request.headers);
  if (!headers) return Err{std::move(headers.error())};

  char error_buffer[CURL_ERROR_SIZE] = {};
  const std::string url = "https://" + config.authority + request.target;
  if (!configure(handle.get(), executor.trust_anchors(), executor.limits(), url, request.method,
                 static_cast<curl_off_t>(request.body.size()), headers->get(), error_buffer)) {
    return Err{SyncError::request("could not configure the HTTP client")};
  }
  // libcurl holds raw pointers to these two locals, which works because curl_easy_perform blocks
  // until the transfer is over.
  ProgressBodyReader reader(request.body, request.upload_progress);
  AnswerCollector collector(handle.get(), executor.limits(), request.download_progress);
  curl_easy_setopt(handle.get(), CURLOPT_READFUNCTION, &ProgressBodyReader::callback);
  curl_easy_setopt(handle.get(), CURLOPT_READDATA, &reader);
  curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, &AnswerCollector::header_callback);
  curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &collector);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &AnswerCollector::body_callback);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &collector);

  const CURLcode code = curl_easy_perform(handle.get());
  long request_bytes = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_REQUEST_SIZE, &request_bytes);
  // The size stays 0 when no request went out, for example after a refused connection, so an empty
  // upload is not reported as sent.
  if (request_bytes > 0) reader.report_empty_body_sent();
  // Must come before the check of `code`: an aborting callback makes libcurl return a generic
  // write error that would hide the recorded reason.
  if (collector.failure()) return Err{*collector.failure()};
  if (code != CURLE_OK) {
    const std::string description = curl_failure_text(code, error_buffer);
    // A timeout halfway through the body gives Connection, while a rejected certificate gives
    // Request because no head has arrived.
    if (collector.headers_complete()) return Err{SyncError::connection(description)};
    return Err{SyncError::request(description)};
  }
  long status = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  SyncResponse response;
  response.status = static_cast<std::uint16_t>(status);
  response.headers = collector.take_headers();
  response.body = collector.take_body();
  return response;
}

}  // namespace brelin::sync_transport
