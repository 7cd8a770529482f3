/*
 * Decides whether a typed instance name is an acceptable https root and reduces it to one
 * normalised URL. validate_oauth_instance parses the text, checks its parts one by one and passes
 * the host to check_instance_host, which refuses localhost names and sends literal IP addresses on
 * to the range checks. An IPv6 address that carries an IPv4 address is judged by the IPv4 rules.
 * The first check that fails supplies the reason, so the order of the checks decides which message
 * the user sees.
 */
#include "sync/fedi_instance.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/ascii_text.h"
#include "common/text.h"
#include "sync/url.h"

namespace brelin {

namespace {

FederatedOAuthError refuse(std::string reason) { return FederatedOAuthError{std::move(reason)}; }

// The IPv4 address that an IPv6 address carries in one of the embedding forms: IPv4-mapped
// ::ffff:0:0/96, IPv4-compatible ::/96 (:: and ::1 included), IPv4-translated ::ffff:0:0:0/96, NAT64
// 64:ff9b::/96 (all four in the last 32 bits) and 6to4 2002::/16 (bits 16 to 47).
std::optional<Ipv4Address> embedded_ipv4_address(const Ipv6Address& address) {
  // prefix_length and ipv4_offset count bytes. Only the first prefix_length bytes are compared, so
  // the zeros that fill up the short 6to4 prefix play no part.
  struct Embedding {
    std::array<std::uint8_t, 12> prefix;
    std::size_t prefix_length;
    std::size_t ipv4_offset;
  };
  // No address matches two of these prefixes, so the order of the entries does not matter.
  static constexpr Embedding kEmbeddings[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 12, 12},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 12},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0}, 12, 12},
      {{0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 12},
      {{0x20, 0x02}, 2, 2},
  };
  for (const auto& embedding : kEmbeddings) {
    if (std::equal(embedding.prefix.begin(), embedding.prefix.begin() + embedding.prefix_length,
                   address.begin())) {
      const auto* ipv4 = address.data() + embedding.ipv4_offset;
      return Ipv4Address{ipv4[0], ipv4[1], ipv4[2], ipv4[3]};
    }
  }
  return std::nullopt;
}

bool is_public_ipv6_address(const Ipv6Address& address) {
  if (auto ipv4 = embedded_ipv4_address(address)) return is_public_ipv4_address(*ipv4);
  const unsigned first_group = (address[0] << 8) | address[1];
  const unsigned second_group = (address[2] << 8) | address[3];
  // The mask 0xffc0 keeps the top 10 bits, so 0xfebf also becomes 0xfe80 and the whole /10 range
  // matches.
  if ((first_group & 0xffc0) == 0xfe80) return false;                 // fe80::/10 link-local
  if ((first_group & 0xffc0) == 0xfec0) return false;                 // fec0::/10 site-local
  if (first_group >= 0xff00) return false;                            // ff00::/8 multicast
  if ((first_group & 0xfe00) == 0xfc00) return false;                 // fc00::/7 unique local
  if (first_group == 0x2001 && second_group == 0x0db8) return false;  // documentation
  return true;
}

}  // namespace

std::string federated_oauth_error_text(const FederatedOAuthError& error) {
  return "invalid federated instance URL: " + error.reason;
}

bool is_public_ipv4_address(const Ipv4Address& address) {
  const unsigned a = address[0];
  const unsigned b = address[1];
  const unsigned c = address[2];
  const bool reserved = a == 0 || a == 10 || (a == 100 && b >= 64 && b <= 127) || a == 127 ||
                        (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) ||
                        (a == 192 && b == 0 && c == 0) || (a == 192 && b == 0 && c == 2) ||
                        (a == 192 && b == 168) || (a == 198 && (b == 18 || b == 19)) ||
                        (a == 198 && b == 51 && c == 100) || (a == 203 && b == 0 && c == 113) || a >= 224;
  return !reserved;
}

bool is_public_ip_address(const IpAddress& address) {
  if (const auto* ipv4 = std::get_if<Ipv4Address>(&address)) return is_public_ipv4_address(*ipv4);
  return is_public_ipv6_address(std::get<Ipv6Address>(address));
}

Result<void, FederatedOAuthError> check_instance_host(std::string_view host) {
  // Case and trailing dots are removed before any comparison, so "LocalHost." is tested as
  // "localhost".
  std::string name = ascii_lowercase(host);
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (name == "localhost" || name.ends_with(".localhost"))
    return Err{refuse("instance host must not be localhost")};
  // A URL writes an IPv6 host in brackets, which inet_pton does not accept.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  std::optional<IpAddress> address;
  Ipv4Address ipv4{};
  Ipv6Address ipv6{};
  // inet_pton returns 1 only when the text is an address of that family, and writes the bytes in
  // network order, the order in which the range checks index them. When neither call succeeds,
  // address stays empty and the host counts as a name.
  if (inet_pton(AF_INET, name.c_str(), ipv4.data()) == 1) {
    address = ipv4;
  } else if (inet_pton(AF_INET6, name.c_str(), ipv6.data()) == 1) {
    address = ipv6;
  }
  if (address && !is_public_ip_address(*address)) {
    return Err{refuse("instance host must not be a private, loopback, link-local, or reserved IP address")};
  }
  return Ok{};
}

Result<std::string, FederatedOAuthError> validate_oauth_instance(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // Line breaks are looked for after trimming, so only those left inside the text lead to a
  // refusal.
  if (trimmed.empty() || has_line_break(trimmed))
    return Err{refuse("instance URL must be a single non-empty line")};
  const std::string candidate = trimmed.find("://") != std::string_view::npos
                                    ? std::string(trimmed)
                                    : "https://" + std::string(trimmed);
  auto url = parse_url(candidate);
  if (!url) return Err{refuse(url.error().description)};
  if (url->scheme != "https") return Err{refuse("sync OAuth instances must use https")};
  if (!url->username.empty() || !url->password.empty())
    return Err{refuse("instance URL must not contain user information")};
  if (!url->host || url->host->empty()) return Err{refuse("instance URL is missing a host")};
  auto host = check_instance_host(*url->host);
  if (!host) return Err{std::move(host.error())};
  // Tests presence, not content: a query or fragment that is present but empty is refused too.
  if (url->query || url->fragment)
    return Err{refuse("instance URL must not contain a query string or fragment")};
  if (!url->path.empty() && url->path != "/")
    return Err{refuse("instance URL must point at the instance root")};
  // The path is empty or "/" at this point. Clearing it, and dropping trailing slashes after
  // serialising, gives the same result for input with and without the final slash.
  url->path.clear();
  std::string normalised = serialize_url(*url);
  while (normalised.ends_with('/')) normalised.pop_back();
  return normalised;
}

}  // namespace brelin
