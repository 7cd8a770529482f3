/*
 * Turns URL text into a Url record of normalised parts and such a record back into text, and
 * decodes percent escapes and form-encoded pairs. parse_url cleans the input, takes the scheme off
 * the front, cuts fragment and query off the end, and splits what remains into authority and path.
 * The scheme decides the `special` flag, which is handed down and selects the host rules, the
 * query's encode set and whether a backslash counts as a slash. Parts are encoded while they are
 * stored, so serialize_url merely joins them. The first error ends the parse with a fixed
 * description.
 */
#include "sync/url.h"

#include <arpa/inet.h>
#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/ascii_text.h"
#include "common/text.h"

namespace brelin {

namespace {

constexpr std::string_view kSpecialSchemes[] = {"ftp", "file", "http", "https", "ws", "wss"};

bool is_special(std::string_view scheme) {
  return std::find(std::begin(kSpecialSchemes), std::end(kSpecialSchemes), scheme) !=
         std::end(kSpecialSchemes);
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

UrlParseError failure(const char* description) { return UrlParseError{description}; }

// ---- Percent-encoding sets ------------------------------------------------------------------------

enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

// Control characters, DEL and bytes above 0x7e belong to every set; the switch adds the printable
// ones. "%" is in none of them, so an escape already present passes unchanged: "%20" does not
// become "%2520".
bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7e) return true;
  const auto any_of = [c](std::string_view chars) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
  };
  switch (set) {
    case EncodeSet::C0:
      return false;
    case EncodeSet::Fragment:
      return any_of(" \"<>`");
    case EncodeSet::Query:
      return any_of(" \"#<>");
    case EncodeSet::SpecialQuery:
      // Differs from Query by the apostrophe alone.
      return any_of(" \"#<>'");
    case EncodeSet::Path:
      return any_of(" \"#<>?^`{}");
    case EncodeSet::Userinfo:
      return any_of(" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

// Works byte by byte, so a UTF-8 character becomes several escapes: the bytes C3 A9 give "%C3%A9".
void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    // The unsigned value is needed for the table lookup below; a negative char would index outside
    // kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (in_encode_set(c, set)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    } else {
      out.push_back(ch);
    }
  }
}

// The caller has already checked that `c` is a hexadecimal digit; other characters give
// meaningless values. 'F' is lower-cased and gives 5 + 10 = 15.
int hex_digit_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return ascii_lower(c) - 'a' + 10;
}

// ---- Hosts ------------------------------------------------------------------------------------------

bool is_forbidden_host_char(char c) {
  // The explicit length 17 is needed because the list starts with a NUL, at which a plain literal
  // would end. Change it together with the list.
  return std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17).find(c) != std::string_view::npos;
}

// Stricter than the host check because it runs on a domain that is already decoded: a "%" still
// there is no escape. Opaque hosts keep their escapes and have controls encoded instead.
bool is_forbidden_domain_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return is_forbidden_host_char(c) || u <= 0x1f || c == '%' || u == 0x7f;
}

// One part of an IPv4 address in decimal, octal (leading 0) or hexadecimal (0x); none when invalid.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // The prefix picks the radix: "10" is 10, "010" is 8, "0x1f" is 31, and "09" is invalid because
  // 9 is no octal digit. A lone "0" stays decimal.
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // Reached by "0x" with nothing after it, which counts as zero. An empty part would give zero
  // too, so parse_ipv4 refuses empty parts before calling.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : part) {
    const bool valid =
        radix == 16 ? is_ascii_hex_digit(c) : (radix == 8 ? (c >= '0' && c <= '7') : is_ascii_digit(c));
    if (!valid) return std::nullopt;
    // `value` is at most 2^32 before this step, so the product fits in 64 bits however long the
    // part is.
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(hex_digit_value(c));
    if (value > 0xffffffffull) value = 0x100000000ull;  // saturate: anything this big is out of range
  }
  return value;
}

