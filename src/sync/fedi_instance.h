// Checks of the fediverse instance that a user names for the sync login: a public https host, nothing
// more than its root. Pure text checks without name resolution; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.h"

namespace brelin {

struct FederatedOAuthError {
  std::string reason;

  friend bool operator==(const FederatedOAuthError&, const FederatedOAuthError&) = default;
};

// "invalid federated instance URL: {reason}".
std::string federated_oauth_error_text(const FederatedOAuthError& error);

// The instance text as typed ("https://" is put in front when it holds no "://") turned into the
// normalised URL of the instance root: "https://" and the host, plus ":port" when not 443. Refuses
// anything that is not a public https host without user information, query, fragment or path.
[[nodiscard]] Result<std::string, FederatedOAuthError> validate_oauth_instance(std::string_view text);

// Refuses localhost names and IP addresses that are not public; other hosts pass.
[[nodiscard]] Result<void, FederatedOAuthError> check_instance_host(std::string_view host);

using Ipv4Address = std::array<std::uint8_t, 4>;
using Ipv6Address = std::array<std::uint8_t, 16>;
using IpAddress = std::variant<Ipv4Address, Ipv6Address>;

// False for private, loopback, link-local, site-local, shared, documentation, benchmarking, multicast and
// reserved ranges. IPv6 addresses that carry an IPv4 address (IPv4-mapped, IPv4-compatible,
// IPv4-translated, NAT64 64:ff9b::/96 and 6to4 2002::/16) are judged by that IPv4 address.
bool is_public_ip_address(const IpAddress& address);
bool is_public_ipv4_address(const Ipv4Address& address);

}  // namespace brelin
