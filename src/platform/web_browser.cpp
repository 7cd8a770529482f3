/*
 * Builds a file: URL from a path in three passes over its text: invalid UTF-8 is replaced,
 * backslashes are turned round, then the bytes after the leading slashes are copied or
 * percent-encoded.
 */
#include "platform/web_browser.h"

#include "common/text.h"

namespace brelin {
namespace {

bool stays_unencoded(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '/' || byte == ':' || byte == '_' || byte == '~';
}

}  // namespace

std::string file_url_of_path(const std::filesystem::path& path) {
  std::string text = to_valid_utf8_lossy(path.native());
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const std::size_t start = text.find_first_not_of('/');
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file:///";
  for (std::size_t i = start == std::string::npos ? text.size() : start; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (stays_unencoded(byte)) {
      url += static_cast<char>(byte);
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  return url;
}

}  // namespace brelin