// Returns at least one part, so callers may use back() at once. A trailing dot yields an empty
// last part: "a.b." gives "a", "b" and "". The parts are views into `host`, which must outlive
// them.
std::vector<std::string_view> split_labels(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Decides whether a domain must be an IPv4 address. One trailing dot is ignored, so "1.2.3.4."
// counts.
bool ends_in_a_number(std::string_view domain) {
  auto parts = split_labels(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' &&
         ascii_lower(last[1]) == 'x';
}

Result<std::uint32_t, UrlParseError> parse_ipv4(std::string_view domain) {
  auto parts = split_labels(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return Err{failure("invalid IPv4 address")};
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    if (part.empty()) return Err{failure("invalid IPv4 address")};
    const auto number = parse_ipv4_number(part);
    if (!number) return Err{failure("invalid IPv4 address")};
    numbers.push_back(*number);
  }
  for (std::size_t index = 0; index + 1 < numbers.size(); ++index) {
    if (numbers[index] > 255) return Err{failure("invalid IPv4 address")};
  }
  // With four parts the last must be below 2^8, with three below 2^16, with one below 2^32. There
  // is at least one part here, so the shift stays at 32 or less.
  const std::uint64_t last_limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= last_limit) return Err{failure("invalid IPv4 address")};
  std::uint64_t address = numbers.back();
  for (std::size_t index = 0; index + 1 < numbers.size(); ++index) {
    // The first part lands in bits 24 to 31, the next in 16 to 23. The limits above keep the parts
    // from overlapping, so the sum fits in 32 bits.
    address += numbers[index] << (8 * (3 - index));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
         std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

// Compressed form: the first longest run of two or more zero pieces becomes "::", hex in lower case.
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  int best_start = -1;
  // Starting at 1 means a single zero piece is not compressed, and the strict comparison below
  // keeps the first of two equally long runs.
  int best_length = 1;
  for (int index = 0; index < 8;) {
    int end = index;
    while (end < 8 && pieces[static_cast<std::size_t>(end)] == 0) ++end;
    if (end - index > best_length) {
      best_start = index;
      best_length = end - index;
    }
    index = end == index ? index + 1 : end;
  }
  std::string out = "[";
  for (int index = 0; index < 8; ++index) {
    if (index == best_start) {
      // The piece before the run has already written its own colon, so one more completes the
      // "::"; a run at the start has to write both. 2001:db8:0:0:0:0:0:1 gives "2001:", "db8:",
      // ":" and "1".
      out += index == 0 ? "::" : ":";
      // One less than the run, because the loop's own increment adds the last step.
      index += best_length - 1;
      continue;
    }
    char piece[8];
    std::snprintf(piece, sizeof piece, "%x", static_cast<unsigned>(pieces[static_cast<std::size_t>(index)]));
    out += piece;
    if (index < 7) out += ":";
  }
  return out + "]";
}

Result<std::string, UrlParseError> parse_ipv6_host(std::string_view inside) {
  // inet_pton reads a C string and the view has no terminator, hence the copy. A NUL inside would
  // cut the text short; parse_authority refuses it beforehand.
  const std::string text(inside);
  in6_addr address{};
  if (inet_pton(AF_INET6, text.c_str(), &address) != 1) return Err{failure("invalid IPv6 address")};
  std::array<std::uint16_t, 8> pieces{};
  for (std::size_t index = 0; index < 8; ++index) {
    // The address bytes are in network order: 0x20 followed by 0x01 gives the piece 0x2001.
    // Rebuilding the text from the pieces gives different spellings of one address the same host.
    pieces[index] =
        static_cast<std::uint16_t>((address.s6_addr[2 * index] << 8) | address.s6_addr[2 * index + 1]);
  }
  return serialize_ipv6(pieces);
}

// Text allocated by libidn2 goes back through idn2_free, not through delete.
struct Idn2Free {
  void operator()(char* text) const { idn2_free(text); }
};

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// U+1E9E (capital sharp s) becomes U+00DF as in current UTS 46 and in browsers; the tables of libidn2
// map it to "ss", which would make it read as another registrable name than the one a browser opens.
std::string map_capital_sharp_s(std::string domain) {
  static constexpr std::string_view kCapital = "\xe1\xba\x9e";
  static constexpr std::string_view kSmall = "\xc3\x9f";
  // The search resumes at the replaced position, so adjacent capitals are found too. The
  // replacement does not match the pattern, so the loop ends.
  for (auto at = domain.find(kCapital); at != std::string::npos; at = domain.find(kCapital, at)) {
    domain.replace(at, kCapital.size(), kSmall);
  }
  return domain;
}

// UTS 46 processing (non-transitional) of a domain; ASCII domains without punycode labels only need
// lower-casing, which is what the mapping would do to them. The domain holds no NUL: libidn2 reads a C
// string.
Result<std::string, UrlParseError> domain_to_ascii(const std::string& domain) {
  const bool ascii =
      std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string lowered = map_capital_sharp_s(ascii_lowercase(domain));
  // Looked for after lower-casing, so "XN--" is noticed as well, and just at the start of a label.
  // Such a domain goes through libidn2 although it is plain ASCII.
  const bool has_punycode = lowered.starts_with("xn--") || lowered.find(".xn--") != std::string::npos;
  if (ascii && !has_punycode) return lowered;
  char* converted = nullptr;
  const int status =
      idn2_lookup_u8(reinterpret_cast<const uint8_t*>(lowered.c_str()),
                     reinterpret_cast<uint8_t**>(&converted), IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  // Takes ownership before the status is looked at, so the error return frees the buffer too.
  std::unique_ptr<char, Idn2Free> owned(converted);
  if (status != IDN2_OK) return Err{failure("invalid international domain name")};
  return std::string(owned.get());
}

// The order matters: decode, map to ASCII, then check characters. Decoding can uncover a
// delimiter, as in "a%2Fb", which turns into "a/b" and is refused by the later check; a check on
// the raw text would miss it.
Result<std::string, UrlParseError> parse_special_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return Err{failure("invalid IPv6 address")};
    return parse_ipv6_host(input.substr(1, input.size() - 2));
  }
  const std::string decoded = to_valid_utf8_lossy(percent_decode(input));
  // parse_authority has refused a literal NUL, but "%00" becomes one only by the decoding above,
  // and domain_to_ascii needs text without it.
  if (holds_nul(decoded)) return Err{failure("invalid domain character")};
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return ascii;
  if (ascii->empty()) return Err{failure("empty host")};
  if (std::any_of(ascii->begin(), ascii->end(), is_forbidden_domain_char))
    return Err{failure("invalid domain character")};
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return Err{std::move(address.error())};
    return serialize_ipv4(*address);
  }
  return std::move(*ascii);
}

