/*
 * Turns the text of a sync server URL into the parts a request needs, or into a refusal with a
 * reason. Validation works on views into the trimmed text and narrows them step by step: scheme,
 * host part, port, then path. Strings are copied only for the configuration itself. The order of
 * the checks decides which reason a text with several mistakes gets. The loopback test comes last,
 * as it needs the host already separated from its port and applies to plain http alone.
 */
#include "sync/sync_client_config.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/numbers.h"
#include "common/text.h"

namespace brelin {

namespace {

constexpr std::string_view kHttpsPrefix = "https://";
constexpr std::string_view kHttpPrefix = "http://";

SyncError refuse(const char* reason) { return SyncError::invalid_server_url(reason); }

// Covers the control characters below the space, DEL, and the range 0x80 to 0x9f that follows it.
bool is_control_character(char32_t c) { return c <= 0x1f || (c >= 0x7f && c <= 0x9f); }

bool has_space_or_control(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8_at(text, offset);
    if (decoded.valid &&
        (is_unicode_white_space(decoded.code_point) || is_control_character(decoded.code_point)))
      return true;
    // Moves on by the decoded length, so a character of several bytes is tested once as a whole
    // and its later bytes are not taken for characters of their own.
    offset += decoded.length;
  }
  return false;
}

// Comparing with both end iterators makes texts of different length unequal, so "localhost2" does
// not pass for "localhost". Only A to Z are folded, independent of the locale.
bool equals_ignoring_ascii_case(std::string_view left, std::string_view right) {
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

struct HostAndPort {
  std::string host;
  std::uint16_t port;
};

// The host is cut after the bracket, so colons inside the address are not taken for the port's:
// "[::1]:8080" gives host "[::1]" and port 8080. Anything else than a colon after the bracket is
// refused.
Result<HostAndPort, SyncError> split_ipv6_host_part(std::string_view host_part, std::uint16_t default_port) {
  const std::size_t closing = host_part.find(']');
  if (closing == std::string_view::npos) return Err{refuse("IPv6 host is missing a closing bracket")};
  std::string host(host_part.substr(0, closing + 1));
  const std::string_view rest = host_part.substr(closing + 1);
  if (rest.empty()) return HostAndPort{std::move(host), default_port};
  if (rest.front() != ':') return Err{refuse("invalid IPv6 host and port")};
  auto port = parse_sync_server_port(rest.substr(1));
  if (!port) return Err{std::move(port.error())};
  return HostAndPort{std::move(host), *port};
}

Result<HostAndPort, SyncError> split_host_part(std::string_view host_part, std::uint16_t default_port) {
  // Reading the first character needs a host part that is not empty; validate_sync_server_url
  // refuses an empty one before it calls this.
  if (host_part.front() == '[') return split_ipv6_host_part(host_part, default_port);
  const std::size_t colon = host_part.rfind(':');
  if (colon == std::string_view::npos) return HostAndPort{std::string(host_part), default_port};
  const std::string_view host = host_part.substr(0, colon);
  const std::string_view port_text = host_part.substr(colon + 1);
  // A colon promises a port, so "host:" is refused and does not fall back to the default port.
  if (host.empty() || port_text.empty()) return Err{refuse("invalid host and port")};
  auto port = parse_sync_server_port(port_text);
  if (!port) return Err{std::move(port.error())};
  return HostAndPort{std::string(host), *port};
}

// Slashes inside the path stay: "/sync//v1/" becomes "/sync//v1". A path that is empty or all
// slashes gives an empty base, so a request path starting with "/" can be appended either way.
std::string base_path_of(std::string_view path) {
  const std::size_t first = path.find_first_not_of('/');
  if (first == std::string_view::npos) return {};
  const std::size_t last = path.find_last_not_of('/');
  return "/" + std::string(path.substr(first, last - first + 1));
}

}  // namespace

Result<std::uint16_t, SyncError> parse_sync_server_port(std::string_view text) {
  // Leading zeros are allowed: the authority is rebuilt from the number.
  const auto value = parse_decimal_u64(text);
  if (!value || *value > 65535) return Err{refuse("sync server URL has an invalid port")};
  return static_cast<std::uint16_t>(*value);
}

bool is_loopback_sync_host(std::string_view host) {
  // The configuration keeps the brackets of an IPv6 host, but inet_pton does not accept them.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (equals_ignoring_ascii_case(host, "localhost")) return true;
  // inet_pton reads up to a terminating null, which a view does not guarantee, hence the copy.
  const std::string text(host);
  in_addr ipv4{};
  // inet_pton takes only four dotted decimal numbers without leading zeros, so no octal or short form
  // can be mistaken for loopback.
  if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) {
    return (ntohl(ipv4.s_addr) >> 24) == 127;
  }
  in6_addr ipv6{};
  if (inet_pton(AF_INET6, text.c_str(), &ipv6) == 1) {
    // All 16 bytes must match ::1; an IPv4 loopback address mapped into IPv6 does not count.
    return std::memcmp(&ipv6, &in6addr_loopback, sizeof ipv6) == 0;
  }
  return false;
}

Result<SyncClientConfig, SyncError> validate_sync_server_url(std::string_view url) {
  // Trimming comes before the space check, so blanks around a pasted URL are tolerated while one
  // inside it is refused.
  const std::string_view text = trim_white_space(url);
  if (has_space_or_control(text))
    return Err{refuse("sync server URL must not contain whitespace or control characters")};
  bool https = false;
  std::string_view remainder;
  if (text.starts_with(kHttpsPrefix)) {
    https = true;
    remainder = text.substr(kHttpsPrefix.size());
  } else if (text.starts_with(kHttpPrefix)) {
    remainder = text.substr(kHttpPrefix.size());
  } else {
    return Err{refuse("sync server URL must start with http:// or https://")};
  }
  const std::uint16_t default_port = https ? 443 : 80;
  if (remainder.empty()) return Err{refuse("sync server URL is missing a host")};
  // Looks through the whole remainder, so an "@" in the path is refused too, not just one before
  // the host.
  if (remainder.find('@') != std::string_view::npos)
    return Err{refuse("sync server URL must not contain user information")};

  const std::size_t slash = remainder.find('/');
  const std::string_view host_part = remainder.substr(0, slash);
  const std::string_view path =
      slash == std::string_view::npos ? std::string_view() : remainder.substr(slash + 1);
  if (host_part.empty()) return Err{refuse("sync server URL is missing a host")};
  auto host_and_port = split_host_part(host_part, default_port);
  if (!host_and_port) return Err{std::move(host_and_port.error())};

  SyncClientConfig config;
  config.https = https;
  config.port = host_and_port->port;
  config.host = std::move(host_and_port->host);
  // Compares the parsed number, not its text: "host:00443" over https gives the authority "host",
  // while port 8443 gives "host:8443".
  config.authority =
      config.port == default_port ? config.host : config.host + ":" + std::to_string(config.port);
  // Runs after the port was parsed, so "host:80?x" is already refused for its port, whereas
  // "host/a?x" gets this reason.
  if (remainder.find_first_of("?#") != std::string_view::npos)
    return Err{refuse("sync server URL must not contain a query string or fragment")};
  config.base_path = base_path_of(path);
  if (!https && !is_loopback_sync_host(config.host)) {
    return Err{
        refuse("plain http sync URLs are only allowed for local loopback development; use https:// for "
               "deployed sync "
               "servers")};
  }
  return config;
}

SyncClientConfig with_sync_bearer_token(SyncClientConfig config, std::optional<SecretText> token) {
  config.bearer_token = std::move(token);
  return config;
}

}  // namespace brelin
