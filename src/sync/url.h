// A URL parser after the WHATWG URL Standard, for the absolute URLs the sync login handles (the fediverse
// instance and its OAuth authorisation URL), and application/x-www-form-urlencoded query decoding.
//
// Special schemes (http, https, ws, wss, ftp, file) get the Standard's full treatment: backslashes as
// slashes, credentials, hosts as domains (lower-cased and mapped through UTS 46 with libidn2), IPv4 in all
// its number forms, IPv6 compressed, default ports dropped, dot segments resolved, percent-encoding of
// path, query and fragment. Other schemes are parsed for their parts only. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace brelin {

struct Url {
  std::string scheme;  // lower case, without the colon
  std::string username;
  std::string password;
  std::optional<std::string> host;      // serialised: domain in lower case, dotted IPv4, "[...]" IPv6
  std::optional<std::uint16_t> port;    // none when absent or the scheme's default
  std::string path;                     // serialised, "/..." for special schemes
  std::optional<std::string> query;     // without "?"; empty when the URL ends in a bare "?"
  std::optional<std::string> fragment;  // without "#"; empty when the URL ends in a bare "#"

  // The port, or the scheme's default port when it has one.
  std::optional<std::uint16_t> port_or_default() const;
};

struct UrlParseError {
  std::string description;  // e.g. "invalid port number"

  friend bool operator==(const UrlParseError&, const UrlParseError&) = default;
};

// Parses an absolute URL. Failures describe the fault ("relative URL without a base", "invalid port
// number", "invalid IPv4 address", "invalid IPv6 address", "invalid domain character", "empty host",
// "invalid international domain name").
[[nodiscard]] Result<Url, UrlParseError> parse_url(std::string_view input);

// The URL's text form.
std::string serialize_url(const Url& url);

// The default port of a special scheme (none for file and other schemes).
std::optional<std::uint16_t> default_port_of_scheme(std::string_view scheme);

// The name-value pairs of an application/x-www-form-urlencoded text: split at "&", empty pieces skipped,
// split at the first "=", "+" read as a space, percent escapes decoded, invalid UTF-8 replaced.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view text);

// Percent escapes (%XY) decoded to bytes; anything else kept.
std::string percent_decode(std::string_view text);

}  // namespace brelin