// The host of a scheme outside kSpecialSchemes is neither decoded, lower-cased nor read as IPv4;
// it is checked and its remaining controls and non-ASCII bytes are encoded. Bracketed IPv6 is
// handled as for special schemes.
Result<std::string, UrlParseError> parse_opaque_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return Err{failure("invalid IPv6 address")};
    return parse_ipv6_host(input.substr(1, input.size() - 2));
  }
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_char))
    return Err{failure("invalid host character")};
  std::string out;
  append_encoded(out, input, EncodeSet::C0);
  return out;
}

// ---- Parsing ---------------------------------------------------------------------------------------

// The input without leading and trailing C0 controls and spaces, and without any tab, LF or CR.
std::string preprocess(std::string_view input) {
  // The comparison is unsigned, otherwise UTF-8 bytes could count as negative and be trimmed.
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

Result<std::string, UrlParseError> parse_scheme(std::string_view input, std::size_t& offset) {
  if (input.empty() || !is_ascii_alpha(input[0])) return Err{failure("relative URL without a base")};
  std::size_t index = 1;
  while (index < input.size() && (is_ascii_alpha(input[index]) || is_ascii_digit(input[index]) ||
                                  input[index] == '+' || input[index] == '-' || input[index] == '.')) {
    ++index;
  }
  if (index >= input.size() || input[index] != ':') return Err{failure("relative URL without a base")};
  offset = index + 1;
  return ascii_lowercase(input.substr(0, index));
}

void set_credentials(Url& url, std::string_view credentials) {
  // Every "@" but the last one belongs to the credentials and is encoded there.
  const std::size_t colon = credentials.find(':');
  // The first colon separates name and password, and later ones are encoded: "u:p:q" gives "u" and
  // "p%3Aq". Without a colon substr takes the whole text as the name.
  append_encoded(url.username, credentials.substr(0, colon), EncodeSet::Userinfo);
  if (colon != std::string_view::npos)
    append_encoded(url.password, credentials.substr(colon + 1), EncodeSet::Userinfo);
}

Result<void, UrlParseError> parse_authority(Url& url, std::string_view authority, bool special) {
  // Searching from the end leaves earlier "@" signs in the credentials: "a@b@host" gives the name
  // "a%40b" and the host "host".
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    set_credentials(url, authority.substr(0, at));
    authority.remove_prefix(at + 1);
    if (authority.empty()) return Err{failure("missing host after credentials")};
  }
  // The port starts at the last colon outside an IPv6 literal.
  std::size_t colon = std::string_view::npos;
  // Colons between brackets are passed over, and the scan stops at the first one outside: in
  // "[::1]:8080" that is index 5.
  bool in_brackets = false;
  for (std::size_t index = 0; index < authority.size(); ++index) {
    if (authority[index] == '[') in_brackets = true;
    if (authority[index] == ']') in_brackets = false;
    if (authority[index] == ':' && !in_brackets) {
      colon = index;
      break;
    }
  }
  const std::string_view host_text = authority.substr(0, colon);
  if (colon != std::string_view::npos) {
    const std::string_view port_text = authority.substr(colon + 1);
    // A colon with nothing after it is accepted and leaves the port unset.
    if (!port_text.empty()) {
      if (!std::all_of(port_text.begin(), port_text.end(), is_ascii_digit))
        return Err{failure("invalid port number")};
      // Leading zeros are dropped, so "0080" is 80. For all zeros find_first_not_of returns npos,
      // std::min turns that into the size, and the empty rest is read as port 0.
      const std::string_view digits =
          port_text.substr(std::min(port_text.find_first_not_of('0'), port_text.size()));
      // The length test comes first so that std::stoul never sees a number too large for it, which
      // would throw.
      if (digits.size() > 5 || (digits.empty() ? 0 : std::stoul(std::string(digits))) > 65535)
        return Err{failure("invalid port number")};
      const auto port = static_cast<std::uint16_t>(digits.empty() ? 0 : std::stoul(std::string(digits)));
      if (port != default_port_of_scheme(url.scheme)) url.port = port;
    }
  }
  if (host_text.empty()) {
    if (special && url.scheme != "file") return Err{failure("empty host")};
    if (at != std::string_view::npos || url.port) return Err{failure("empty host")};
    url.host = std::string();
    return Ok{};
  }
  // A forbidden host code point in every kind of host; the IPv6 and IDNA steps read C strings.
  if (holds_nul(host_text)) return Err{failure("invalid host character")};
  auto host = special ? parse_special_host(host_text) : parse_opaque_host(host_text);
  if (!host) return Err{std::move(host.error())};
  url.host = std::move(*host);
  return Ok{};
}

bool is_single_dot(std::string_view segment) { return segment == "." || ascii_lowercase(segment) == "%2e"; }

// Segments are not decoded before this test, so the escaped spellings of the dot are compared here
// in either letter case.
bool is_double_dot(std::string_view segment) {
  const std::string lower = ascii_lowercase(segment);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// Resolves dot segments while collecting the others: "/a/b/../c" gives "/a/c". Empty segments are
// kept, so "/a//b" stays as it is, and an empty input gives "/".
std::string parse_path(std::string_view path, bool special) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The first slash only starts the path.
  if (!path.empty() && (path[0] == '/' || (special && path[0] == '\\'))) start = 1;
  while (true) {
    std::size_t end = start;
    while (end < path.size() && !(path[end] == '/' || (special && path[end] == '\\'))) ++end;
    const std::string_view segment = path.substr(start, end - start);
    const bool at_end = end >= path.size();
    if (is_double_dot(segment)) {
      // A ".." above the root has nothing to remove and is dropped.
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end stands for a directory, so an empty segment keeps the trailing
      // slash: "/a/b/.." gives "/a/".
      if (at_end) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (at_end) segments.emplace_back();
    } else {
      std::string encoded;
      append_encoded(encoded, segment, EncodeSet::Path);
      segments.push_back(std::move(encoded));
    }
    if (at_end) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& segment : segments) out.append("/").append(segment);
  return out;
}

}  // namespace

// Shared by parse_authority, which leaves out a port equal to this one, and port_or_default, which
// fills it back in; the two must agree.
std::optional<std::uint16_t> default_port_of_scheme(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<std::uint16_t> Url::port_or_default() const {
  return port ? port : default_port_of_scheme(scheme);
}

// Decodes once, so "%2541" gives "%41". An incomplete or invalid escape is copied as it stands:
// "100%" is unchanged. The result can hold NUL or invalid UTF-8, which is why the callers here
// pass it through to_valid_utf8_lossy.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '%' && index + 2 < text.size() && is_ascii_hex_digit(text[index + 1]) &&
        is_ascii_hex_digit(text[index + 2])) {
      out.push_back(
          static_cast<char>(hex_digit_value(text[index + 1]) * 16 + hex_digit_value(text[index + 2])));
      index += 2;
    } else {
      out.push_back(text[index]);
    }
  }
  return out;
}

Result<Url, UrlParseError> parse_url(std::string_view raw) {
  const std::string input = preprocess(raw);
  std::size_t offset = 0;
  auto scheme = parse_scheme(input, offset);
  if (!scheme) return Err{std::move(scheme.error())};
  Url url;
  url.scheme = std::move(*scheme);
  const bool special = is_special(url.scheme);
  // A view into the local `input`, cut down step by step. The parts are copied into `url`, so
  // nothing refers to `input` after the return.
  std::string_view rest = std::string_view(input).substr(offset);

  // Fragment and query come off the end first; neither can hold the other's delimiter before it.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    // Set even when nothing follows the "#", so an empty fragment stays distinct from none and is
    // written back. The query below works the same way.
    url.fragment = std::string();
    append_encoded(*url.fragment, rest.substr(hash + 1), EncodeSet::Fragment);
    rest = rest.substr(0, hash);
  }
  // The fragment is already gone, so a "?" inside it is not seen: "/p#a?b" has the fragment "a?b"
  // and no query.
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string();
    append_encoded(*url.query, rest.substr(question + 1),
                   special ? EncodeSet::SpecialQuery : EncodeSet::Query);
    rest = rest.substr(0, question);
  }

  const auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
  const bool has_authority = special || rest.starts_with("//");
  if (has_authority) {
    std::size_t skip = 0;
    while (skip < rest.size() && is_slash(rest[skip])) ++skip;
    rest.remove_prefix(special ? skip : 2);
    std::size_t authority_end = 0;
    while (authority_end < rest.size() && !is_slash(rest[authority_end])) ++authority_end;
    auto authority = parse_authority(url, rest.substr(0, authority_end), special);
    if (!authority) return Err{std::move(authority.error())};
    rest.remove_prefix(authority_end);
  }
  if (special || rest.starts_with('/')) {
    url.path = parse_path(rest, special);
  } else if (!has_authority) {
    append_encoded(url.path, rest, EncodeSet::C0);  // an opaque path
  }
  return url;
}

std::string serialize_url(const Url& url) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    // A password without a name is written as ":p@"; a name with an empty password loses its
    // colon.
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += "@";
    }
    out += *url.host;
    if (url.port) out += ":" + std::to_string(*url.port);
  }
  out += url.path;
  if (url.query) out += "?" + *url.query;
  if (url.fragment) out += "#" + *url.fragment;
  return out;
}

std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // `start` may equal the size, after a trailing "&" or for empty text; the piece is then empty
  // and skipped, and the next step ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      // The first "=" splits the piece, so "a=b=c" has the value "b=c". A piece without one gets
      // an empty value, and repeated names stay as separate pairs in input order.
      const std::size_t equals = piece.find('=');
      auto decode = [](std::string_view part) {
        std::string spaced(part);
        // Plus signs become spaces before the escapes are decoded, so an escaped plus survives:
        // "c+d%2B" gives "c d+".
        std::replace(spaced.begin(), spaced.end(), '+', ' ');
        return to_valid_utf8_lossy(percent_decode(spaced));
      };
      pairs.emplace_back(decode(piece.substr(0, equals)),
                         equals == std::string_view::npos ? std::string() : decode(piece.substr(equals + 1)));
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace brelin
